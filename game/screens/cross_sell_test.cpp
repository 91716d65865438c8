/*
 * Drives the sliding more-games tab of the menu through its Lua globals and through direct
 * presses, and checks its place, state, press count and row order. CrossSellTest opens a menu
 * written as a Lua string and moves the tab by hand in 30 ms steps, so a slide takes a known
 * number of steps. CrossSellRowsTest adds a games list and pictures on disk, which have to be
 * there before the tab opens. The row rotation outlives a tab, so SetUp resets it; otherwise the
 * expected row order would depend on the tests that ran before.
 */
#include "game/screens/cross_sell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game/testing/screens_test_support.h"
#include "services/promotional_network.h"
#include "sound/sound_manager.h"
#include "sound/sound_test_fixtures.h"
#include "sprites/text_graphic.h"
#include "sprites/text_test_support.h"
#include "windows/image.h"
#include "windows/text.h"

namespace {

using screens_test::ScreensTest;

// The menu: five button groups and the tab with its four rows.
constexpr const char kMenuFile[] = R"(
MakeDialog{
  Window{ name = 'menu', w = 1024, h = 768,
    Window{ name = 'button_group_1', w = 10, h = 10 },
    Window{ name = 'button_group_2', w = 10, h = 10 },
    Window{ name = 'button_group_3', w = 10, h = 10 },
    Window{ name = 'button_group_4', w = 10, h = 10 },
    Window{ name = 'button_group_5', w = 10, h = 10 },
    CrossSell{ name = 'xsell', w = 1024, h = 330,
      Window{ name = 'row_0', x = 10, y = 75, w = 900, h = 60 },
      Window{ name = 'row_1', x = 10, y = 139, w = 900, h = 60 },
      Window{ name = 'row_2', x = 10, y = 203, w = 900, h = 60 },
      Window{ name = 'row_3', x = 10, y = 267, w = 900, h = 60 },
    },
  },
})";

class CrossSellTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    TCrossSell::ResetRowRotation();
  }

  // Each call opens a further menu and returns its tab. An earlier menu stays until a test takes
  // it down.
  TCrossSell* OpenMenu() {
    Open("windows/menu.lua", kMenuFile);
    return Find<TCrossSell>("xsell");
  }
  int Y(TCrossSell* tab) const { return tab->GetRect().top; }
  // One 30 ms step of the tab.
  void Tick() { Step(TCrossSell::kStepMs); }
  // The groups that are shown and enabled.
  int GroupsShown() {
    int shown = 0;
    for (int i = 1; i <= 5; ++i) {
      FW51::TWindow* group = Find(("button_group_" + std::to_string(i)).c_str());
      // A group that is not found counts as not shown, so a layout without groups gives 0 rather
      // than a crash.
      if (group && group->HasFlags(FW51::TWindow::kFlagVisible | FW51::TWindow::kFlagEnabled)) {
        ++shown;
      }
    }
    return shown;
  }
  // The presses counted: the counter's reports, each checked against the stored count.
  int Presses() const {
    int reports = 0;
    for (const std::string& state : *states) {
      // The prefix has to stand at position 0, so other states are passed over. The nth report
      // must carry the number n: two counted presses give "XSellPressedCount=1" and then
      // "XSellPressedCount=2", and a repeated or skipped number fails here even when the total is
      // right.
      if (state.rfind("XSellPressedCount=", 0) != 0) continue;
      ++reports;
      EXPECT_EQ(state, "XSellPressedCount=" + std::to_string(reports));
    }
    return reports;
  }
  std::string Ask(const char* function) { return Call(function); }
};

TEST_F(CrossSellTest, TheTabStartsClosedAtItsPlaceWithItsStepsRunning) {
  TCrossSell* tab = OpenMenu();
  ASSERT_NE(tab, nullptr);
  EXPECT_STREQ(tab->ClassName(), "TCrossSell");
  EXPECT_EQ(tab->GetRect().left, 0);
  // The layout gives this tab no place of its own, so 249 and -3 are the bare ends of the slide. A
  // layout's y is added to both.
  EXPECT_EQ(Y(tab), 249);
  EXPECT_EQ(tab->GetMaximizedY(), -3);
  EXPECT_EQ(tab->GetState(), TCrossSell::kClosed);
  EXPECT_EQ(Ask("IsMaximized"), "false");
  EXPECT_EQ(Ask("IsCrossSellActive"), "false");
  EXPECT_EQ(GroupsShown(), 5);
}

