/*
 * Moves a mesh's vertices with a skeleton's bones on the CPU. Skin turns each bone record into a
 * skinning matrix and a normal matrix, flattens both into rows, then blends every vertex by its
 * influences. It reads the inner mesh's vertices and writes to a separate copy, so repeated calls
 * start from the bind pose and do not add up. AllocateSkinned makes that copy once, on the first
 * skinning or vertex request, and from then on Draw uses it with the inner mesh's indices. The
 * skeleton's global matrices must be up to date before Skin is called, as it does not update the
 * pose.
 */
#include "models/skin_mesh.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "models/container_file.h"
#include "core/f3d/skin.pb.h"
#include "render/f3d_conversions.h"
#include "models/skeleton.h"

namespace FW51 {
namespace {

TVec3 Position(const TNormalTexturedVertex& v) { return {v.x, v.y, v.z}; }
TVec3 Position(const TColorTexturedVertex& v) { return {v.x, v.y, v.z}; }
TVec3 Normal(const TNormalTexturedVertex& v) { return {v.nx, v.ny, v.nz}; }

// The vector at unit length; a zero vector stays as it is.
inline TVec3 Unit(const TVec3& v) {
  const float squared = v.x * v.x + v.y * v.y + v.z * v.z;
  // Avoids dividing by zero, for instance when opposite normals cancel out in a blend.
  if (squared == 0.0f) return v;
  const float scale = 1.0f / std::sqrt(squared);
  return {v.x * scale, v.y * scale, v.z * scale};
}

// Rows 0-2 of a column-vector matrix times (p, 1), as TransformPointColumn, kept inline.
inline TVec3 Transform(const float (&m)[12], const TVec3& p) {
  // The twelve floats lie row by row, so m[3], m[7] and m[11] are the translation.
  return {m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3], m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
          m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]};
}

}  // namespace

TSkinMesh::TSkinMesh(const str& name, std::shared_ptr<TMesh> innerMesh,
                     std::vector<TInfluence> influences,
                     const std::vector<TMat4>& inverseBindMatrices, std::vector<str> boneNames)
    : TMesh(name),
      mInner(std::move(innerMesh)),
      mInfluences(std::move(influences)),
      mBoneNames(std::move(boneNames)) {
  const auto vertexCount = static_cast<size_t>(mInner ? mInner->GetVertexCount() : 0);
  // Skin indexes the influences by vertex without a check, so there must be at least one per
  // vertex. A longer list is kept whole.
  if (mInfluences.size() < vertexCount) mInfluences.resize(vertexCount);
  mBones.reserve(inverseBindMatrices.size());
  for (const TMat4& inverseBind : inverseBindMatrices) {
    mBones.push_back({inverseBind, TMat4::Identity, TMat4::Identity});
  }
  // One row set more than there are records, for the identity that Skin puts last; sizing it here
  // spares Skin the allocation.
  mRows.resize(mBones.size() + 1);
}

TSkinMesh::TRows::TRows(const TBoneRecord& record) {
  for (int r = 0; r < 3; ++r) {
    const TVec4& s = record.skinning[r];
    const TVec4& n = record.normal[r];
    const float skinRow[4] = {s.x, s.y, s.z, s.w};
    const float normalRow[4] = {n.x, n.y, n.z, n.w};
    for (int c = 0; c < 4; ++c) {
      skinning[r * 4 + c] = skinRow[c];
      normal[r * 4 + c] = normalRow[c];
    }
  }
}

TSkinMesh::~TSkinMesh() = default;

// The function's own address serves as the class id.
const void* TSkinMesh::ClassId() { return reinterpret_cast<const void*>(&TSkinMesh::ClassId); }

const char* TSkinMesh::GetClassName() const { return "TSkinMesh"; }

bool TSkinMesh::IsKindOf(const void* classId) const {
  return classId == ClassId() || TMesh::IsKindOf(classId);
}

bool TSkinMesh::IsA(const void* classId) const { return IsKindOf(classId); }

