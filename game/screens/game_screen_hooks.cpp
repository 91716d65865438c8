#include "game/screens/game_screen_hooks.h"

#include "game/screens/floor_draw_list.h"
#include "game/screens/game_loader.h"
#include "game/screens/mouse_cursor.h"
#include "game/screens/screen_fade.h"

void TGameScreenHooks::Register() {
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