TEST_F(CrossSellTest, APressWhileClosedCountsOnceAndSlidesUpOverFifteenSteps) {
  TCrossSell* tab = OpenMenu();
  ASSERT_NE(tab, nullptr);
  Call("PressedCrossSellTab");
  EXPECT_EQ(Presses(), 1);
  EXPECT_EQ(tab->GetState(), TCrossSell::kMaximizing);
  // Active covers the slide as well and holds from the press on, while IsMaximized waits for the
  // arrival.
  EXPECT_EQ(Ask("IsCrossSellActive"), "true");
  EXPECT_EQ(Ask("IsMaximized"), "false");

  Tick();
  // The way from 249 to -3 is 252 units, or 16.8 for each of 15 even steps. The first step leads
  // to 232.2, which fits the whole number 232 here.
  EXPECT_EQ(Y(tab), 232);
  // A press during the slide does nothing.
  Call("PressedCrossSellTab");
  // Both ways in, the Lua global and the press on the menu, are ignored during a slide, so neither
  // the count nor the direction changes.
  tab->OnMenuPress(FW51::TPoint(5, 5));
  EXPECT_EQ(Presses(), 1);
  EXPECT_EQ(tab->GetState(), TCrossSell::kMaximizing);

  std::vector<int> ys;
  // Step 1 was taken above. The groups are checked before each step, so they must still be there
  // just before step 15 and be gone only after it.
  for (int step = 2; step <= 15; ++step) {
    EXPECT_EQ(GroupsShown(), 5) << "step " << step;
    Tick();
    ys.push_back(Y(tab));
  }
  // Read backwards, the tops must not fall, which means that no step moved the tab down.
  EXPECT_TRUE(std::is_sorted(ys.rbegin(), ys.rend())) << "always upwards";
  EXPECT_EQ(Y(tab), -3);
  EXPECT_EQ(tab->GetState(), TCrossSell::kMaximized);
  EXPECT_EQ(GroupsShown(), 0);
  EXPECT_EQ(Ask("IsMaximized"), "true");
  EXPECT_EQ(Ask("IsCrossSellActive"), "true");

  // Resting maximised, the tab stays where it is.
  for (int i = 0; i < 40; ++i) Tick();
  EXPECT_EQ(Y(tab), -3);
  EXPECT_EQ(Presses(), 1);
}

TEST_F(CrossSellTest, APressWhileMaximisedShowsTheGroupsAtOnceAndTurnsTheRowsOnArrival) {
  TCrossSell* tab = OpenMenu();
  ASSERT_NE(tab, nullptr);
  Call("PressedCrossSellTab");
  for (int i = 0; i < 15; ++i) Tick();
  ASSERT_EQ(Ask("IsMaximized"), "true");

  Call("PressedCrossSellTab");
  EXPECT_EQ(Presses(), 1) << "closing is not counted";
  // Closing is not the mirror of opening: the groups are back with the press itself, before the
  // tab has moved.
  EXPECT_EQ(GroupsShown(), 5);
  EXPECT_EQ(tab->GetState(), TCrossSell::kClosing);
  EXPECT_EQ(Ask("IsCrossSellActive"), "true");
  Tick();
  // One even step of 16.8 down from -3 gives 13.8, which fits 13 with the fraction dropped.
  EXPECT_EQ(Y(tab), 13);
  for (int i = 0; i < 14; ++i) Tick();
  EXPECT_EQ(Y(tab), 249);
  EXPECT_EQ(tab->GetState(), TCrossSell::kClosed);
  EXPECT_EQ(TCrossSell::GetRowRotation(), 3);
  // The four places are 75 + 64 * slot. With a rotation of 3, row i stands in slot (i + 3) % 4:
  // row_0 goes to slot 3 at 267, and row_1 to slot 0 at 75. Only the top changes; the left edge
  // stays at 10.
  const int expected[] = {267, 75, 139, 203};
  for (int i = 0; i < 4; ++i) {
    FW51::TWindow* row = Find(("row_" + std::to_string(i)).c_str());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetRect().top, expected[i]) << "row_" << i;
    EXPECT_EQ(row->GetRect().left, 10);
  }
}

