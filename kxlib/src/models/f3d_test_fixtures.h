#pragma once
// Test fixtures of F3D messages: small meshes, skins, skeletons, animations and effects built
// field by field, and files written with SerializeToString.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "core/matrix.h"
#include "core/quat.h"
#include "core/vec.h"
#include "models/f3d/f3dfile.pb.h"
#include "models/f3d_conversions.h"
#include "testing/test_support.h"

namespace FW51::f3dtest {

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

// The cube from -0.5 to 0.5 as 8 shared corners and 12 triangles, outward winding
// counter-clockwise; no normals, so a mesh made of it gets smooth corner normals.
inline void FillCube(FwProtoBuf::Mesh* mesh, const std::string& name) {
  std::vector<TVec3> corners;
  for (int i = 0; i < 8; ++i) {
    corners.push_back({i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f});
  }
  FillMesh(mesh, name, corners, {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                 2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5});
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
