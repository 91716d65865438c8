// The seed corpus of the F3D reader's fuzz target. Each seed is checked to load here; with
// KX_SEED_DIR naming the corpus folder, the seeds are also written there:
//   KX_SEED_DIR=$PWD/fuzz/corpus build/test/kxlib/kxlib_models_tests --gtest_filter='F3dSeeds.*'
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>

#include "core/asset_manager.h"
#include "models/f3d_file.h"
#include "models/f3d_test_fixtures.h"
#include "testing/test_support.h"

namespace FW51 {
namespace {

using namespace f3dtest;

// A skinned model of two bones over a skin and a plain mesh, with a camera, a walk and parts
// drawn with every kind of effect.
FwProtoBuf::F3dFile Chef() {
  FwProtoBuf::F3dFile file;
  FillTriangle(file.add_meshes(), "Hat");
  FwProtoBuf::Camera* camera = file.add_cameras();
  camera->set_name("Cam");
  TMat4ToMat4(TMat4::Identity, camera->mutable_transform());

  FwProtoBuf::Skin* skin = file.add_skins();
  skin->set_name("Skin1");
  FillMesh(skin->mutable_mesh(), "Body1", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}},
           {0, 1, 2, 3}, FwProtoBuf::TRIANGLE_STRIP);
  // The weights step by a quarter and sum to 1 for each vertex: vertex 0 gives 0 to bone index 0
  // and 1 to index 1, vertex 3 gives 0.75 and 0.25. The index and the weight lists are filled in
  // the same order, so they pair up by position.
  for (int i = 0; i < 4; ++i) {
    FwProtoBuf::Skin_VertexSkinData* weights = skin->add_vertex_weights();
    weights->add_bone_indices(0);
    weights->add_bone_indices(1);
    weights->add_weights(0.25f * static_cast<float>(i));
    weights->add_weights(1.0f - 0.25f * static_cast<float>(i));
  }
  // Each name gets one inverse bind matrix in the same turn of the loop, which keeps both lists at
  // the same length and order. These are the names of the skeleton's bones, while the walk's
  // channel below uses the id "arm".
  for (const char* bone : {"Root", "Arm"}) {
    skin->add_bone_names(bone);
    TMat4ToMat4(TMat4::Identity, skin->add_inverse_bind_matrices());
  }

  FwProtoBuf::Model* model = file.add_models();
  model->set_name("Chef");
  TMat4ToMat4(TMat4::Identity, model->mutable_transform());
  FwProtoBuf::Skeleton* skeleton = model->mutable_skeleton();
  skeleton->set_name("Rig");
  FillSkeletonBone(skeleton->add_bones(), "Root", "root", -1, {0, 0, 0});
  // Parent 0 is the position of Root in the list, so Root must be added first. Two components of
  // sqrt(0.5) make a unit quaternion, since 0.5 + 0.5 = 1.
  FillSkeletonBone(skeleton->add_bones(), "Arm", "arm", 0, {0, 1, 0},
                   TQuat(0, 0, std::sqrt(0.5f), std::sqrt(0.5f)));
  FwProtoBuf::Model_MeshData* body = model->add_parts();
  // The part names the skin, not the mesh "Body1" inside it.
  body->set_mesh_name("Skin1");
  FwProtoBuf::Effect* toon = body->mutable_effect();
  toon->mutable_toon_shading_effect()->set_texture("skin");
  toon->mutable_toon_shading_effect()->mutable_material()->set_shininess(4);
  FwProtoBuf::InkingEffect* ink = toon->mutable_next_pass()->mutable_inking_effect();
  ink->set_outline_width(2);
  ink->mutable_outline_color()->set_argb(0xFF000000u);
  // The next pass is the same message as the one holding the ink, so this single pass carries both
  // an inking and a 3D layer.
  toon->mutable_next_pass()->mutable_effect_3d()->set_shade_model(FwProtoBuf::SHADE_FLAT);
  FwProtoBuf::Model_MeshData* hat = model->add_parts();
  hat->set_mesh_name("Hat");
  hat->set_text("arm");
  hat->set_flag(true);
  FwProtoBuf::Effect* flat = hat->mutable_effect();
  // Calling the accessor is enough to make the 2D layer present, with all its fields unset.
  flat->mutable_effect_2d();
  flat->mutable_basic_effect()->set_filter(FwProtoBuf::FILTER_LINEAR);
  flat->mutable_abstract_effect()->set_blend_mode(FwProtoBuf::BLEND_ADD);
  flat->mutable_next_pass()->mutable_abstract_effect()->set_depth_test(true);

