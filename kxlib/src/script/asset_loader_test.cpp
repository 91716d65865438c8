/*
 * Runs real list scripts against a small tree of files and checks what ends up queued, loaded and
 * traced. The fixture registers MakeAsset for three extensions, so loading a file only records its
 * name in gMade. A test writes its script and has the loader run it, then compares the queue, or
 * calls Start and compares gMade. Lists run through the fixture share one loader, so queue and
 * flags carry over between them within a test.
 */
#include "script/asset_loader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/asset_manager.h"
#include "core/file_test_fixture.h"
#include "core/system.h"

namespace FW51 {
namespace {

// The files each test list works on.
constexpr const char* kFiles[] = {
    "textures/a.png",     "textures/b.png",   "textures/ui/c.png", "textures/ui/deep/d.png",
    "textures/abc/e.png", "anims/hero.xml",   "anims/hero.png",    "anims/hero_01.png",
    "anims/villain.png",  "sounds/click.ogg", "notes/readme.txt",
};

// Shows which files were loaded and in what order. It outlives a single test, so SetUp clears it.
std::vector<std::string> gMade;

// Makes a plain asset for every file name it is handed.
std::shared_ptr<TAsset> MakeAsset(const str& fileName) {
  gMade.emplace_back(fileName.c_str());
  return std::make_shared<TAsset>();
}

class AssetLoaderTest : public testing::FileSystemTest {
 protected:
  void SetUp() override {
    FileSystemTest::SetUp();
    for (const char* file : kFiles) ASSERT_TRUE(kxtest::WriteFile(Asset(file), "x"));
    // "txt" is left out, which makes notes/readme.txt the file that cannot be loaded.
    for (const char* extension : {"png", "xml", "ogg"}) {
      // The current loader has to be read before it is replaced, or TearDown would have nothing to
      // put back.
      saved.emplace_back(extension, TAssetManager::FindLoader(extension));
      TAssetManager::RegisterLoader(extension, MakeAsset);
    }
    TAssetManager::SetInstance(&manager);
    gMade.clear();
  }
  void TearDown() override {
    // The manager is taken off while it still lives. The members go after TearDown in reverse
    // order, so the loader releases its assets before the manager is destroyed.
    TAssetManager::SetInstance(nullptr);
    for (const auto& [extension, loader] : saved) TAssetManager::RegisterLoader(extension, loader);
    FileSystemTest::TearDown();
  }

  // Writes the list script and loads its table "list".
  bool LoadList(const std::string& script, const char* table = "list") {
    EXPECT_TRUE(kxtest::WriteFile(Asset("lists/test.lua"), script));
    // The loader finds files through the file map, so the map is built once the files have been
    // written.
    BuildFileMap();
    return loader.LoadList("lists/test.lua", table);
  }
  std::vector<std::string> Queue() const {
    std::vector<std::string> names;
    for (const str& name : loader.GetQueue()) names.emplace_back(name.c_str());
    return names;
  }

