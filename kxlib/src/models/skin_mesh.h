#pragma once
// Skinned meshes, deformed on the CPU: a plain mesh in its bind pose, up to four bone influences
// per vertex and one inverse bind matrix per skin bone. Skinning against a skeleton recomputes
// the mesh's own copy of the vertices, which drawing then uses with the plain mesh's indices.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "core/matrix.h"
#include "core/str.h"
#include "models/mesh.h"

namespace FwProtoBuf {
class Skin;
}

namespace FW51 {

class TSkeleton;

class TSkinMesh : public TMesh {
 public:
  static constexpr int kMaxInfluences = 4;
  // The bone position of an influence that names no bone.
  static constexpr uint16_t kNoBone = 65535;

  // The bones that move one vertex: positions in the skin's bone list and their weights; the
  // influences in use come first, the first weight of 0 ends them.
  struct TInfluence {
    uint16_t bones[kMaxInfluences] = {kNoBone, kNoBone, kNoBone, kNoBone};
    float weights[kMaxInfluences] = {1.0f, 0.0f, 0.0f, 0.0f};
  };

  // One bone record per inverse bind matrix; bone name i goes with matrix i. Vertices without
  // an influence record get the default one (no bone, weight 1): they keep their bind pose.
  TSkinMesh(const str& name, std::shared_ptr<TMesh> innerMesh, std::vector<TInfluence> influences,
            const std::vector<TMat4>& inverseBindMatrices, std::vector<str> boneNames);
  ~TSkinMesh() override;

  const char* GetClassName() const override;
  bool IsKindOf(const void* classId) const override;
  bool IsA(const void* classId) const override;
  static const void* ClassId();

  // The skinned mesh of a Skin message, registered as "containerName<name>" after its inner
  // mesh (registered under the inner mesh's own name). Null when the inner mesh cannot be made.
  static std::shared_ptr<TMesh> CreateFromMessage(const str& containerName,
                                                  const FwProtoBuf::Skin& message);
  using TMesh::ToMessage;
  void ToMessage(FwProtoBuf::Skin* message) const;

  // Recomputes the skinned vertices from the skeleton's bone matrices. An influence on no bone
  // (a position past the bone records, or a skin bone the skeleton cannot place) leaves its
  // share of the vertex in the bind pose. Allocates only on the first call per skeleton name.
  void Skin(const TSkeleton& skeleton);

  // Before the first skinning: the inner mesh's own drawing.
  void Draw() override;
  const uint16_t* GetIndices() const override { return mInner->GetIndices(); }
  int GetIndexCount() const override { return mInner->GetIndexCount(); }
  const TNormalTexturedVertex* GetNormalTexturedVertices() override;
  const TColorTexturedVertex* GetColorTexturedVertices() override;
  int GetVertexCount() const override { return mInner->GetVertexCount(); }
  int GetPrimitive() const override { return mInner->GetPrimitive(); }

  const std::shared_ptr<TMesh>& GetInnerMesh() const { return mInner; }
  const std::vector<TInfluence>& GetInfluences() const { return mInfluences; }

 private:
  struct TBoneRecord {
    TMat4 inverseBind;
    TMat4 skinning;
    TMat4 normal;
  };

  // Rows 0-2 of a record's two matrices, as the vertex loop reads them.
  struct TRows {
    TRows() = default;
    explicit TRows(const TBoneRecord& record);
    float skinning[12] = {};
    float normal[12] = {};
  };

  void AllocateSkinned();
  const std::vector<int>& Mapping(const TSkeleton& skeleton);

  std::shared_ptr<TMesh> mInner;
  std::vector<TInfluence> mInfluences;
  std::vector<TNormalTexturedVertex> mSkinnedLit;
  std::vector<TColorTexturedVertex> mSkinnedColored;
  bool mSkinned = false;
  std::vector<TBoneRecord> mBones;
  // One per record, and the identity for positions past them.
  std::vector<TRows> mRows;
  // Per skeleton name, the skeleton's bone position for each skin bone.
  std::map<str, std::vector<int>> mMappings;
  std::vector<str> mBoneNames;
};

}  // namespace FW51
