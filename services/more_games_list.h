#pragma once
// The scrolling list of the maker's games inside the more-games dialog: a row per game of the
// campaign whose conditions hold, in a container as tall as the rows up to a limit. A finger
// taps a row's buttons or swipes the list; the mouse clicks them, drags the list (a press moved
// beyond the tap radius) or turns it with the wheel; a press above the list closes the dialog.
// A pressed button lets go when the press ends anywhere, leaves the list, or is cancelled (the
// window lost the focus). Window type "MoreGamesList".
#include <list>
#include <memory>

#include "core/rect.h"
#include "core/str.h"
#include "core/vec.h"
#include "services/promo_window.h"

namespace FW51 {
class TSwipePositionGesture;
class TTapSwipeGesture;
}  // namespace FW51

class TMoreGamesRow;

class TMoreGamesList : public TPromoWindow<TMoreGamesList> {
 public:
  static constexpr const char kClassName[] = "TMoreGamesList";
  static constexpr const char kTypeName[] = "MoreGamesList";
  static constexpr float kMomentum = 0.7f;

  TMoreGamesList();
  ~TMoreGamesList() override;

  // Builds the rows from the controller's more-games text, sizes the list and its container
  // and makes the gestures.
  void PostChildrenInit(const FW51::TWindowStyle& style) override;
  void Draw() override;
  // Points in the list's own coordinates, from the mouse (the window manager) or a finger (the
  // tap/swipe handler), which the list tells apart: the mouse's press is tracked to its release
  // and drags the list once it moved beyond the tap radius (no click then).
  bool OnMouseDown(const FW51::TPoint& local) override;
  bool OnMouseUp(const FW51::TPoint& local) override;
  bool OnMouseMove(const FW51::TPoint& local) override;
  // The mouse's wheel (TEvent::kWheelUp, kWheelDown) turns the list a step a notch.
  bool OnMouseButton(const FW51::TPoint& local, int button) override;
  // Drops every row's pressed look. The mouse's press goes on as a drag only while the held
  // pointer merely left the list; otherwise (the pointer gone, the focus lost) it ends.
  bool OnMouseLeave() override;

  // Pixels the list turns for a notch of the wheel.
  static constexpr int kWheelStep = 64;

  const FW51::str& GetCampaign() const { return campaign; }
  float GetPressTop() const { return pressTop; }
  const std::list<std::shared_ptr<TMoreGamesRow>>& GetRows() const { return rows; }
  FW51::TTapSwipeGesture* GetTapSwipeGesture() const { return tapSwipeGesture.get(); }
  FW51::TSwipePositionGesture* GetSwipeGesture() const { return swipeGesture.get(); }
  // The visible height limit of the device and orientation.
  static int GetVisibleLimit();

 private:
  // The screen point of a point of the list.
  FW51::TPoint ScreenPoint(const FW51::TPoint& local) const;
  // The pointer call comes from a finger (through the tap/swipe handler), not the mouse.
  bool FromFinger() const;
  // The screen row y lies on the shown rows, below the more-games button.
  bool IsOnRows(float y) const;
  // The press on the rows and its release, as a finger or a click gives them.
  bool PressRows(const FW51::TPoint& point);
  void ReleaseRows(const FW51::TPoint& point);
  // Every row shows its normal look.
  void ResetRows();
  // The mouse's press is over: tracking ends.
  void EndMousePress();
  // The row under the screen point, and the point relative to its top edge; null for none.
  TMoreGamesRow* FindRow(const FW51::TPoint& point, FW51::TVec2& inRow) const;

  std::shared_ptr<FW51::TSwipePositionGesture> swipeGesture;
  std::shared_ptr<FW51::TTapSwipeGesture> tapSwipeGesture;
  std::list<std::shared_ptr<TMoreGamesRow>> rows;
  FW51::str campaign;
  float pressTop = 0.0f;
  // The mouse's press on the list: held, dragging the list, no longer a click (it dragged or
  // left the list), its screen point, and the point the list was last dragged to (the press's
  // until the drag begins, so the list follows the pointer from where it was pressed).
  struct TMousePress {
    bool held = false;
    bool dragging = false;
    bool cancelled = false;
    FW51::TPoint start;
    FW51::TPoint last;
  };
  TMousePress mouse;
};