TEST_F(CrossSellTest, TheRowOrderCarriesOnAcrossTabsOfTheRun) {
  for (int round = 0; round < 5; ++round) {
    TCrossSell* tab = OpenMenu();
    ASSERT_NE(tab, nullptr);
    Call("PressedCrossSellTab");
    for (int i = 0; i < 15; ++i) Tick();
    Call("PressedCrossSellTab");
    for (int i = 0; i < 15; ++i) Tick();
    // Each closing takes one off the rotation and wraps below 0, so the rounds give 3, 2, 1, 0 and
    // 3 again. Five rounds are needed to see the wrap.
    EXPECT_EQ(TCrossSell::GetRowRotation(), (3 - round % 4 + 4) % 4) << "round " << round;
    FW51::TWindow* menu = Find("menu");
    // The menu is taken out of its parent and destroyed before the next round, so the rotation can
    // only carry over through the class and not through a living tab.
    menu->GetParent()->RemoveChild(menu);
    windows->SafeDestroyWindow(menu);
    windows->Update();
  }
}

TEST_F(CrossSellTest, AMenuPressClosesTheMaximisedTabWithTheClickSound) {
  // The sound file is written first and the file map rebuilt after it, so that the map has the new
  // file.
  FW51::soundtest::MakeOgg("audio/sfx/sfx_food_ready_1_snd.ogg", 0.2);
  FW51::ClearFileMap();
  FW51::BuildFileMap();
  // The sound thread reads the clocks: the tab is stepped by hand, on no held time.
  now.reset();
  auto sound = std::make_unique<FW51::TSoundManager>();
  TCrossSell* tab = OpenMenu();
  ASSERT_NE(tab, nullptr);

  // A press on the closed tab must do nothing. It also sets the baseline of 0 sounds for the count
  // of 1 below.
  tab->OnMenuPress(FW51::TPoint(100, 100));
  EXPECT_EQ(tab->GetState(), TCrossSell::kClosed) << "closed: nothing here";
  EXPECT_EQ(sound->GetInstanceCount(), 0u);

  Call("PressedCrossSellTab");
  // Animate is called directly because Tick works with the held time that was given up above.
  for (int i = 0; i < 15; ++i) tab->Animate();
  ASSERT_EQ(tab->GetState(), TCrossSell::kMaximized);
  tab->OnMenuPress(FW51::TPoint(100, 100));
  EXPECT_EQ(tab->GetState(), TCrossSell::kClosing);
  EXPECT_EQ(GroupsShown(), 5);
  EXPECT_EQ(sound->GetInstanceCount(), 1u);
  EXPECT_EQ(Presses(), 1);
  // The windows go first, so their teardown still runs with a living sound manager.
  windows.reset();
  sound.reset();
}

// This test makes neither a sound file nor a sound manager, and the press must close the tab all
// the same.
TEST_F(CrossSellTest, AMissingClickSoundPlaysNothing) {
  TCrossSell* tab = OpenMenu();
  ASSERT_NE(tab, nullptr);
  Call("PressedCrossSellTab");
  for (int i = 0; i < 15; ++i) Tick();
  tab->OnMenuPress(FW51::TPoint(1, 1));
  EXPECT_EQ(tab->GetState(), TCrossSell::kClosing);
}

TEST_F(CrossSellTest, LeftAloneTheClosedTabOnlyBobs) {
  TCrossSell* tab = OpenMenu();
  ASSERT_NE(tab, nullptr);
  std::vector<int> ys;
  // 250 steps of 30 ms are 7.5 seconds of the tab's time. The state is checked at each step, as a
  // bob must not pass for a slide.
  for (int i = 0; i < 250; ++i) {
    Tick();
    ys.push_back(Y(tab));
    ASSERT_EQ(tab->GetState(), TCrossSell::kClosed);
  }
  // The bob reaches 4 units to each side of the resting place: 249 - 4 and 249 + 4.
  EXPECT_EQ(*std::min_element(ys.begin(), ys.end()), 245);
  EXPECT_EQ(*std::max_element(ys.begin(), ys.end()), 253);
  // It rests at its place for most of each 4-unit period and bobs near its end.
  EXPECT_TRUE(std::all_of(ys.begin(), ys.begin() + 100, [](int y) { return y == 249; }));
  const auto bobbing = std::count_if(ys.begin(), ys.end(), [](int y) { return y != 249; });
  // The bounds are loose on purpose: they hold the bob to a small share of the 250 steps without
  // fixing its exact length.
  EXPECT_GT(bobbing, 20);
  EXPECT_LT(bobbing, 40);
  EXPECT_EQ(Presses(), 0);
}

