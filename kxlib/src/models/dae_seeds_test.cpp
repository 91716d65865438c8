// The seed corpus of the COLLADA reader's fuzz target: the importer tests' own documents and
// broken forms of them. Each seed is checked to load here as it should; with KX_SEED_DIR naming
// the corpus folder, the seeds are also written there:
//   KX_SEED_DIR=$PWD/fuzz/corpus build/test/kxlib/kxlib_models_tests --gtest_filter='DaeSeeds.*'
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "core/asset_manager.h"
#include "core/file.h"
#include "models/dae_file.h"
#include "models/dae_test_fixtures.h"
#include "testing/test_support.h"

namespace FW51 {
namespace {

struct TSeed {
  std::string text;
  int state;
};

// The text with its first `find` replaced.
std::string Replaced(std::string text, const std::string& find, const std::string& replacement) {
  const size_t at = text.find(find);
  EXPECT_NE(at, std::string::npos) << find;
  if (at != std::string::npos) text.replace(at, find.size(), replacement);
  return text;
}

std::map<std::string, TSeed> Seeds() {
  using daetest::CharacterDocument;
  using daetest::CubeDocument;
  std::map<std::string, TSeed> seeds;
  seeds["empty.dae"] = {"", TAsset::kLoadFailed};
  seeds["lower_case_root.dae"] = {"<collada version='1.4.1'/>", TAsset::kLoadFailed};
  seeds["cube.dae"] = {CubeDocument(), TAsset::kLoaded};
  seeds["character.dae"] = {CharacterDocument(), TAsset::kLoaded};
  seeds["shapes.dae"] = {daetest::ShapesDocument(), TAsset::kLoaded};
  seeds["centimetres.dae"] = {
      Replaced(CharacterDocument(), "<COLLADA version=\"1.4.1\">",
               "<COLLADA version=\"1.4.1\"><asset><unit meter=\"0.01\"/></asset>"),
      TAsset::kLoaded};
  seeds["index_outside.dae"] = {
      Replaced(CubeDocument(), "1 5 5 5 6 5 1 5 6 5 2 5", "1 5 5 5 6 5 1 5 6 5 2 6"),
      TAsset::kLoadFailed};
  seeds["influence_outside.dae"] = {
      Replaced(CharacterDocument(), "<v>0 0  0 1 1 1  0 1 1 1  1 0</v>",
               "<v>0 0  0 1 1 1  0 1 1 1  2 0</v>"),
      TAsset::kLoadFailed};
  seeds["keys_without_values.dae"] = {
      Replaced(CharacterDocument(), "<accessor source=\"#arm-values-array\" count=\"3\"",
               "<accessor source=\"#arm-values-array\" count=\"4\""),
      TAsset::kLoadFailed};
  return seeds;
}

TEST(DaeSeeds, EverySeedLoadsAsItShould) {
  TAssetManager manager;
  TAssetManager::SetInstance(&manager);
  const TSystem::TDebugOutHook quiet([](std::string_view) {});
  const char* root = std::getenv("KX_SEED_DIR");
  for (const auto& [name, seed] : Seeds()) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(kxtest::WriteFile(kxtest::AssetDir() + "/seeds/" + name, seed.text));
    ScanAssetFolder(kxtest::AssetDir().c_str(), ".");
    TDaeFile file(("seeds/" + name).c_str());
    file.DoLoad();
    EXPECT_EQ(file.GetState(), seed.state);
    if (root) ASSERT_TRUE(kxtest::WriteFile(std::string(root) + "/dae_fuzz/" + name, seed.text));
  }
  ClearFileMap();
  TAssetManager::SetInstance(nullptr);
}

}  // namespace
}  // namespace FW51