std::shared_ptr<TMesh> TSkinMesh::CreateFromMessage(const str& containerName,
                                                    const FwProtoBuf::Skin& message) {
  std::shared_ptr<TMesh> inner = TMeshImpl::CreateFromMessage(containerName, message.mesh());
  // Without its geometry a skin has nothing to deform.
  if (!inner) return nullptr;

  std::vector<TInfluence> influences;
  influences.reserve(static_cast<size_t>(message.vertex_weights_size()));
  for (const FwProtoBuf::Skin_VertexSkinData& source : message.vertex_weights()) {
    TInfluence influence;
    // Influences past the fourth are dropped. A record without bone indices skips the loop and
    // keeps the default, no bone at weight 1.
    const int used = std::min(source.bone_indices_size(), kMaxInfluences);
    for (int j = 0; j < used; ++j) {
      const uint32_t bone = source.bone_indices(j);
      // Compared before narrowing: 70000 cut to 16 bits would become 4464 and could name a real
      // bone.
      influence.bones[j] = bone < kNoBone ? static_cast<uint16_t>(bone) : kNoBone;
      influence.weights[j] = j < source.weights_size() ? source.weights(j) : 0.0f;
    }
    influences.push_back(influence);
  }
  std::vector<str> boneNames;
  boneNames.reserve(static_cast<size_t>(message.bone_names_size()));
  for (const std::string& boneName : message.bone_names()) {
    boneNames.push_back(TextFromMessage(boneName));
  }
  std::vector<TMat4> inverseBind;
  inverseBind.reserve(static_cast<size_t>(message.inverse_bind_matrices_size()));
  for (const FwProtoBuf::Mat4& matrix : message.inverse_bind_matrices()) {
    inverseBind.push_back(Mat4ToTMat4(matrix));
  }

  const str name = TextFromMessage(message.name());
  auto skin = std::make_shared<TSkinMesh>(name, std::move(inner), std::move(influences),
                                          inverseBind, std::move(boneNames));
  RegisterModelObject(containerName, name, skin);
  return skin;
}

// Writes each vertex's influences up to the first weight of 0, where Skin stops as well. An
// influence on no bone goes out as 65535 and reads back as kNoBone.
void TSkinMesh::ToMessage(FwProtoBuf::Skin* message) const {
  message->set_name(GetName().c_str());
  for (const TInfluence& influence : mInfluences) {
    FwProtoBuf::Skin_VertexSkinData* out = message->add_vertex_weights();
    for (int k = 0; k < kMaxInfluences && influence.weights[k] != 0.0f; ++k) {
      out->add_bone_indices(influence.bones[k]);
      out->add_weights(influence.weights[k]);
    }
  }
  mInner->ToMessage(message->mutable_mesh());
  for (const str& boneName : mBoneNames) message->add_bone_names(boneName.c_str());
  for (const TBoneRecord& bone : mBones) {
    TMat4ToMat4(bone.inverseBind, message->add_inverse_bind_matrices());
  }
}

void TSkinMesh::AllocateSkinned() {
  if (mSkinned) return;
  const int count = mInner->GetVertexCount();
  if (const TNormalTexturedVertex* lit = mInner->GetNormalTexturedVertices()) {
    // Copies whole vertices, so texture coordinates and colours are already in place and Skin
    // needs to overwrite only positions and normals.
    mSkinnedLit.assign(lit, lit + count);
  } else if (const TColorTexturedVertex* colored = mInner->GetColorTexturedVertices()) {
    mSkinnedColored.assign(colored, colored + count);
  }
  mSkinned = true;
}

// Matches skin bones to skeleton bones by name once and caches the result under the skeleton's
// name. A different skeleton with the same name gets the cached positions, which is why Skin
// checks them against the bone count.
const std::vector<int>& TSkinMesh::Mapping(const TSkeleton& skeleton) {
  auto it = mMappings.find(skeleton.GetName());
  if (it != mMappings.end()) return it->second;
  std::vector<int>& mapping = mMappings[skeleton.GetName()];
  // Skin bones without a name keep -1, which Skin treats as no bone.
  mapping.resize(mBones.size(), -1);
  for (size_t j = 0; j < mBones.size() && j < mBoneNames.size(); ++j) {
    // A name the skeleton lacks binds to its first bone.
    mapping[j] = std::max(skeleton.FindBoneByName(mBoneNames[j]), 0);
  }
  return mapping;
}

