/*
 * Passes the game window's requests on to the screens, so that the game window depends only on the
 * IGameScreens interface. Calls that take a window cast it to the screen type first: a window of
 * another type is left alone, and the answer is then false or 0. The cursor and level asset calls
 * go to process-wide objects instead.
 */
#include "game/screens/game_screen_hooks.h"

#include "game/screens/floor_draw_list.h"
#include "game/screens/game_loader.h"
#include "game/screens/level_intro.h"
#include "game/screens/level_over.h"
#include "game/screens/mouse_cursor.h"
#include "game/screens/screen_fade.h"
#include "game/session/game_session.h"

void TGameScreenHooks::Register() {
  // A function-local static lives until the process ends, so the registered pointer stays valid,
  // and a repeated call registers the same object.
  static TGameScreenHooks hooks;
  IGameScreens::Set(&hooks);
}

bool TGameScreenHooks::IsScreenFade(FW51::TWindow* window) const {
  return FW51::window_cast<TScreenFade>(window) != nullptr;
}

void TGameScreenHooks::SetFade(FW51::TWindow* fade, float alpha) {
  if (auto* screenFade = FW51::window_cast<TScreenFade>(fade)) screenFade->SetFade(alpha);
}

float TGameScreenHooks::GetFade(FW51::TWindow* fade) const {
  const auto* screenFade = FW51::window_cast<TScreenFade>(fade);
  return screenFade ? screenFade->GetFade() : 0.0f;
}

void TGameScreenHooks::SetCursor(int index) { TMouseCursor::GetInstance()->SetCursor(index); }

void TGameScreenHooks::AdvanceClick() { TMouseCursor::GetInstance()->AdvanceClick(); }

void TGameScreenHooks::ReleaseLevelAssets() { TGameLoader::ReleaseAssets(); }

std::shared_ptr<TFloorDrawList> TGameScreenHooks::MakeDrawList() {
  return std::make_shared<TFloorDrawList>();
}

void TGameScreenHooks::ClearDrawList(TFloorDrawList& list) { list.Clear(); }

bool TGameScreenHooks::FillLevelIntro(FW51::TWindow* window, int gameMode, bool tutorialOn,
                                      const FW51::str& text, int goal, int expert) {
  auto* intro = FW51::window_cast<TLevelIntro>(window);
  if (!intro) return false;
  // Endless mode has an intro of its own, so the level's text is ignored there.
  const bool endless = gameMode == TGameSession::kEndlessMode;
  intro->FillLevelInfo(tutorialOn, endless ? FW51::str(TLevelIntro::kEndlessIntro) : text, goal,
                       expert);
  return true;
}

bool TGameScreenHooks::FillLevelOver(FW51::TWindow* window, const TLevelResults& results) {
  auto* over = FW51::window_cast<TLevelOver>(window);
  if (!over) return false;
  // The button is only ever switched on here; a false flag leaves it as the layout made it.
  if (results.highScoreButton) over->EnableHighScoreButton();
  const FW51::str* stats = results.stats;
  // The order of the array is the order of SetStats' parameters, and eight entries are read.
  over->SetStats(stats[0], stats[1], stats[2], stats[3], stats[4], stats[5], stats[6], stats[7]);
  over->SetOutcome(results.passed, results.failed, results.doodle);
  over->SetExpertReached(results.expertReached);
  over->SetLevelInfoText(results.infoText);
  return true;
}
