/*
 * Exercises the locked-levels screen through real windows and its Lua globals. The fixture
 * supplies the strings and one unlock rule; a test then writes its pack files, opens the screen
 * and compares labels, button flags and Lua answers. Files must be written before the screen
 * opens, because the pack list is built during opening. The scripted texts start as "old", so a
 * row that was emptied can be told from one that was never touched.
 */
#include "game/screens/locked_levels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/session/unlock_manager.h"
#include "game/testing/screens_test_support.h"
#include "windows/button.h"
#include "windows/text.h"

namespace {

using screens_test::ProgressScreensTest;

// Five rows of button and texts.
constexpr const char kLockedFile[] = R"(
local children = { name = 'locked', w = 800, h = 600 }
for k = 1, 5 do
  children[#children + 1] = Window{ name = 'row_' .. k, y = 100 * k, w = 800, h = 90,
    Button{ name = 'gamebutton_' .. k, w = 10, h = 10 },
    Text{ name = 'leveltext_' .. k, x = 20, w = 200, h = 20, label = 'old' },
    Text{ name = 'descriptiontext_' .. k, x = 240, w = 300, h = 20, label = 'old' },
    Text{ name = 'statustext_' .. k, x = 560, w = 100, h = 20, label = 'old' },
  }
end
MakeDialog{ LockedLevels(children) })";

constexpr const char kLevel[] = "<dataroot><career><goal>100</goal></career></dataroot>";

class LockedLevelsTest : public ProgressScreensTest {
 protected:
  void SetUp() override {
    ProgressScreensTest::SetUp();
    // There is no "bonus_unlock" here, so the locked pack's row falls back to its description.
    Strings({{"levellocked", "Locked"},
             {"levelready", "Ready"},
             {"levelbest", "Best %1%"},
             {"bonus_name", "Bonus Night"},
             {"bonus_description", "Late guests"},
             {"extra_name", "Extra"},
             {"extra_description", "More of it"}});
    // "bonus" waits for ten more playable levels; a pack no entry names is unlocked.
    Write("config/unlocks.xml",
          "<unlocks><unlock name=\"bonus\" type=\"level\" level=\"10\"/></unlocks>");
  }
  TLockedLevels* OpenScreen() {
    Open("windows/locked.lua", kLockedFile);
    return FW51::window_cast<TLockedLevels>(Find("locked"));
  }
  std::string Label(const std::string& name) {
    auto* text = FW51::window_cast<FW51::TText>(Find(name.c_str()));
    return text ? text->GetLabel().c_str() : "<none>";
  }
  // The window is used without a null check, so the name must be one the script created.
  bool Shown(const std::string& name) {
    return Find(name.c_str())->HasFlags(FW51::TWindow::kFlagVisible | FW51::TWindow::kFlagEnabled);
  }
};

TEST_F(LockedLevelsTest, APackPresentTwiceIsListedOnceAndOtherFilesAreSkipped) {
  Write("config/levels/bonus.xml", kLevel);
  // Both spellings lead to "assets/config/levels/bonus.xml" and so to one pack. Of the rest, the
  // readme has no matching extension, "levels_old.xml" fails the folder check and "inner.xml" lies
  // one folder deeper.
  Write("config/levels/bonus.xml_loc", kLevel);
  Write("config/levels/readme.txt", "not a level");
  Write("config/levels_old.xml", kLevel);
  Write("config/levels/more/inner.xml", kLevel);
  TLockedLevels* screen = OpenScreen();
  ASSERT_NE(screen, nullptr);
  ASSERT_EQ(screen->GetPacks().size(), 1u);
  EXPECT_EQ(std::string(screen->GetPacks()[0].name.c_str()), "bonus");
  EXPECT_EQ(Call("GetFullLevelName", {0.0}), "assets/config/levels/bonus.xml");
  EXPECT_EQ(Call("IsButtonLocked", {0.0}), "true");
  EXPECT_EQ(Call("GetDescription", {0.0}), "Late guests");

  EXPECT_TRUE(Shown("gamebutton_1"));
  EXPECT_EQ(Label("leveltext_1"), "Bonus Night");
  EXPECT_EQ(Label("descriptiontext_1"), "Late guests");
  EXPECT_EQ(Label("statustext_1"), "Locked");
  for (int k = 2; k <= 5; ++k) {
    const std::string row = std::to_string(k);
    EXPECT_FALSE(Shown("gamebutton_" + row)) << k;
    EXPECT_EQ(Label("leveltext_" + row), "") << k;
    EXPECT_EQ(Label("statustext_" + row), "") << k;
  }
}