TEST_F(CrossSellTest, TheGlobalsFollowTheNewestTabAndTraceOnceItIsGone) {
  TCrossSell* first = OpenMenu();
  ASSERT_NE(first, nullptr);
  FW51::TWindow* firstMenu = Find("menu");
  // The first menu gets another name so that Find("menu") below can only mean the second one. The
  // first stays open for the whole test.
  firstMenu->SetName("old menu");
  TCrossSell* second = OpenMenu();
  ASSERT_NE(second, nullptr);
  ASSERT_NE(first, second);
  Call("PressedCrossSellTab");
  EXPECT_EQ(second->GetState(), TCrossSell::kMaximizing);
  EXPECT_EQ(first->GetState(), TCrossSell::kClosed);

  FW51::TWindow* secondMenu = Find("menu");
  secondMenu->GetParent()->RemoveChild(secondMenu);
  windows->SafeDestroyWindow(secondMenu);
  windows->Update();
  lines.clear();
  // The globals do not fall back to the older tab, although it is still alive: a question gives
  // nil, and a press leaves that tab closed and is traced.
  EXPECT_EQ(Ask("IsMaximized"), "nil");
  Call("PressedCrossSellTab");
  EXPECT_EQ(first->GetState(), TCrossSell::kClosed);
  EXPECT_TRUE(Traced("PressedCrossSellTab: called after its owner was destroyed"));
}

// The menu's tab at its place in the layout, its rows with their parts.
constexpr const char kPlacedTabFile[] = R"(
local rows = {}
for i = 0, 3 do
  rows[#rows + 1] = Window{ name = 'row_' .. i, x = 10, y = 75 + i * 64, w = 480, h = 60,
    Bitmap{ name = 'icon', x = 16, y = 3, scale = 0.5 },
    Text{ name = 'headline', x = 84, y = 2, w = 380, h = 26 },
    Text{ name = 'subline', x = 84, y = 27, w = 380, h = 32 },
  }
end
MakeDialog{
  Window{ name = 'menu', w = 1024, h = 768,
    CrossSell{ name = 'xsell', x = 262, y = 444, w = 500, h = 340, unpack(rows) },
  },
})";

// Two games in the more-games list: the first two rows show them while the board is up.
constexpr const char kTwoGames[] = R"({"annoucement": [], "moregames": [{"campaign": "packaged",
  "row": [{"headline": "Tea Garden Tram", "subline": "Pour the tea.", "gamename": "tea",
           "icon": {"up": "promo/tea_up", "down": "promo/tea_up", "link": "", "type": "web"},
           "buttons": []},
          {"headline": "Harbour Bakery", "subline": "Bake the bread.", "gamename": "bread",
           "icon": {"up": "promo/bread_up", "down": "promo/bread_up", "link": "", "type": "web"},
           "buttons": []}]}]})";

// Adds the promotional network, which the tab reads its games from. The network is a single shared
// instance, so TearDown destroys it and the next test starts without this one's list.
class CrossSellRowsTest : public CrossSellTest {
 protected:
  void TearDown() override {
    TPromotionalNetwork::Destroy();
    CrossSellTest::TearDown();
  }
  TCrossSell* OpenPlacedTab(const std::string& games) {
    // The order matters: pictures and list are written, the file map is rebuilt to have them, the
    // network is created, and only then does the tab open, with its games at hand.
    WritePng("promo/tea_up", 120, 120, {10, 200, 10, 255});
    WritePng("promo/bread_up", 120, 120, {200, 10, 10, 255});
    Write(TPromotionalNetwork::kMoreGamesFile, games);
    FW51::ClearFileMap();
    FW51::BuildFileMap();
    TPromotionalNetwork::Create(nullptr, false);
    Open("windows/placed.lua", kPlacedTabFile);
    return Find<TCrossSell>("xsell");
  }
  bool RowShown(int i) {
    FW51::TWindow* row = Find(("row_" + std::to_string(i)).c_str());
    return row && row->HasFlags(FW51::TWindow::kFlagVisible | FW51::TWindow::kFlagEnabled);
  }
  std::string Text(int row, const char* part) {
    FW51::TWindow* window = Find(("row_" + std::to_string(row)).c_str());
    auto* text = FW51::window_cast<FW51::TText>(window ? window->FindChild(part, -1) : nullptr);
    return text ? text->GetLabel().c_str() : "<none>";
  }
};

