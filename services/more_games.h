#pragma once
// The more-games dialog: the panel that holds a more-games button in modal mode and the list
// of the maker's other games. It starts below the screen, slides up in 0.5 s until the list's
// bottom edge meets the screen's, and on Close slides back down and pops its modal window
// "xselldialog". Window type "MoreGames".
#include <cstdint>

#include "services/promo_window.h"

class TMoreGames : public TPromoWindow<TMoreGames> {
 public:
  static constexpr const char kClassName[] = "TMoreGames";
  static constexpr const char kTypeName[] = "MoreGames";
  // Slide states.
  static constexpr int kClosed = 0;
  static constexpr int kOpening = 1;
  static constexpr int kOpen = 2;
  static constexpr int kClosing = 3;
  static constexpr float kSlideSeconds = 0.5f;
  static constexpr int kStepMs = 30;

  TMoreGames();

  // Lays out the children, takes the render width by twice the render height, and starts the
  // opening slide.
  void PostChildrenInit(const FW51::TWindowStyle& style) override;
  // One step of the slide.
  bool Animate() override;

  // Measures the button's header strip H and the list container L (placed below the screen
  // and the strip): closed at 0, open at -(H + L).
  void LayoutChildren();
  // Starts the closing slide, once; later calls do nothing.
  void Close();
  // Pops the modal window "xselldialog" and frees the controller's more-games text.
  void PopDialog();

  int GetSlideState() const { return slideState; }
  int GetClosedY() const { return closedY; }
  int GetOpenY() const { return openY; }
  bool IsClosing() const { return closing; }

 private:
  // Starts a slide of kSlideSeconds in the state.
  void StartSlide(int state);

  uint32_t lastTick;
  int slideState = kClosed;
  float slideDuration = 0.0f;
  float slideRemaining = 0.0f;
  int closedY = 0;
  int openY = 0;
  bool closing = false;
};
