// The bundle's end card at a story day's end, opened by the game window as a day ends: a won
// card says in words that the day was won, also on a day whose card shows the upgrade it earned
// (the diner's fourth), a lost one that it was lost; and the line under the counts is the one
// the day's statistics earn (a critic who walked out or paid glum is not said to have smiled).
// Harness: the level is opened on the session's values, its score and its statistics set by the
// game's own calls, and the level ended by the game window's call.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "core/platform.h"
#include "core/string_table.h"
#include "game/screens/level_over.h"
#include "game/sim/game.h"
#include "game/sim/game_floor.h"
#include "game/sim/level_manager.h"
#include "game/sim/score_manager.h"
#include "game/testing/bundle_play_test_support.h"
#include "script/clock.h"
#include "windows/text.h"

namespace {

// Frames the card has to fly in.
constexpr int kCardFrames = 30 * 50;

class BundleEndCardTest : public app_test::BundlePlayTest {
 protected:
  static std::string Text(const char* label) {
    return FW51::TPlatform::GetInstance()->GetStringTable()->GetString(label).c_str();
  }
  static bool Shown(const FW51::TWindow* window) {
    return window && window->HasFlags(FW51::TWindow::kFlagVisible | FW51::TWindow::kFlagEnabled);
  }
  // The texts shown in the window, it and its parents shown: what a player reads on it.
  static void ShownTexts(FW51::TWindow* window, std::vector<std::string>& out) {
    if (!Shown(window)) return;
    if (const auto* text = FW51::window_cast<FW51::TText>(window)) {
      const std::string label = text->GetLabel().c_str();
      if (!label.empty()) out.push_back(label);
    }
    for (FW51::TWindow* child : window->GetChildren()) ShownTexts(child, out);
  }
  static std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  }

  // The story day (level 0-9) of the diner ended won or lost with the statistics set: the
  // texts of its card once every part has flown in.
  std::vector<std::string> EndDay(int level, bool won,
                                  const std::function<void(TDayStats&)>& stats) {
    TGame* game = app_test::OpenStoryLevel(*windows, *script, now, "diner", level, 1);
    EXPECT_NE(game, nullptr);
    if (!game) return {};
    TGameFloor& floor = *game->GetFloor();
    const int goal = floor.GetLevelManager()->GetGoal();
    game->SetLevelScore(won ? goal : goal / 2);
    if (stats) stats(floor.GetScoreManager()->GetDay());
    game->EndLevel();
    TLevelOver* card = nullptr;
    for (int frame = 0; frame < kCardFrames; ++frame) {
      now.Advance(20);
      windows->Update();
      FW51::TWindow* top = windows->GetTopModal();
      card = top ? FW51::window_cast<TLevelOver>(top->FindChild("leveloverwin", -1)) : nullptr;
      if (card && card->GetPhase() == TLevelOver::kDone) break;
    }
    EXPECT_TRUE(card && card->GetPhase() == TLevelOver::kDone) << "the card has flown in";
    std::vector<std::string> texts;
    if (card) ShownTexts(card, texts);
    CloseGameScreen();
    return texts;
  }

  static bool Says(const std::vector<std::string>& texts, const std::string& words) {
    return std::any_of(texts.begin(), texts.end(), [&](const std::string& text) {
      return Lower(text).find(Lower(words)) != std::string::npos;
    });
  }
  static std::string Joined(const std::vector<std::string>& texts) {
    std::string all;
    for (const std::string& text : texts) all += " | " + text;
    return all;
  }

  FW51::TClock::TPlatformTimeHook now{5000};
};

TEST_F(BundleEndCardTest, AWonCardSaysTheDayWasWonALostOneThatItWasLost) {
  app_test::TBundleFaultWatch faults;
  for (const int level : {0, 3}) {
    SCOPED_TRACE("diner day " + std::to_string(level + 1));
    const std::vector<std::string> won = EndDay(level, true, nullptr);
    EXPECT_TRUE(Says(won, "goal reached")) << Joined(won);
    EXPECT_FALSE(Says(won, "not quite the goal")) << Joined(won);
    const std::vector<std::string> lost = EndDay(level, false, nullptr);
    EXPECT_TRUE(Says(lost, "not quite the goal")) << Joined(lost);
    EXPECT_FALSE(Says(lost, "goal reached")) << Joined(lost);
  }
}

TEST_F(BundleEndCardTest, TheCardsLineIsTheOneTheDaysStatisticsEarn) {
  app_test::TBundleFaultWatch faults;
  const std::string smiled = Text("restaurant.diner.05.succeed");
  // The critic walked out of a day won.
  std::vector<std::string> texts =
      EndDay(4, true, [](TDayStats& day) { day.criticsLost = 2; });
  EXPECT_TRUE(Says(texts, Text("restaurant.diner.05.succeed.criticlost"))) << Joined(texts);
  EXPECT_FALSE(Says(texts, smiled)) << Joined(texts);
  // The critic paid, down to one heart under storm clouds: no smile.
  texts = EndDay(4, true, [](TDayStats& day) { day.criticsServed = 1; });
  EXPECT_FALSE(Says(texts, smiled)) << Joined(texts);
  // The critic paid happy, waving goodbye.
  texts = EndDay(4, true, [](TDayStats& day) {
    day.criticsServed = 1;
    day.criticsHappy = 1;
  });
  EXPECT_TRUE(Says(texts, smiled)) << Joined(texts);
}

}  // namespace