TEST_F(CrossSellRowsTest, ThePlacedTabRestsAndOpensFromItsPlaceWithTheListsGamesInItsRows) {
  TCrossSell* tab = OpenPlacedTab(kTwoGames);
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(tab->GetRect().left, 262);
  // The layout's y of 444 shifts both ends: 444 + 249 = 693 at rest and 444 - 3 = 441 when open.
  // At rest the first row starts at 693 + 75 = 768, just the height of the menu, so no row is
  // within it.
  EXPECT_EQ(Y(tab), 444 + 249);
  EXPECT_EQ(tab->GetMaximizedY(), 444 - 3);
  EXPECT_EQ(Text(0, "headline"), "Tea Garden Tram");
  EXPECT_EQ(Text(1, "subline"), "Bake the bread.");
  auto* icon = FW51::window_cast<FW51::TImage>(Find("row_1")->FindChild("icon", -1));
  ASSERT_NE(icon, nullptr);
  ASSERT_NE(icon->GetTexture(), nullptr);
  EXPECT_EQ(icon->GetScale(), 0.5f) << "at the layout's scale";
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(RowShown(i)) << "resting below the screen: " << i;

  Call("PressedCrossSellTab");
  // The rows appear with the press, before the first step. Only two games are listed, so row_2
  // stays hidden.
  EXPECT_TRUE(RowShown(0));
  EXPECT_TRUE(RowShown(1));
  EXPECT_FALSE(RowShown(2)) << "no game for it";
  for (int i = 0; i < 15; ++i) Tick();
  EXPECT_EQ(Y(tab), 441);
  EXPECT_EQ(tab->GetRect().left, 262);
  Call("PressedCrossSellTab");
  Tick();
  // The rows stay shown during the way down and are hidden once the tab has arrived.
  EXPECT_TRUE(RowShown(0)) << "on its way down";
  for (int i = 0; i < 14; ++i) Tick();
  EXPECT_EQ(Y(tab), 693);
  EXPECT_FALSE(RowShown(0));
  // The bob, at the place.
  std::vector<int> ys;
  for (int i = 0; i < 200; ++i) {
    Tick();
    ys.push_back(Y(tab));
  }
  EXPECT_LT(*std::min_element(ys.begin(), ys.end()), 693);
  EXPECT_GT(*std::max_element(ys.begin(), ys.end()), 693);
}

// The tab reads the list as the more-games list does: a text shows as written (markup in it is
// none), a picture named outside the game's data shows nothing.
TEST_F(CrossSellRowsTest, ARowsTextsShowAsWrittenAndNoPictureComesFromOutsideTheData) {
  std::string games = kTwoGames;
  // The length 15 is that of the replaced headline; the new text has tags to show that they are
  // not read as markup.
  games.replace(games.find("Tea Garden Tram"), 15, "<b>Tea</b><br>");
  // The search includes the "down" key so that it meets the "up" entry, but only the 16 characters
  // of the quoted path are replaced. The "down" path stays valid.
  games.replace(games.find("\"promo/bread_up\", \"down\""), 16, "\"../promo/bread_up\"");
  TCrossSell* tab = OpenPlacedTab(games);
  ASSERT_NE(tab, nullptr);
  auto* headline = FW51::window_cast<FW51::TText>(Find("row_0")->FindChild("headline", -1));
  ASSERT_NE(headline, nullptr);
  ASSERT_NE(headline->GetGraphic(), nullptr);
  EXPECT_EQ(FW51::testing::ShownLines(*headline->GetGraphic()),
            std::vector<std::string>{"<b>Tea</b><br>"});
  EXPECT_FALSE(FW51::testing::ShowsBold(*headline->GetGraphic()));
  auto* icon = FW51::window_cast<FW51::TImage>(Find("row_1")->FindChild("icon", -1));
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->GetTexture(), nullptr) << "named outside the data";
  // The untouched picture of row_0 still loads, so the empty icon of row_1 comes from its path
  // alone.
  auto* first = FW51::window_cast<FW51::TImage>(Find("row_0")->FindChild("icon", -1));
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first->GetTexture(), nullptr);
}

// The window itself still exists when the list is empty; it has only lost its visible and enabled
// flags.
TEST_F(CrossSellRowsTest, AListWithoutGamesLeavesNoTab) {
  TCrossSell* tab = OpenPlacedTab(R"({"annoucement": [], "moregames": []})");
  ASSERT_NE(tab, nullptr);
  EXPECT_FALSE(tab->HasFlags(FW51::TWindow::kFlagVisible));
  EXPECT_FALSE(tab->HasFlags(FW51::TWindow::kFlagEnabled));
}

}  // namespace