TEST_F(LockedLevelsTest, AnUnlockedPackIsReadyAndShowsItsBestScoreOnceItHasOne) {
  Write("config/levels/extra.xml", kLevel);
  ASSERT_NE(OpenScreen(), nullptr);
  EXPECT_EQ(Label("statustext_1"), "Ready");
  EXPECT_EQ(Call("IsButtonLocked", {0.0}), "false");
  // The score is kept under the pack's full file path, the same string the screen looks it up by.
  // The screen is opened again because the status text is written only when the rows are filled.
  Session().SaveLevelFileScore("assets/config/levels/extra.xml", 1234);
  ASSERT_NE(OpenScreen(), nullptr);
  EXPECT_EQ(Label("statustext_1"), "Best 1234");
}

// The packs run from "pack_a" at index 0 to "pack_g" at index 6. Indexes 5 and 6 have no row but
// still answer through Lua, and no unlock entry names them, so they are ready.
TEST_F(LockedLevelsTest, SevenPacksFillFiveRowsAndTheGlobalsAnswerForAll) {
  for (char c = 'a'; c <= 'g'; ++c) Write(std::string("config/levels/pack_") + c + ".xml", kLevel);
  TLockedLevels* screen = OpenScreen();
  ASSERT_NE(screen, nullptr);
  ASSERT_EQ(screen->GetPacks().size(), 7u);
  for (int k = 1; k <= 5; ++k) {
    EXPECT_TRUE(Shown("gamebutton_" + std::to_string(k))) << k;
    EXPECT_EQ(Label("leveltext_" + std::to_string(k)), "#####") << "no name in the table";
  }
  EXPECT_EQ(Call("GetFullLevelName", {6.0}), "assets/config/levels/pack_g.xml");
  EXPECT_EQ(Call("IsButtonLocked", {5.0}), "false");
}

TEST_F(LockedLevelsTest, IndexesOutsideThePacksAndAGoneScreenAnswerDefaults) {
  Write("config/levels/bonus.xml", kLevel);
  TLockedLevels* screen = OpenScreen();
  ASSERT_NE(screen, nullptr);
  // With one pack only index 0 is valid: -1 lies just below the range, 1 just past its end and 99
  // far outside.
  for (double index : {-1.0, 1.0, 99.0}) {
    EXPECT_EQ(Call("GetFullLevelName", {index}), "") << index;
    EXPECT_EQ(Call("IsButtonLocked", {index}), "false") << index;
    EXPECT_EQ(Call("GetDescription", {index}), "") << index;
  }
  screen->GetParent()->RemoveChild(screen);
  windows->SafeDestroyWindow(screen);
  windows->Update();
  // Earlier output is dropped so that the trace checked below can only come from the calls that
  // follow.
  lines.clear();
  // Index 0 named a pack while the screen lived, so these defaults come from the ended owner and
  // not from the range check.
  EXPECT_EQ(Call("GetFullLevelName", {0.0}), "");
  EXPECT_EQ(Call("IsButtonLocked", {0.0}), "false");
  EXPECT_EQ(Call("GetDescription", {0.0}), "");
  EXPECT_TRUE(Traced("GetFullLevelName: called after its owner was destroyed"));
}

// An empty list must still overwrite the "old" labels, which shows that FillRows visits rows
// without a pack.
TEST_F(LockedLevelsTest, WithoutPacksEveryRowIsHiddenAndEmptied) {
  ASSERT_NE(OpenScreen(), nullptr);
  for (int k = 1; k <= 5; ++k) {
    EXPECT_FALSE(Shown("gamebutton_" + std::to_string(k))) << k;
    EXPECT_EQ(Label("descriptiontext_" + std::to_string(k)), "") << k;
  }
}

}  // namespace
