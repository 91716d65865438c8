#pragma once
// The scrolling list of the maker's games inside the more-games dialog: a row per game of the
// campaign whose conditions hold, in a container as tall as the rows up to a limit. A finger
// taps a row's buttons or swipes the list; a press above the list closes the dialog. Window
// type "MoreGamesList".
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
  // tap/swipe handler) alike.
  bool OnMouseDown(const FW51::TPoint& local) override;
  bool OnMouseUp(const FW51::TPoint& local) override;
  bool OnMouseMove(const FW51::TPoint& local) override;
  // Drops every row's pressed look.
  bool OnMouseLeave() override;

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
  // The row under the screen point, and the point relative to its top edge; null for none.
  TMoreGamesRow* FindRow(const FW51::TPoint& point, FW51::TVec2& inRow) const;

  std::shared_ptr<FW51::TSwipePositionGesture> swipeGesture;
  std::shared_ptr<FW51::TTapSwipeGesture> tapSwipeGesture;
  std::list<std::shared_ptr<TMoreGamesRow>> rows;
  FW51::str campaign;
  float pressTop = 0.0f;
};