  TAssetManager manager;
  TAssetLoader loader;
  std::vector<std::pair<str, TAssetManager::TLoader>> saved;
};

// The tree mask queues five files and the minus mask removes the two under textures/ui/.
// "abc/e.png" comes between the others because '.' sorts before 'b' and "ab" before "b".
TEST_F(AssetLoaderTest, AMaskQueuesATreeAndAMinusMaskTakesPartOfItOut) {
  ASSERT_TRUE(LoadList("list = { 'textures/*', '-textures/ui/*' }"));
  EXPECT_EQ(Queue(),
            (std::vector<std::string>{"textures/a.png", "textures/abc/e.png", "textures/b.png"}));
  loader.Start();
  EXPECT_EQ(gMade,
            (std::vector<std::string>{"textures/a.png", "textures/abc/e.png", "textures/b.png"}));
  EXPECT_EQ(loader.GetLoadedCount(), 3u);
  EXPECT_TRUE(loader.GetQueue().empty());
  EXPECT_NE(manager.GetAsset("textures/a.png"), nullptr) << "kept alive by the loader";
}

// Add and Exclude stay in the named folder, while AddTree and ExcludeTree go below it: Exclude on
// textures/ui/ takes c.png out but leaves deep/d.png.
TEST_F(AssetLoaderTest, TheListFunctionsChooseFolderOrTree) {
  const struct {
    const char* list;
    std::vector<std::string> queue;
  } kCases[] = {
      {"list = { function() Add('textures/') end }", {"textures/a.png", "textures/b.png"}},
      {"list = { function() Add('textures/ui/*') end }", {"textures/ui/c.png"}},
      {"list = { function() AddTree('textures/ui/*') ExcludeTree('textures/ui/deep/') end }",
       {"textures/ui/c.png"}},
      {"list = { { 'textures/ui/*' }, function() Exclude('textures/ui/') end }",
       {"textures/ui/deep/d.png"}},
      {"list = { 'sounds/click.ogg', 'notes' }", {"notes/readme.txt", "sounds/click.ogg"}},
      {"list = { AsAtlas({ name = 'ui', 'textures/ui/*' }) }",
       {"textures/ui/c.png", "textures/ui/deep/d.png"}},
  };
  for (const auto& c : kCases) {
    // A new loader for each case, as the queue of the previous one would still be there.
    TAssetLoader fresh;
    ASSERT_TRUE(kxtest::WriteFile(Asset("lists/test.lua"), c.list));
    BuildFileMap();
    EXPECT_TRUE(fresh.LoadList("lists/test.lua", "list")) << c.list;
    std::vector<std::string> queue;
    for (const str& name : fresh.GetQueue()) queue.emplace_back(name.c_str());
    EXPECT_EQ(queue, c.queue) << c.list;
  }
}

TEST_F(AssetLoaderTest, FlagsOfEveryPrefixAreAttachedMostSpecificFirst) {
  ASSERT_TRUE(
      LoadList("SetFlags('textures/', 'slow') SetFlags('textures/ui/', 'noalpha') "
               "SetFlags('textures/abc/', 'mipmap') SetFlags('textures/a.png', 'never') "
               "list = { 'textures/*' }"));
  // For "textures/abc/e.png" the walk takes mipmap from "textures/abc/", passes over
  // "textures/a.png" and ends with slow from "textures/". The option never is missing from a.png
  // because its prefix is the whole name.
  EXPECT_EQ(Queue(), (std::vector<std::string>{
                         "textures/a.png?slow",
                         "textures/abc/e.png?mipmap,slow",
                         "textures/b.png?slow",
                         "textures/ui/c.png?noalpha,slow",
                         "textures/ui/deep/d.png?noalpha,slow",
                     }));
  // Files that got options are still taken out by a later minus mask.
  ASSERT_TRUE(LoadList("list = { '-textures/ui/*' }"));
  // Five were queued; c.png and d.png are found by their bare names despite the options.
  EXPECT_EQ(Queue().size(), 3u);
  // Flags stay for later lists.
  ASSERT_TRUE(LoadList("list = { 'textures/ui/*' }"));
  // The flags live in the loader and not in the Lua state, which is new for each LoadList.
  EXPECT_EQ(Queue().size(), 5u);
}

TEST_F(AssetLoaderTest, AnAnimationFileBringsItsOwnImages) {
  ASSERT_TRUE(LoadList("list = { 'anims/*' }"));
  loader.Start();
  // hero.png and hero_01.png begin with "anims/hero" and are dropped; villain.png does not and is
  // loaded by itself.
  EXPECT_EQ(gMade, (std::vector<std::string>{"anims/hero.xml", "anims/villain.png"}));
}

TEST_F(AssetLoaderTest, NamesThatCannotBeLoadedAreTracedAndSkipped) {
  std::vector<std::string> lines;
  TSystem::TDebugOutHook hook([&lines](std::string_view line) { lines.emplace_back(line); });
  ASSERT_TRUE(LoadList("list = { 'notes/*', 'sounds/*' }"));
  loader.Start();
  EXPECT_EQ(lines, std::vector<std::string>{"TAssetLoader Failed to load notes/readme.txt"});
  EXPECT_EQ(gMade, std::vector<std::string>{"sounds/click.ogg"});
  // The name that failed left the queue with the rest, so it is not traced a second time.
  loader.Start();
  EXPECT_EQ(lines.size(), 1u) << "an empty queue does nothing";
}

TEST_F(AssetLoaderTest, ListsThatFailMakeTheLoadFail) {
  std::vector<std::string> lines;
  TSystem::TDebugOutHook hook([&lines](std::string_view line) { lines.emplace_back(line); });

  // With no table name, running the script without an error is enough.
  EXPECT_TRUE(LoadList("SetFlags('x', 'y')", ""));
  // A missing global reads as nil and fails the same table check as the number in the next case;
  // neither is traced.
  EXPECT_FALSE(LoadList("other = {}", "list")) << "no table of that name";
  EXPECT_FALSE(LoadList("list = 5", "list"));
  EXPECT_FALSE(loader.LoadList("lists/missing.lua", "list"));
  EXPECT_TRUE(lines.empty());

  EXPECT_FALSE(LoadList("list = = {}"));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "Lua error: lists/test.lua:1: unexpected symbol near '='");

  // An error inside the list stops it after what came before, and the load fails.
  lines.clear();
  EXPECT_FALSE(
      LoadList("list = { 'sounds/*', function() error('broken list', 0) end, 'notes/*' }"));
  EXPECT_EQ(lines, std::vector<std::string>{"Lua error: broken list"});
  // The lists that failed before this one queued nothing, so only the mask ahead of the error
  // shows.
  EXPECT_EQ(Queue(), std::vector<std::string>{"sounds/click.ogg"});
}

TEST_F(AssetLoaderTest, ListsCanStartTheLoaderThemselves) {
  // Start runs in the middle of the list: it loads the sound queued so far, and the villain mask
  // after it fills the queue again.
  ASSERT_TRUE(LoadList("list = { 'sounds/*', function() Start() end, 'anims/villain*' }"));
  EXPECT_EQ(gMade, std::vector<std::string>{"sounds/click.ogg"});
  EXPECT_EQ(Queue(), std::vector<std::string>{"anims/villain.png"});
}

}  // namespace
}  // namespace FW51
