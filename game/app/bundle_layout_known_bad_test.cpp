// The layout check fails where a player would meet a fault, naming the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/platform.h"
#include "core/string_table.h"
#include "game/screens/tutorial.h"
#include "game/sim/game.h"
#include "game/sim/game_floor.h"
#include "game/testing/app_test_support.h"
#include "game/testing/layout_check_test_support.h"
#include "game/testing/layout_game_screen_test_support.h"
#include "game/testing/screen_run_test_support.h"
#include "windows/text.h"

namespace {

using app_test::kWidestName;
using FW51::TWindow;
using layout_check::CheckGameScreen;
using layout_check::CheckStop;
using layout_check::CheckTutorialRowBothWays;
using layout_check::DinerGameStop;
using layout_check::FillScoreboards;
using layout_check::gRun;
using layout_check::kKnownBadFolder;
using layout_check::kTooWidePoints;
using layout_check::kWidestPoints;
using layout_check::MenuStop;
using layout_check::Names;
using layout_check::Playing;
using layout_check::ShowBoardWith;
using layout_check::TFault;
using layout_check::TLayoutCheck;
using layout_check::TRun;
using layout_check::TStop;
using screen_run::Child;
using screen_run::GameWindow;
using screen_run::Lua;

}  // namespace

// The check fails on what a player must not meet, naming it: a level score of one digit more
// than the score bar holds (five digits pass), a tutorial board given one word more than its box
// holds (its own words pass), both filled through the game's own calls, and a name of 16 wide
// letters shrunk to fit the score bar (the game's own fill of that name, cut with an ellipsis,
// passes).
TEST(BundleLayoutKnownBad,
     ASixDigitScoreABoardOfOneWordTooManyAndAShrunkNameFailNamingTheirWindows) {
  ASSERT_TRUE(screen_run::PrepareFreshRun(kKnownBadFolder));
  FW51::TPlatform::SetSetting("alert.autoanswer", "0");
  TRun run;
  run.folder = kKnownBadFolder;
  run.stops.push_back(MenuStop());
  run.stops.push_back(DinerGameStop());

  // The board of the first level's tutorial with the longest text that passes, and that text
  // with words added until the board's box no longer holds it.
  struct TBoard {
    // Stays at -1 until the board_fits variant finds a row that passes. The variant after it, the
    // extra check and the assertions at the end all read a negative row as no board found.
    int row = -1;
    std::string fits;
    std::string tooMany;
  };
  // Shared, because the variants and the extra check capture it by value: each copy points at the
  // same board, so what board_fits stores reaches the next variant and the assertions after the
  // run.
  auto board = std::make_shared<TBoard>();
  const std::vector<std::string> more = {"and",  "then",  "serve",  "the",   "next", "table",
                                         "with", "a",     "big",    "smile", "on",   "your",
                                         "face", "every", "single", "time",  "you",  "can"};
  TStop play;
  // This name, an underscore and the variant's name begin each fault message that faultsOf looks
  // for below, so renaming a stop or variant means changing both places.
  play.name = "diner_play";
  play.ready = [](TWindow*) { return Playing(); };
  play.variants = {
      {"name_widest",
       [](TWindow*) { FillScoreboards(false, kWidestPoints, kWidestPoints, kWidestPoints, 0); }},
      {"name_shrunk",
       [](TWindow*) {
         // The label is set directly on the text window, past FillScoreboards, so the whole name
         // goes in uncut. If either window is not found nothing changes, and the name_shrunk
         // expectation is what then fails.
         TWindow* board = Child(GameWindow()->GetParent(), "scoreboard0");
         auto* name = FW51::window_cast<FW51::TText>(board ? Child(board, "nameval") : nullptr);
         if (name) name->SetLabel(kWidestName);
       }},
      {"score_five_digits",
       [](TWindow*) { FillScoreboards(false, kWidestPoints, kWidestPoints, kWidestPoints, 0); }},
      {"score_six_digits",
       [](TWindow*) { FillScoreboards(false, kWidestPoints, kWidestPoints, kTooWidePoints, 0); }},
      {"board_fits",
       [board](TWindow*) {
         // Puts a score that fits back after the six-digit one.
         FillScoreboards(false, kWidestPoints, kWidestPoints, kWidestPoints, 0);
         auto* live = dynamic_cast<TTutorial*>(GameWindow()->GetFloor()->GetTutorial());
         FW51::TStringTable* strings = FW51::TPlatform::GetInstance()->GetStringTable();
         std::vector<std::pair<size_t, int>> rows;
         for (int row = 1; row < layout_check::SecondTutorialRow(); ++row) {
           const TTutorial::TTutorialStep& step = TTutorial::GetStep(row);
           // Rows with a negative box position or an empty text key have no board text to measure.
           if (step.boxX < 0 || !*step.textKey) continue;
           rows.emplace_back(strings->GetString(step.textKey).Length(), row);
         }
         // Sorting through reverse iterators puts the longest text first, and the higher row first
         // among equals: (40, 3), (55, 7), (40, 5) become (55, 7), (40, 5), (40, 3). The first row
         // that passes is therefore the longest that does.
         std::sort(rows.rbegin(), rows.rend());
         for (const auto& [length, row] : rows) {
           const std::string words = strings->GetString(TTutorial::GetStep(row).textKey).c_str();
           if (!live || !ShowBoardWith(*live, row, words)) continue;
           // A fresh check for each row, so faults of a rejected row count neither against the
           // next one nor as findings of this screen.
           TLayoutCheck probe("probe");
           CheckTutorialRowBothWays(row, live, probe);
           if (!probe.faults.empty()) continue;
           board->row = row;
           board->fits = words;
           break;
         }
       }},
      {"board_one_word_too_many",
       [board, more](TWindow*) {
         auto* live = dynamic_cast<TTutorial*>(GameWindow()->GetFloor()->GetTutorial());
         // Depends on board_fits having run before, since it starts from the row and words stored
         // there.
         if (!live || board->row < 0) return;
         std::string words = board->fits;
         // The words pile up, one more each round, until the laid-out text is taller than its
         // graphic; the first such text is kept. If all 18 fit, tooMany stays empty and the
         // assertion below reports it.
         for (const std::string& word : more) {
           words += " " + word;
           if (!ShowBoardWith(*live, board->row, words)) return;
           const FW51::TTextGraphic* text = live->GetTextGraphic();
           if (text && text->GetBlockHeight() > text->GetHeight()) {
             board->tooMany = words;
             return;
           }
         }
       }},
  };
  play.extra = [board](TWindow*, TLayoutCheck& check) {
    CheckGameScreen(check);
    // Only the two board variants have "board" in their names; the name and score variants stop
    // after the general game screen check.
    if (check.screen.find("board") == std::string::npos || board->row < 0) return;
    auto* live = dynamic_cast<TTutorial*>(GameWindow()->GetFloor()->GetTutorial());
    CheckTutorialRowBothWays(board->row, live, check);
  };
  play.leave = [](TWindow*) { Lua("SwapToModal('scripts/mainmenu.lua')"); };
  run.stops.push_back(play);

  for (TStop& stop : run.stops) {
    // The callback holds a reference to the element in run.stops, so that vector must not grow or
    // move until the program has run.
    run.program.stops.push_back({stop.name, stop.open, stop.ready,
                                 [&stop](TWindow* top) { CheckStop(stop, top); }, stop.leave,
                                 stop.settleFrames});
  }
  // Points at a local, so it is set just for the run and cleared before any assertion can leave
  // the test.
  gRun = &run;
  const int status = run.program.Run([](std::string_view) {});
  gRun = nullptr;
  EXPECT_EQ(status, 0);
  ASSERT_EQ(run.program.GetStuck(), nullptr) << "stopped at frame " << run.program.GetFrame();

  const auto faultsOf = [&](const std::string& screen) {
    std::vector<TFault> found;
    for (const TFault& fault : run.faults) {
      // Searching backwards from position 0 matches only at the start of the message, and the
      // colon ends the variant's name, so one screen's faults are not taken for those of another
      // with a longer name.
      if (fault.message.rfind("diner_play_" + screen + ":", 0) == 0) found.push_back(fault);
    }
    return found;
  };
  // Each failing case is paired with a passing one, so a check that flagged everything would fail
  // here as surely as one that flagged nothing.
  EXPECT_FALSE(Names(faultsOf("name_widest"), "\"nameval\""));
  EXPECT_TRUE(Names(faultsOf("name_shrunk"), "\"nameval\""))
      << "a name shrunk below a legible size passed the check";
  EXPECT_FALSE(Names(faultsOf("score_five_digits"), "\"scoreval\""));
  EXPECT_TRUE(Names(faultsOf("score_six_digits"), "\"scoreval\""))
      << "a six-digit score passed the check";
  ASSERT_GE(board->row, 0) << "no tutorial board passes the check with its own words";
  const std::string name = "tutorial row " + std::to_string(board->row);
  EXPECT_FALSE(Names(faultsOf("board_fits"), name)) << board->fits;
  ASSERT_FALSE(board->tooMany.empty()) << "the board of row " << board->row << " held every word";
  EXPECT_TRUE(Names(faultsOf("board_one_word_too_many"), name))
      << "the board of row " << board->row << " passed the check with \"" << board->tooMany << "\"";
}
