#pragma once
// Test support of the layout check of the bundle (bundle_layout_test.cpp and its known-bad
// cases) in the game screen: the closed sign's text on its card and the sign clear of the
// waiting line, the waiting bench whole on the screen, every step of the diner's tutorial read
// where the overlay puts it with the cooking window shut and open, every dish's how-to texts
// inside the cooking window, the scoreboards and a day's end filled with their widest values,
// and the stops of the menu and the diner's first day.
#include <string>
#include <utility>
#include <vector>

#include "core/rect.h"
#include "game/screens/level_intro.h"
#include "game/screens/tutorial.h"
#include "game/sim/game.h"
#include "game/testing/layout_check_test_support.h"

namespace layout_check {

// The level played on until guests wait in line (the diner's third: its expert score has four
// digits).
constexpr int kClosedLevel = 2;
// The most guests a party brings, and how far apart they stand in line.
constexpr int kLargestParty = 6;
constexpr int kLineSpacing = 30;

// A picture's size; 0 x 0 without it.
FW51::TPoint PictureSize(const char* name);

// The picture drawn centred on the point (as DrawAt draws it).
TRect Centred(const FW51::TPoint& at, const FW51::TPoint& size);

// Where a party's row of hearts lies when drawn from the point, with every heart it may show:
// five across to the left of the point, or (vertical) down from it with the empty ones across.
TRect HeartsRect(const FW51::TPoint& at, bool vertical);

// The closed sign of the restaurant's floor, drawn as the game draws it: its text on its card,
// the sign clear of the six places of the waiting line (each as the front party stands there
// with its hearts, widened to a party of the most guests).
void CheckClosedSign(const char* restaurant, TGame& game, TLayoutCheck& check);

// The waiting bench (an endless upgrade, placed by the restaurant's setup) stands whole on the
// screen, clear of the waiting line's first places.
void CheckBench(const char* restaurant, TGame& game, TLayoutCheck& check);

// A tutorial row as the overlay shows it, read where the overlay puts it: its box on the screen
// and clear of the open cooking window (the overlay moves the box aside from it) and of what its
// arrows point at, its OK button on the box's board, its text inside the board's border. state
// says how the floor stands ("" or "with the cooking window open").
void CheckTutorialRow(int row, const TTutorial* live, TLayoutCheck& check,
                      const std::string& state = {});

// The row as the overlay shows it on the floor as it stands, then with the cooking window open
// (as a player opens it with its button), which is closed again.
void CheckTutorialRowBothWays(int row, const TTutorial* live, TLayoutCheck& check);

// Drives the diner's tutorial on to the row through the events its steps wait for; the level
// marker of the second tutorial is reached by a reset for that level.
void WalkTutorialTo(TTutorial& tutorial, int row);
// The row of the second tutorial's level marker: the first tutorial's rows come before it.
int SecondTutorialRow();

// The level intro over the screen; null for none.
TLevelIntro* Intro(TWindow* top);

// As the button does: play goes on and the board slides away.
void PressLetsPlay(TWindow* top);

// A level in play, its intro gone.
bool Playing();

// The game screen's texts as the game fills them (the scoreboards' widest values are their own
// variants, filled through the game's setters).
void CheckGameScreen(TLayoutCheck& check);

// Every how-to text of every dish's cooking steps as the cooking window shows it on its first
// place (the top right corner): made from the step's instructions, above its ingredient, inside the
// window.
void CheckCookingTexts(TLayoutCheck& check);

// The largest values the game writes while a day runs: five-digit goals, expert scores and
// scores, three-digit counts of groups.
constexpr int kWidestPoints = 88888;
constexpr int kWidestCount = 888;
// One digit more than the score bar holds: a known-bad case.
constexpr int kTooWidePoints = 888888;

// The scoreboards as the game fills them after a step (its own setters), the level's goal and
// expert score and each player's level score given, for one player or two.
void FillScoreboards(bool twoPlayers, int goal, int expert, int score0, int score1);

// The statistics of a day at their widest: every line five digits (the penalties what the
// lines leave over), the counts three.
TLevelStats WidestStats();

// The first menu, welcoming a player of the widest name.
TStop MenuStop();

// The diner's first level: its intro, then play with the tutorial on.
TStop DinerGameStop();

// Shows a tutorial board with the text given for its label, through the tutorial's own steps:
// the label's text replaced in the string table, the first level's tutorial walked anew to
// the row.
bool ShowBoardWith(TTutorial& tutorial, int row, const std::string& words);

// Whether one of the faults names the window (or the tutorial row) given.
bool Names(const std::vector<TFault>& faults, const std::string& what);

}  // namespace layout_check
