/*
 * Drives the game loader the way the screens do: a Lua script run in a new modal window makes it,
 * and the fixture's clock is stepped until its task is due. A Lua function put in place of DoModal
 * records the launches, so they can be counted without a game screen. The cases follow the entries
 * from the three lists into the asset map, the launch that closes the windows, and the ways a
 * loader can end before it. The asset map and the launched flag outlive a loader, so the fixture
 * resets both before and after a case.
 */
#include "game/screens/game_loader.h"

#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "game/testing/screens_test_support.h"
#include "render/texture.h"
#include "windows/modal_window.h"

namespace {

using screens_test::ProgressScreensTest;

constexpr const char kLoadingScript[] = "scripts/gameloading.lua";
constexpr const char kLoadingFile[] = "MakeDialog{ GameLoader{ name = 'loader' } }";
// The launch is recorded instead of opening the game screen.
constexpr const char kRecordLaunch[] = R"(
launches = {}
function DoModal(file) launches[#launches + 1] = file end
)";

// Copies the names into standard strings, so that a list can be compared with a literal vector and
// a mismatch prints readably.
std::vector<std::string> Names(const std::list<FW51::str>& names) {
  std::vector<std::string> out;
  for (const FW51::str& name : names) out.emplace_back(name.c_str());
  return out;
}

class GameLoaderTest : public ProgressScreensTest {
 protected:
  void SetUp() override {
    ProgressScreensTest::SetUp();
    TGameLoader::ReleaseAssets();
    TGameLoader::ResetLaunchedForTests();
    Session().SetCurrentRestaurant("diner");
    Write(kLoadingScript, kLoadingFile);
    // Has to be in place before a loader can run its task, since the launch calls whatever the
    // global DoModal is at that moment.
    Eval(kRecordLaunch);
  }
  void TearDown() override {
    TGameLoader::ReleaseAssets();
    TGameLoader::ResetLaunchedForTests();
    ProgressScreensTest::TearDown();
  }

  // Opens the loading screen as the screens do: a new modal window named after the script.
  FW51::TModalWindow* OpenLoadingScreen() {
    // The window is pushed before its script runs. The loader puts its task on the window that is
    // on top while it is constructed, so the other order would tie the task to the dialog below.
    auto* loading = new FW51::TModalWindow();
    loading->SetName(kLoadingScript);
    windows->PushModal(loading);
    loading->SetSize(1024, 768);
    windows->RunScriptInWindow(loading, kLoadingScript);
    return loading;
  }

  // Files of the restaurant and of the shared folders, each an empty file of that name.
  void WriteFiles(const std::vector<std::string>& files) {
    for (const std::string& file : files) Write(file, "");
    // The file map is built anew after the last write, so that the loader's listing sees these
    // files and none from an earlier map.
    FW51::ClearFileMap();
    FW51::BuildFileMap();
  }

