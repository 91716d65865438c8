/*
 * Shows one restaurant's ranking of the device's profiles and pages between restaurants. Once the
 * children exist, the window looks up its cells and picks the opening page; from then on an arrow
 * press changes the page, redraws it and updates the arrows. A redraw first switches everything
 * off and then enables what the page has to show. Scores, names and restaurants are read from the
 * session and the profiles each time, so only the page, the restaurant count and the cell pointers
 * are kept.
 */
#include "game/screens/hiscore.h"

#include <algorithm>
#include <vector>

#include "core/color.h"
#include "core/platform.h"
#include "core/string_table.h"
#include "game/session/game_session.h"
#include "game/session/lua_helpers.h"
#include "game/session/profiles_module.h"
#include "windows/game_state.h"
#include "windows/message.h"
#include "windows/text.h"

namespace {

constexpr const char kNameCell[] = "name%d";
constexpr const char kScoreCell[] = "score%d";
constexpr const char kLevelCell[] = "%d";
constexpr const char kLeft[] = "left";
constexpr const char kRight[] = "right";
constexpr const char kRestaurant[] = "restaurant";
// Said in the table's place while nobody has scored in the page's restaurant.
constexpr const char kEmpty[] = "empty";
// Windows of other high-score layouts, switched off on every page.
constexpr const char* kSwitchedOff[] = {"eligible",   "eligibleasterisk", "server",  "error",
                                        "info",       "category",         "local",   "global",
                                        "topplayers", "congratulations",  "rankval", "rankvalue",
                                        "scrollup",   "scrolldown"};
constexpr int kOutline = 3;
const FW51::TColor kCurrentColor(163.0f / 255.0f, 0.1f, 0.1f, 1.0f);
const FW51::TColor kOtherColor(3.0f / 255.0f, 3.0f / 255.0f, 163.0f / 255.0f, 1.0f);

// One profile's standing on the page. lastLevel is a level index from 0; with a total of 0 it
// means nothing, and the row stays hidden.
struct TRow {
  int profile = 0;
  int total = 0;
  int lastLevel = 0;
};

void SwitchOff(FW51::TWindow* window) {
  if (window) window->SetFlags(window->GetFlags() & ~FW51::TWindow::kFlagEnabled);
}

}  // namespace

THiscore::THiscore() {
  if (TGameSession* session = TGameSession::GetInstance();
      session && session->GetCurrentGameMode() == TGameSession::kStoryMode) {
    session->SetCurrentLevel(0);
  }
  if (FW51::TGameState* state = FW51::TGameState::GetInstance()) {
    // The "++" at the front of the metric's name makes this a count: a first visit is reported as
    // HighScorePressedCount=1, although 0 is passed.
    state->SetStateInt(kPressedMetric, 0);
  }
}

void THiscore::PostChildrenInit(const FW51::TWindowStyle& style) {
  FW51::TWindow::PostChildrenInit(style);
  const TGameSession* session = TGameSession::GetInstance();
  restaurantCount = session ? session->GetNumRestaurants() : 0;
  page = 0;
  // There is no early exit, so the last restaurant with an unlocked level wins. If none has one,
  // the page stays 0.
  for (int i = 0; i < restaurantCount; ++i) {
    if (session->GetNumUnlockedLevels(session->GetRestaurantName(i)) > 0) page = i;
  }
  auto cell = [this](const char* format, int row) {
    // A missing cell, or one that is not a text, gives null, and FillTable skips it.
    return FW51::window_cast<FW51::TText>(FindChild(FW51::str::Format(format, row), -1));
  };
  for (int k = 1; k <= kRowCount; ++k) {
    // Cell names count from 1 and the arrays from 0: "name1" is nameCells[0].
    nameCells[k - 1] = cell(kNameCell, k);
    scoreCells[k - 1] = cell(kScoreCell, k);
    levelCells[k - 1] = cell(kLevelCell, k);
  }
  ShowPage();
  UpdateArrows();
}

// The page is not checked against its range here; that rests on UpdateArrows switching off the
// arrow that would lead past either end.
bool THiscore::OnMessage(FW51::TMessage* message) {
  if (!message || message->type != FW51::TMessage::kButtonPress) return false;
  if (message->name == kLeft) {
    --page;
  } else if (message->name == kRight) {
    ++page;
  } else {
    return false;
  }
  ShowPage();
  UpdateArrows();
  return true;
}

