#pragma once
// The screens' side of what the game window asks of them (IGameScreens): the screen fade, the
// mouse cursor, the game loader's level assets and the floor's draw list. The game's start-up
// registers it.
#include "game/sim/game_screens.h"

class TGameScreenHooks : public IGameScreens {
 public:
  // Makes the process's hooks the game window's (once is enough; again changes nothing).
  static void Register();

  bool IsScreenFade(FW51::TWindow* window) const override;
  void SetFade(FW51::TWindow* fade, float alpha) override;
  float GetFade(FW51::TWindow* fade) const override;
  void SetCursor(int index) override;
  void AdvanceClick() override;
  void ReleaseLevelAssets() override;
  std::shared_ptr<TFloorDrawList> MakeDrawList() override;
  void ClearDrawList(TFloorDrawList& list) override;
  bool FillLevelIntro(FW51::TWindow* window, int gameMode, bool tutorialOn,
                      const FW51::str& text, int goal, int expert) override;
  bool FillLevelOver(FW51::TWindow* window, const TLevelResults& results) override;
};