  int Launches() { return std::stoi(Eval("return #launches")); }
  // Entries left in the three lists.
  static size_t Left(const TGameLoader& loader) {
    return loader.GetSoundNames().size() + loader.GetTextureNames().size() +
           loader.GetAnimationNames().size();
  }
};

TEST_F(GameLoaderTest, TheListsHoldTheRestaurantsFilesInTheirOrder) {
  WriteFiles({"audio/music/music_h.ogg", "audio/music/music_j.ogg", "audio/music/zz.ogg",
              "audio/music/old/music_k.ogg", "restaurants/diner/upgrades/a.png",
              "restaurants/diner/upgrades/b.jpg", "restaurants/diner/upgrades/c.txt",
              "restaurants/diner/upgrades/d.png.bak", "restaurants/diner/upgrades/sub/e.png",
              "furniture/barstools/stool.png", "restaurants/diner/furniture/table.png",
              "restaurants/diner/furniture/sub/lamp.png", "restaurants/diner/props/cup.png",
              "restaurants/diner/chairs/red.png", "restaurants/diner/chairs/sub/blue.png",
              "restaurants/diner/food/pie.png", "restaurants/diner/food/soup/bowl.png",
              "restaurants/toshiros/food/sushi.png"});
  OpenLoadingScreen();
  auto* loader = Find<TGameLoader>("loader");
  ASSERT_NE(loader, nullptr);
  EXPECT_EQ(loader->GetLoadState(), TGameLoader::kLoadingSounds);
  EXPECT_EQ(Names(loader->GetSoundNames()),
            (std::vector<std::string>{"audio/music/music_j.ogg", "audio/music/zz.ogg"}));
  EXPECT_EQ(Names(loader->GetTextureNames()),
            (std::vector<std::string>{
                "restaurants/diner/background", "restaurants/tableshadow", "backgrounds/levelintro",
                "buttons/med_chalkbutton", "buttons/med_chalkbuttonovr", "people/chef/stove",
                "buttons/upgrade_a", "buttons/upgrade_b", "buttons/smallpill_yellow",
                "buttons/smallpill_blue", "restaurants/diner/upgrades/a.png",
                "restaurants/diner/upgrades/b.jpg", "restaurants/diner/upgrades/d.png.bak",
                "furniture/barstools/stool", "restaurants/diner/furniture/table",
                "restaurants/diner/props/cup", "restaurants/diner/chairs/red",
                "restaurants/diner/food/pie", "restaurants/diner/food/soup/bowl"}));
  EXPECT_EQ(
      Names(loader->GetAnimationNames()),
      (std::vector<std::string>{
          "restaurants/diner/tables/2top.xml", "restaurants/diner/tables/4top.xml",
          "restaurants/diner/tables/6top.xml", "people/chef/chef.xml", "people/mime/mime.xml"}));
}

TEST_F(GameLoaderTest, TwentyEntriesTakeFourRunsAndTheFifthLaunchesAfterClosingEveryScreen) {
  // 5 sounds, the 10 fixed textures and the 5 animations.
  WriteFiles({"audio/music/a.ogg", "audio/music/b.ogg", "audio/music/c.ogg", "audio/music/d.ogg",
              "audio/music/e.ogg"});
  FW51::TModalWindow* loading = OpenLoadingScreen();
  auto* loader = Find<TGameLoader>("loader");
  ASSERT_NE(loader, nullptr);
  ASSERT_EQ(Left(*loader), 20u);
  ASSERT_NE(loader->GetTask(), nullptr);
  EXPECT_TRUE(loading->GetTaskList()->Contains(loader->GetTask()));

  windows->Update();
  Step(15);
  EXPECT_EQ(Left(*loader), 20u) << "due 16 ms after it was made";
  // The clock stands 1 ms before a run at the top of each pass: Step(1) makes the run due and
  // Step(15) leads up to the next. The entries left go 15, 10, 5, 0.
  for (int run = 1; run <= 4; ++run) {
    Step(1);
    EXPECT_EQ(Left(*loader), static_cast<size_t>(20 - 5 * run)) << run;
    EXPECT_TRUE(windows->IsDirty());
    EXPECT_EQ(Launches(), 0);
    Step(15);
  }
  // The lists are empty by now, but the state moves on only when a further step finds the last
  // list empty. That is why the launch needs a fifth run.
  EXPECT_EQ(loader->GetLoadState(), TGameLoader::kLoadingAnimations);
  // This run closes the loading screen and the loader with it, so neither pointer is used from
  // here on.
  Step(1);
  ASSERT_EQ(Launches(), 1);
  EXPECT_EQ(Eval("return launches[1]"), "scripts/game.lua");
  EXPECT_TRUE(TGameLoader::HasLaunched());
  // The loading screen and the dialog below it are closed; the root screen stays.
  ASSERT_NE(windows->GetTopModal(), nullptr);
  // The launch closes only windows that have a parent, which is what spares the root screen.
  EXPECT_EQ(windows->GetTopModal(), root);
  for (int i = 0; i < 5; ++i) Step(16);
  EXPECT_EQ(Launches(), 1) << "the task ended with the launch";
}

// 5 sounds, 13 textures and 5 animations make 23. Four runs take 20 of them; the fifth takes the
// last 3, finds nothing for its fourth entry and launches in that same run instead of waiting
// another 16 ms.
TEST_F(GameLoaderTest, TwentyThreeEntriesLaunchInTheFifthRunAfterThree) {
  WriteFiles({"audio/music/a.ogg", "audio/music/b.ogg", "audio/music/c.ogg", "audio/music/d.ogg",
              "audio/music/e.ogg", "restaurants/diner/props/a.png", "restaurants/diner/props/b.png",
              "restaurants/diner/props/c.png"});
  OpenLoadingScreen();
  auto* loader = Find<TGameLoader>("loader");
  ASSERT_NE(loader, nullptr);
  ASSERT_EQ(Left(*loader), 23u);
  for (int run = 1; run <= 4; ++run) Step(16);
  EXPECT_EQ(Left(*loader), 3u);
  EXPECT_EQ(Launches(), 0);
  Step(16);
  EXPECT_EQ(Launches(), 1) << "the loader went with its screen";
}

TEST_F(GameLoaderTest, TheAssetsStayInTheMapUntilReleased) {
  WritePng("restaurants/diner/background", 8, 8, {10, 20, 30, 255});
  WritePng("restaurants/tableshadow", 8, 8, {10, 20, 30, 255});
  OpenLoadingScreen();
  auto* loader = Find<TGameLoader>("loader");
  ASSERT_NE(loader, nullptr);
  // With no music files the lists hold 10 textures and 5 animations: three runs of five, then the
  // launch.
  for (int run = 0; run < 4; ++run) Step(16);
  ASSERT_EQ(Launches(), 1);
  // The map belongs to the process and not to the loader, so it can still be read after the launch
  // has closed the loader's window.
  FW51::TAssetMap& assets = TGameLoader::GetLevelAssets();
  EXPECT_EQ(assets.GetCount(), 2u) << "names without a file are dropped";
  const std::shared_ptr<FW51::TAsset> background = assets.Find("restaurants/diner/background");
  ASSERT_NE(background, nullptr);
  EXPECT_EQ(FW51::TTexture::Get("restaurants/diner/background"), background)
      << "a later lookup finds the same texture";
  TGameLoader::ReleaseAssets();
  EXPECT_EQ(assets.GetCount(), 0u);
  // Releasing an already empty map is allowed and changes nothing.
  TGameLoader::ReleaseAssets();
  EXPECT_EQ(assets.GetCount(), 0u);
}

TEST_F(GameLoaderTest, ALaterLoaderOfTheRunLaunchesAtItsFirstRunAndLoadsNothing) {
  WritePng("restaurants/diner/background", 8, 8, {10, 20, 30, 255});
  OpenLoadingScreen();
  for (int run = 0; run < 4; ++run) Step(16);
  ASSERT_EQ(Launches(), 1);
  // Empties the map, so that the count of 0 at the end shows that the second loader added nothing.
  TGameLoader::ReleaseAssets();

  Session().SetCurrentLevel(1);
  OpenLoadingScreen();
  auto* second = Find<TGameLoader>("loader");
  ASSERT_NE(second, nullptr);
  // The launched flag is looked at when the task runs, not when the loader is made, so the 15
  // names are listed and then left alone.
  EXPECT_EQ(Left(*second), 15u) << "its lists are built all the same";
  Step(15);
  EXPECT_EQ(Launches(), 1);
  Step(1);
  EXPECT_EQ(Launches(), 2) << "16 ms after it was made";
  EXPECT_EQ(TGameLoader::GetLevelAssets().GetCount(), 0u);
}

TEST_F(GameLoaderTest, ALoadingScreenClosedEarlyTakesTheTaskAlong) {
  FW51::TModalWindow* loading = OpenLoadingScreen();
  Step(16);
  // One run has taken 5 of the 15 entries, so the screen is closed in the middle of loading.
  ASSERT_EQ(Left(*Find<TGameLoader>("loader")), 10u);
  windows->DoPopModal(loading->GetIdString());
  windows->Update();
  // 160 ms is far more than the three runs that were still needed, so a task that had survived
  // would have launched by now.
  for (int i = 0; i < 10; ++i) Step(16);
  EXPECT_EQ(Launches(), 0);
  EXPECT_FALSE(TGameLoader::HasLaunched());
  EXPECT_EQ(windows->GetTopModal(), dialog);
}

TEST_F(GameLoaderTest, ALoaderTakenOutOfItsScreenEndsItsTask) {
  FW51::TModalWindow* loading = OpenLoadingScreen();
  FW51::TTaskList* tasks = loading->GetTaskList();
  // Counted while the loader's task is on the list, so the expected drop is exactly that one task.
  const size_t before = tasks->GetTaskCount();
  auto* loader = Find<TGameLoader>("loader");
  ASSERT_NE(loader, nullptr);
  Step(16);
  // Only the loader goes; its window and the window's task list stay. The task holds a plain
  // pointer to the loader, so it has to leave the list when the loader is destroyed.
  loader->GetParent()->RemoveChild(loader);
  windows->SafeDestroyWindow(loader);
  windows->Update();
  EXPECT_EQ(tasks->GetTaskCount(), before - 1);
  for (int i = 0; i < 10; ++i) Step(16);
  EXPECT_EQ(Launches(), 0);
  EXPECT_EQ(windows->GetTopModal(), loading) << "nothing closes the screen any more";
}

TEST_F(GameLoaderTest, WithoutAModalWindowTheLoaderTracesAndNeverLaunches) {
  {
    // Made directly, with the fixture's dialog as the top modal window. The inner scope destroys
    // it before that dialog is popped.
    TGameLoader loader;
    EXPECT_NE(loader.GetTask(), nullptr) << "the dialog's list runs it";
  }
  // Every screen closed: no modal window is left.
  windows->PopModal();
  windows->PopModal();
  ASSERT_EQ(windows->GetTopModal(), nullptr);
  // Drops earlier trace lines, so that the one looked for can only come from the orphan.
  lines.clear();
  TGameLoader orphan;
  EXPECT_EQ(orphan.GetTask(), nullptr);
  EXPECT_TRUE(Traced("TGameLoader: no modal window for its task"));
  // The names are listed even without a task; nothing will ever step through them.
  EXPECT_EQ(Left(orphan), 15u);
}

}  // namespace