void THiscore::ShowPage() {
  // Everything goes off first, so a page that cannot be filled for want of a session shows no rows
  // of the page before it.
  for (int i = 0; i < kRowCount; ++i) {
    for (FW51::TText* cell : {nameCells[i], scoreCells[i], levelCells[i]}) SwitchOff(cell);
  }
  for (const char* name : kSwitchedOff) SwitchOff(FindChild(name, -1));
  const TGameSession* session = TGameSession::GetInstance();
  if (session) {
    SetOutlinedText(kRestaurant,
                    session->GetRestaurantDisplayName(session->GetRestaurantName(page)), 0, 0, 0,
                    kOutline);
  }
  FillTable();
}

void THiscore::FillTable() {
  const TGameSession* session = TGameSession::GetInstance();
  TProfilesModule* profiles = TProfilesModule::GetInstance();
  if (!session) return;
  const FW51::str restaurant = session->GetRestaurantName(page);
  std::vector<TRow> rows(kRowCount);
  for (int p = 0; p < kRowCount; ++p) {
    rows[p].profile = p;
    for (int level = 0; level < session->GetNumLevelsPerRestaurant(); ++level) {
      const int score = session->GetUserLevelStats(p, restaurant, level).score;
      rows[p].total += score;
      // Keeps the highest level with a score, not the level of the best score: scores of 0, 0, 0,
      // 0, 123 give index 4, shown as 5.
      if (score >= 1) rows[p].lastLevel = level;
    }
  }
  // Stable, so that profiles with equal totals keep their profile order and do not swap places
  // between redraws.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const TRow& a, const TRow& b) { return a.total > b.total; });

  FW51::TStringTable* strings = FW51::TPlatform::GetStrings();
  const FW51::str separator = strings ? strings->GetString(kSeparatorLabel) : FW51::str();
  // Without a profiles module, -1 matches no row and none is drawn as the current one.
  const int current = profiles ? profiles->GetCurrentUser() : -1;
  const bool empty =
      std::none_of(rows.begin(), rows.end(), [](const TRow& row) { return row.total != 0; });
  EnableNamedWindow(kEmpty, empty ? 1 : 0);
  for (int k = 0; k < kRowCount; ++k) {
    const TRow& row = rows[k];
    const FW51::str texts[] = {
        profiles ? FW51::TText::EscapeMarkup(profiles->GetUserName(row.profile)) : FW51::str(),
        FormatTotal(row.total, separator), FW51::str::Format("%d", row.lastLevel + 1)};
    FW51::TText* cells[] = {nameCells[k], scoreCells[k], levelCells[k]};
    for (int c = 0; c < 3; ++c) {
      // A layout without the cell gets nothing written.
      if (!cells[c]) continue;
      // A row without a score is still filled in but stays switched off. Such rows sort below the
      // scored ones, so the visible rows have no gaps.
      EnableWindow(cells[c], row.total != 0 ? 1 : 0);
      cells[c]->SetColor(row.profile == current ? kCurrentColor : kOtherColor);
      cells[c]->SetLabel(texts[c]);
    }
  }
}

// With three restaurants, page 0 offers only "right", page 1 both and page 2 only "left". With one
// restaurant or none, both are off.
void THiscore::UpdateArrows() {
  EnableNamedWindow(kLeft, page > 0 ? 1 : 0);
  EnableNamedWindow(kRight, page < restaurantCount - 1 ? 1 : 0);
}

FW51::str THiscore::FormatTotal(int total, const FW51::str& separator) {
  const FW51::str digits = FW51::str::Format("%d", total);
  FW51::str text;
  const int length = digits.Length();
  for (int fromRight = 1; fromRight <= length; ++fromRight) {
    FW51::str next(digits.GetChar(length - fromRight));
    // The separator goes behind the digit that starts a new group. For 1234567 the 4 is fourth
    // from the right and becomes "4,", giving "4,567"; the 1 is seventh and gives "1,234,567". The
    // first digit from the right is excluded, so no separator ends the text.
    if (fromRight > 1 && (fromRight - 1) % 3 == 0) next += separator;
    text = next + text;
  }
  return text;
}