  FwProtoBuf::SkeletalAnimation* walk = file.add_skeletal_animations();
  walk->set_name("Walk");
  walk->set_duration(1.0f);
  // The first and last keys are equal, so the walk ends in the pose it starts from.
  FillChannel(walk->add_channels(), "arm", {TQuat::Identity, TQuat(0, 0, 1, 0), TQuat::Identity},
              {{0, 0, 0}, {0, 1, 0}, {0, 0, 0}}, {{1, 1, 1}, {2, 2, 2}, {1, 1, 1}});
  return file;
}

std::map<std::string, std::string> Seeds() {
  std::map<std::string, std::string> seeds;
  seeds["empty.f3d"] = "";
  seeds["chef.f3d"] = Serialize(Chef());

  FwProtoBuf::F3dFile cube;
  FillBevelledCube(cube.add_meshes(), "Cube", 0.05f);
  FwProtoBuf::Mesh* glow = cube.add_meshes();
  FillMesh(glow, "Glow", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 1, 2, 3},
           FwProtoBuf::TRIANGLE_FAN);
  glow->set_vertex_format(FwProtoBuf::POSITION_COLOR_TEXCOORD);
  // Only the third vertex gets a colour; the other three leave the field unset, although the
  // format names one.
  glow->mutable_vertices(2)->mutable_color()->set_argb(0x80FF8000u);
  seeds["cube_and_fan.f3d"] = Serialize(cube);

  // A still animation (length 0) and a pass chain near the nesting limit.
  FwProtoBuf::F3dFile deep = Chef();
  deep.mutable_skeletal_animations(0)->clear_duration();
  // Part 1 is the hat, whose effect already has a next pass. The first turn of the loop goes into
  // that pass and the other 54 add new ones, so the chain is 55 passes long.
  FwProtoBuf::Effect* at = deep.mutable_models(0)->mutable_parts(1)->mutable_effect();
  for (int i = 0; i < 55; ++i) {
    at = at->mutable_next_pass();
    at->mutable_abstract_effect()->set_cull_mode(FwProtoBuf::CULL_CCW);
  }
  seeds["still_and_deep.f3d"] = Serialize(deep);
  return seeds;
}

TEST(F3dSeeds, EverySeedLoads) {
  TAssetManager manager;
  TAssetManager::SetInstance(&manager);
  const char* root = std::getenv("KX_SEED_DIR");
  for (const auto& [name, bytes] : Seeds()) {
    SCOPED_TRACE(name);
    FwProtoBuf::F3dFile file;
    ASSERT_TRUE(
        TF3dFile::Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), file));
    auto container = std::make_shared<TF3dFile>(name.c_str());
    container->SetState(TAsset::kLoaded);
    container->BuildObjects(file);
    // Skins count as meshes of the container: the chef has one mesh and one skin, so 2 are
    // expected.
    EXPECT_EQ(container->GetMeshes().Count(), file.meshes_size() + file.skins_size());
    EXPECT_EQ(container->GetModels().Count(), file.models_size());
    // A seed that fails to parse ends the test before this write, while a wrong count is only
    // reported and the seed is still written.
    if (root) ASSERT_TRUE(kxtest::WriteFile(std::string(root) + "/f3d_fuzz/" + name, bytes));
  }
  TAssetManager::SetInstance(nullptr);
}

}  // namespace
}  // namespace FW51