void TSkinMesh::Skin(const TSkeleton& skeleton) {
  AllocateSkinned();
  const std::vector<int>& mapping = Mapping(skeleton);
  const std::vector<TBone>& bones = skeleton.GetBones();
  const int boneCount = static_cast<int>(bones.size());
  const int recordCount = static_cast<int>(mBones.size());
  for (int j = 0; j < recordCount; ++j) {
    TBoneRecord& record = mBones[j];
    const int at = mapping[j];
    // The upper check also catches a skeleton without bones, where even position 0 is out of
    // range.
    if (at < 0 || at >= boneCount) {
      record.skinning = TMat4::Identity;
      record.normal = TMat4::Identity;
    } else {
      // Right to left: the inverse bind matrix takes the vertex from model space into the bone's
      // space, then the bone's global matrix takes it to the posed place.
      record.skinning = bones[at].GetGlobalMatrix() * record.inverseBind;
      TMat4 inverse;
      inverse.Inverse(record.skinning);
      // The inverse transpose keeps normals perpendicular to the surface under uneven scale. The
      // transpose also moves the translation into the fourth row, which TRows drops, so Transform
      // can be used on normals too.
      record.normal = inverse.Transpose();
    }
    mRows[j] = TRows(record);
  }
  // The last row set, the identity, stands for every position past the records.
  mRows[recordCount] = TRows(TBoneRecord{TMat4::Identity, TMat4::Identity, TMat4::Identity});
  auto rowsOf = [&](uint16_t bone) -> const TRows& {
    // With two records, position 2 and kNoBone both pick mRows[2], the identity.
    return mRows[bone < recordCount ? bone : recordCount];
  };

  const int vertexCount = mInner->GetVertexCount();
  if (!mSkinnedLit.empty()) {
    const TNormalTexturedVertex* source = mInner->GetNormalTexturedVertices();
    for (int i = 0; i < vertexCount; ++i) {
      const TInfluence& influence = mInfluences[i];
      const TVec3 p = Position(source[i]);
      const TVec3 n = Normal(source[i]);
      TVec3 position;
      TVec3 normal;
      for (int k = 0; k < kMaxInfluences; ++k) {
        const float w = influence.weights[k];
        // Ends the loop rather than skipping the entry, so a later weight above 0 has no effect.
        if (w == 0.0f) break;
        const TRows& rows = rowsOf(influence.bones[k]);
        // Weights are used as given, without dividing by their sum; a sum below 1 draws the vertex
        // towards the origin.
        position += w * Transform(rows.skinning, p);
        // Brought to unit length before weighting, so that a bone's scale does not change its
        // share of the direction.
        normal += w * Unit(Transform(rows.normal, n));
      }
      TNormalTexturedVertex& out = mSkinnedLit[i];
      out.x = position.x;
      out.y = position.y;
      out.z = position.z;
      // A blend of unit vectors can be shorter than 1: two perpendicular ones at 0.5 each give
      // about 0.71.
      normal = Unit(normal);
      out.nx = normal.x;
      out.ny = normal.y;
      out.nz = normal.z;
    }
  } else if (!mSkinnedColored.empty()) {
    const TColorTexturedVertex* source = mInner->GetColorTexturedVertices();
    for (int i = 0; i < vertexCount; ++i) {
      const TInfluence& influence = mInfluences[i];
      const TVec3 p = Position(source[i]);
      TVec3 position;
      for (int k = 0; k < kMaxInfluences; ++k) {
        const float w = influence.weights[k];
        if (w == 0.0f) break;
        position += w * Transform(rowsOf(influence.bones[k]).skinning, p);
      }
      TColorTexturedVertex& out = mSkinnedColored[i];
      out.x = position.x;
      out.y = position.y;
      out.z = position.z;
    }
  }
}

void TSkinMesh::Draw() {
  if (!mSkinned) {
    mInner->Draw();
    return;
  }
  // The two vertex layouts differ, so this flag has to match the array that is passed as a plain
  // pointer.
  const bool lit = !mSkinnedLit.empty();
  const void* vertices = lit ? static_cast<const void*>(mSkinnedLit.data())
                             : static_cast<const void*>(mSkinnedColored.data());
  DrawVertexArray(mInner->GetPrimitive(), lit, vertices, GetVertexCount(), GetIndices(),
                  GetIndexCount());
}

const TNormalTexturedVertex* TSkinMesh::GetNormalTexturedVertices() {
  // Makes the copy if there is none yet, after which Draw uses it too; until Skin runs it holds
  // the bind pose.
  AllocateSkinned();
  return mSkinnedLit.empty() ? nullptr : mSkinnedLit.data();
}

const TColorTexturedVertex* TSkinMesh::GetColorTexturedVertices() {
  AllocateSkinned();
  return mSkinnedColored.empty() ? nullptr : mSkinnedColored.data();
}

}  // namespace FW51
