#pragma once
// Test fixtures of F3D messages: small meshes, skins, skeletons, animations and effects built
// field by field, and files written with SerializeToString.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/matrix.h"
#include "core/quat.h"
#include "core/vec.h"
#include "core/f3d/f3dfile.pb.h"
#include "render/f3d_conversions.h"
#include "models/mesh.h"
#include "render/renderer.h"
#include "testing/test_support.h"

namespace FW51::f3dtest {

// A mesh that records the renderer's world matrix and current effect at each draw.
class TRecordingMesh : public TMeshImpl {
 public:
  explicit TRecordingMesh(const char* name = "Recorder")
      : TMeshImpl(name, std::vector<TNormalTexturedVertex>(1), std::vector<uint16_t>{}, 1) {}
  void Draw() override {
    TRenderer* renderer = TRenderer::GetInstance();
    draws.push_back({renderer->GetWorldMatrix(), renderer->GetData().currentEffect});
  }
  struct TDraw {
    TMat4 world;
    std::shared_ptr<TEffect> effect;
  };
  std::vector<TDraw> draws;
};

inline void SetVec3(FwProtoBuf::Vec3* v, float x, float y, float z) {
  v->set_x(x);
  v->set_y(y);
  v->set_z(z);
}

// A mesh of positions (normals left out, so that they are completed) and indices.
inline void FillMesh(FwProtoBuf::Mesh* mesh, const std::string& name,
                     const std::vector<TVec3>& positions, const std::vector<uint32_t>& indices,
                     FwProtoBuf::PrimitiveType primitive = FwProtoBuf::TRIANGLES) {
  mesh->set_name(name);
  for (const TVec3& p : positions) SetVec3(mesh->add_vertices()->mutable_position(), p.x, p.y, p.z);
  for (uint32_t index : indices) mesh->add_indices(index);
  mesh->set_primitive(primitive);
}

// One triangle in the z = 0 plane.
inline void FillTriangle(FwProtoBuf::Mesh* mesh, const std::string& name) {
  FillMesh(mesh, name, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
}

// The cube from -0.5 to 0.5, each face a 3 x 3 grid whose outer ring of quads is `border`
// wide; the vertices on the cube's edges and corners carry the mean of their faces' normals and
// all others their face's, so that lighting stays flat and the facing of the vertices turns over
// only within the border, as on a modelled hard edge. Outward faces wind counter-clockwise.
inline void FillBevelledCube(FwProtoBuf::Mesh* mesh, const std::string& name, float border) {
  mesh->set_name(name);
  mesh->set_primitive(FwProtoBuf::TRIANGLES);
  const struct {
    TVec3 normal, u, v;  // u x v = normal
  } kFaces[] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
                {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}};
  const float steps[4] = {0.0f, border, 1.0f - border, 1.0f};
  for (const auto& face : kFaces) {
    const uint32_t first = static_cast<uint32_t>(mesh->vertices_size());
    for (int j = 0; j < 4; ++j) {
      for (int i = 0; i < 4; ++i) {
        const TVec3 p =
            face.normal * 0.5f + face.u * (steps[i] - 0.5f) + face.v * (steps[j] - 0.5f);
        TVec3 n = face.normal;
        if (i == 0 || i == 3) n += face.u * (i == 0 ? -1.0f : 1.0f);
        if (j == 0 || j == 3) n += face.v * (j == 0 ? -1.0f : 1.0f);
        n.Normalize();
        FwProtoBuf::Vertex* vertex = mesh->add_vertices();
        SetVec3(vertex->mutable_position(), p.x, p.y, p.z);
        SetVec3(vertex->mutable_normal(), n.x, n.y, n.z);
      }
    }
    for (uint32_t j = 0; j < 3; ++j) {
      for (uint32_t i = 0; i < 3; ++i) {
        const uint32_t a = first + j * 4 + i;
        for (uint32_t index : {a, a + 1, a + 5, a, a + 5, a + 4}) mesh->add_indices(index);
      }
    }
  }
}

inline void FillSkeletonBone(FwProtoBuf::Skeleton_Bone* bone, const std::string& name,
                             const std::string& id, int parent, const TVec3& translation,
                             const TQuat& rotation = TQuat::Identity) {
  bone->set_name(name);
  bone->set_bone_id(id);
  bone->set_parent_index(parent);
  SetVec3(bone->mutable_translation(), translation.x, translation.y, translation.z);
  TQuatToQuat(rotation, bone->mutable_rotation());
}

// A channel of keys: rotations, translations and scales of the same length.
inline void FillChannel(FwProtoBuf::SkeletalAnimation_AnimationChannel* channel,
                        const std::string& boneId, const std::vector<TQuat>& rotations,
                        const std::vector<TVec3>& translations, const std::vector<TVec3>& scales) {
  channel->set_bone_name(boneId);
  for (const TQuat& q : rotations) TQuatToQuat(q, channel->add_rotations());
  for (const TVec3& t : translations) TVec3ToVec3(t, channel->add_translations());
  for (const TVec3& s : scales) TVec3ToVec3(s, channel->add_scales());
}

inline std::string Serialize(const FwProtoBuf::F3dFile& file) {
  std::string bytes;
  // Partial: tests also write files that lack required fields.
  file.SerializePartialToString(&bytes);
  return bytes;
}

// Writes the file into the test's asset folder under the relative name.
inline bool WriteAsset(const std::string& name, const std::string& bytes) {
  return kxtest::WriteFile(kxtest::AssetDir() + "/" + name, bytes);
}

}  // namespace FW51::f3dtest
