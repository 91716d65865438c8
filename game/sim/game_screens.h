#pragma once
// What the game window asks of the game's screens (game/screens, a layer above the floor): the
// black fade over the game, the pointer cursor, the level assets the game loader kept, and the
// floor's per-frame draw list. The screens register their implementation at start-up; without
// one the window plays on without fade, cursor or draw list. Main thread only.
#include <memory>

#include "core/str.h"

namespace FW51 {
class TWindow;
}  // namespace FW51

class TFloorDrawList;

class IGameScreens {
 public:
  // Cursor pictures.
  static constexpr int kCursorArrow = 0;
  static constexpr int kCursorGrab = 2;
  static constexpr int kCursorClick = 3;

  virtual ~IGameScreens();

  // The registered screens, or null.
  static IGameScreens* Get();
  // Registers the screens (null: none); answers the ones registered before.
  static IGameScreens* Set(IGameScreens* screens);

  // Whether the window is the screen fade.
  virtual bool IsScreenFade(FW51::TWindow* window) const = 0;
  // The fade's alpha, 0 clear to 1 black; the window must be the screen fade.
  virtual void SetFade(FW51::TWindow* fade, float alpha) = 0;
  virtual float GetFade(FW51::TWindow* fade) const = 0;
  // The cursor picture (nothing when it is shown already); the first click picture becomes
  // the second.
  virtual void SetCursor(int index) = 0;
  virtual void AdvanceClick() = 0;
  // Lets go of the level assets the game loader kept for the game window.
  virtual void ReleaseLevelAssets() = 0;
  // A new, empty draw list, and emptying one at the start of a frame.
  virtual std::shared_ptr<TFloorDrawList> MakeDrawList() = 0;
  virtual void ClearDrawList(TFloorDrawList& list) = 0;

  // What the level-over screen shows, in the order it is told.
  struct TLevelResults {
    bool highScoreButton = false;
    // Served, lost, the level's number text, order, tip, colour and penalty points, the score.
    FW51::str stats[8];
    bool passed = false;
    bool failed = false;
    FW51::str doodle;
    bool expertReached = false;
    FW51::str infoText;
  };
  // Fills the level intro window for the game mode (an endless game has its own text); false
  // (nothing done) when the window is none.
  virtual bool FillLevelIntro(FW51::TWindow* window, int gameMode, bool tutorialOn,
                              const FW51::str& text, int goal, int expert);
  // Fills the level-over window; false (nothing done) when the window is none.
  virtual bool FillLevelOver(FW51::TWindow* window, const TLevelResults& results);
};
