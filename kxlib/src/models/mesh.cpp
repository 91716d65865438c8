/*
 * Builds drawable meshes from protobuf messages, hands them to the renderer and writes them back
 * to messages. CreateFromMessage checks the vertex count and the indices, copies the vertices into
 * one of two layouts and registers the finished mesh under its container's name. The constructor
 * that is used fixes mLit, and from then on mLit decides which of the two vertex arrays is drawn,
 * counted, handed out and written. Lit meshes also pass through CompleteNormals once, during
 * construction, so later calls see the finished normals.
 */
#include "models/mesh.h"

#include <utility>

#include "core/format.h"
#include "core/system.h"
#include "models/container_file.h"
#include "core/f3d/mesh.pb.h"
#include "render/f3d_conversions.h"
#include "render/renderer.h"

namespace FW51 {
namespace {

constexpr const char* kUnknownVertexType =
    "TMeshImpl : Attempt to create a mesh with unknown vertex type %d";
constexpr const char* kTooManyVertices =
    "TMeshImpl : mesh %1% has %2% vertices, more than %3%; no mesh";
constexpr const char* kIndexOutside =
    "TMeshImpl : mesh %1% has index %2% outside its %3% vertices; no mesh";

TVec3 Position(const TNormalTexturedVertex& v) { return {v.x, v.y, v.z}; }

}  // namespace

// TMesh

TMesh::TMesh(const str& name) : name(name) { SetState(kLoaded); }

TMesh::~TMesh() = default;

// The function's own address serves as the class id, so ids are compared as plain pointers and
// need no table of numbers.
const void* TMesh::ClassId() { return reinterpret_cast<const void*>(&TMesh::ClassId); }

const char* TMesh::GetClassName() const { return "TMesh"; }

bool TMesh::IsKindOf(const void* classId) const {
  return classId == ClassId() || TAsset::IsKindOf(classId);
}

bool TMesh::IsA(const void* classId) const { return IsKindOf(classId); }

// There is nothing to read here: the constructor has already set kLoaded, and this only reports
// whether that state still holds.
bool TMesh::DoLoad() { return GetState() == kLoaded; }

void TMesh::ToMessage(FwProtoBuf::Mesh* /*message*/) const {}

void TMesh::DrawVertexArray(int primitive, bool lit, const void* vertices, int count,
                            const uint16_t* indices, int indexCount) {
  // Without a renderer the draw is skipped silently.
  TRenderer* renderer = TRenderer::FindInstance();
  if (!renderer) return;
  const TVertexSet set{lit ? TVertexSet::kNormalTextured : TVertexSet::kColorTextured,
                       const_cast<void*>(vertices), count, 0};
  // The count decides whether indices are used, because an empty vector's data() need not be null.
  renderer->DrawIndexedVertices(primitive, set, indexCount > 0 ? indices : nullptr, indexCount);
}

// The kind is tested first because static_pointer_cast checks nothing at run time.
std::shared_ptr<TMesh> AsMesh(const std::shared_ptr<TAsset>& asset) {
  if (!asset || !asset->IsKindOf(TMesh::ClassId())) return nullptr;
  return std::static_pointer_cast<TMesh>(asset);
}

// TMeshImpl

TMeshImpl::TMeshImpl(const str& name, std::vector<TNormalTexturedVertex> vertices,
                     std::vector<uint16_t> indices, int primitive)
    : TMesh(name),
      mPrimitive(primitive),
      mLit(true),
      mNormalTextured(std::move(vertices)),
      mIndices(std::move(indices)) {
  CompleteNormals();
}

TMeshImpl::TMeshImpl(const str& name, std::vector<TColorTexturedVertex> vertices,
                     std::vector<uint16_t> indices, int primitive)
    : TMesh(name),
      mPrimitive(primitive),
      mLit(false),
      mColorTextured(std::move(vertices)),
      mIndices(std::move(indices)) {}

TMeshImpl::~TMeshImpl() = default;

// Fills in normals that are entirely zero with the normalised sum of the faces around the vertex.
// Faces come from mIndices alone, so a mesh without indices keeps its zero normals.
void TMeshImpl::CompleteNormals() {
  if (mPrimitive != TRenderer::kTriangles && mPrimitive != TRenderer::kTriangleStrip &&
      mPrimitive != TRenderer::kTriangleFan) {
    return;
  }
  const int count = static_cast<int>(mNormalTextured.size());
  // Recorded before any face is added: the normals themselves hold the running sums, so a later
  // test would mistake a partial sum for a given normal.
  std::vector<bool> given(mNormalTextured.size());
  bool allGiven = true;
  for (int i = 0; i < count; ++i) {
    const TNormalTexturedVertex& v = mNormalTextured[i];
    given[i] = v.nx != 0.0f || v.ny != 0.0f || v.nz != 0.0f;
    allGiven = allGiven && given[i];
  }
  if (allGiven) return;

  auto addFace = [&](int a, int b, int c) {
    // The constructors do not check indices, so a face with a corner beyond the array is dropped
    // whole.
    if (a >= count || b >= count || c >= count) return;
    const TVec3 pa = Position(mNormalTextured[a]);
    // The cross product is left unnormalised, so its length is twice the triangle's area and
    // larger faces weigh more: legs of 1 and 1 add length 1, legs of 1 and 3 add length 3.
    const TVec3 face =
        TVec3::Cross(Position(mNormalTextured[b]) - pa, Position(mNormalTextured[c]) - pa);
    for (int i : {a, b, c}) {
      if (given[i]) continue;
      mNormalTextured[i].nx += face.x;
      mNormalTextured[i].ny += face.y;
      mNormalTextured[i].nz += face.z;
    }
  };
  const int n = static_cast<int>(mIndices.size());
  const uint16_t* idx = mIndices.data();
  if (mPrimitive == TRenderer::kTriangles) {
    // One or two leftover indices are ignored: 7 indices give two triangles.
    for (int j = 0; j + 2 < n; j += 3) addFace(idx[j], idx[j + 1], idx[j + 2]);
  } else if (mPrimitive == TRenderer::kTriangleStrip) {
    // Every second triangle of a strip turns the other way round: swap its first two corners
    // so that all faces of a flat strip point the same way.
    for (int j = 0; j + 2 < n; ++j) {
      // Indices 0, 1, 2, 3 give the faces (0, 1, 2) and (2, 1, 3).
      if (j % 2 == 0) {
        addFace(idx[j], idx[j + 1], idx[j + 2]);
      } else {
        addFace(idx[j + 1], idx[j], idx[j + 2]);
      }
    }
  } else {
    // All faces share the first index: 0, 1, 2, 3 gives (0, 1, 2) and (0, 2, 3). With fewer than
    // three indices the loop never reads idx[0].
    for (int j = 0; j + 2 < n; ++j) addFace(idx[0], idx[j + 1], idx[j + 2]);
  }

  for (int i = 0; i < count; ++i) {
    // Given normals keep their length, even when it is not 1.
    if (given[i]) continue;
    TNormalTexturedVertex& v = mNormalTextured[i];
    TVec3 normal(v.nx, v.ny, v.nz);
    normal.Normalize();
    v.nx = normal.x;
    v.ny = normal.y;
    v.nz = normal.z;
  }
}

std::shared_ptr<TMesh> TMeshImpl::CreateFromMessage(const str& containerName,
                                                    const FwProtoBuf::Mesh& message) {
  const str name = TextFromMessage(message.name());
  const int primitive = PrimitiveFromMessage(message.primitive());
  const int count = message.vertices_size();
  if (count == 0) return nullptr;
  // At the limit of 65536 vertices the last index is 65535, the largest a uint16_t holds.
  if (count > kMaxVertices) {
    TSystem::DebugOut(Format(kTooManyVertices, name, count, kMaxVertices));
    return nullptr;
  }
  std::vector<uint16_t> indices;
  indices.reserve(static_cast<size_t>(message.indices_size()));
  for (uint32_t index : message.indices()) {
    // Compared before narrowing: 70000 cut to 16 bits would become 4464 and could pass as a valid
    // index.
    if (index >= static_cast<uint32_t>(count)) {
      TSystem::DebugOut(Format(kIndexOutside, name, index, count));
      return nullptr;
    }
    indices.push_back(static_cast<uint16_t>(index));
  }

  std::shared_ptr<TMesh> mesh;
  switch (message.vertex_format()) {
    case FwProtoBuf::POSITION_COLOR_TEXCOORD: {
      std::vector<TColorTexturedVertex> vertices(static_cast<size_t>(count));
      for (int i = 0; i < count; ++i) {
        const FwProtoBuf::Vertex& source = message.vertices(i);
        const TVec3 p = Vec3ToTVec3(source.position());
        const TVec2 uv = Vec2ToTVec2(source.tex_coord());
        vertices[i] = {p.x, p.y, p.z, ColorToTColor32(source.color()), uv.x, uv.y};
      }
      mesh = std::make_shared<TMeshImpl>(name, std::move(vertices), std::move(indices), primitive);
      break;
    }
    case FwProtoBuf::POSITION_NORMAL_TEXCOORD: {
      std::vector<TNormalTexturedVertex> vertices(static_cast<size_t>(count));
      for (int i = 0; i < count; ++i) {
        const FwProtoBuf::Vertex& source = message.vertices(i);
        const TVec3 p = Vec3ToTVec3(source.position());
        const TVec3 n = Vec3ToTVec3(source.normal());
        const TVec2 uv = Vec2ToTVec2(source.tex_coord());
        vertices[i] = {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y};
      }
      // The lit constructor completes any normals that arrived as zero.
      mesh = std::make_shared<TMeshImpl>(name, std::move(vertices), std::move(indices), primitive);
      break;
    }
    default:
      TSystem::DebugOut(Format(kUnknownVertexType, static_cast<int>(message.vertex_format())));
      return nullptr;
  }
  // Registration comes last, so a refused message leaves nothing registered.
  // TModelImpl::ReadMeshData later finds the mesh by this container and name.
  RegisterModelObject(containerName, name, mesh);
  return mesh;
}

void TMeshImpl::Draw() {
  const void* vertices = mLit ? static_cast<const void*>(mNormalTextured.data())
                              : static_cast<const void*>(mColorTextured.data());
  DrawVertexArray(mPrimitive, mLit, vertices, GetVertexCount(), mIndices.data(), GetIndexCount());
}

const uint16_t* TMeshImpl::GetIndices() const {
  return mIndices.empty() ? nullptr : mIndices.data();
}

int TMeshImpl::GetIndexCount() const { return static_cast<int>(mIndices.size()); }

const TNormalTexturedVertex* TMeshImpl::GetNormalTexturedVertices() {
  return mLit ? mNormalTextured.data() : nullptr;
}

const TColorTexturedVertex* TMeshImpl::GetColorTexturedVertices() {
  return mLit ? nullptr : mColorTextured.data();
}

int TMeshImpl::GetVertexCount() const {
  return static_cast<int>(mLit ? mNormalTextured.size() : mColorTextured.size());
}

// Vertices and indices are appended, so the message should arrive without any. Normals are written
// as completed, not as they were first given.
void TMeshImpl::ToMessage(FwProtoBuf::Mesh* message) const {
  message->set_name(GetName().c_str());
  message->set_primitive(static_cast<FwProtoBuf::PrimitiveType>(PrimitiveToMessage(mPrimitive)));
  for (uint16_t index : mIndices) message->add_indices(index);
  if (mLit) {
    for (const TNormalTexturedVertex& v : mNormalTextured) {
      FwProtoBuf::Vertex* out = message->add_vertices();
      TVec3ToVec3(TVec3(v.x, v.y, v.z), out->mutable_position());
      TVec3ToVec3(TVec3(v.nx, v.ny, v.nz), out->mutable_normal());
      TVec2ToVec2(TVec2(v.u, v.v), out->mutable_tex_coord());
    }
  } else {
    for (const TColorTexturedVertex& v : mColorTextured) {
      FwProtoBuf::Vertex* out = message->add_vertices();
      TVec3ToVec3(TVec3(v.x, v.y, v.z), out->mutable_position());
      TColor32ToColor(v.color, out->mutable_color());
      TVec2ToVec2(TVec2(v.u, v.v), out->mutable_tex_coord());
    }
  }
  // This value selects the branch CreateFromMessage takes when the message is read back.
  message->set_vertex_format(mLit ? FwProtoBuf::POSITION_NORMAL_TEXCOORD
                                  : FwProtoBuf::POSITION_COLOR_TEXCOORD);
}

}  // namespace FW51
