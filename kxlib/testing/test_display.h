#pragma once
// The display a test builds: it paces frames as for a window on a desktop (shown) or as for no
// display, as the test says, whatever SDL's driver is, and may stand on a screen of the test's.
// Installed as the single display before the program makes one (TIPhoneDisplay::Create keeps it),
// or in place of the one there for the life of a TScopedTestDisplay.
#include <memory>
#include <optional>

#include "platform/iphone_display.h"

namespace kxtest {

class TTestDisplay : public TIPhoneDisplay {
 public:
  explicit TTestDisplay(bool shown = true) : shown(shown) {}
  void SetShown(bool on) { shown = on; }
  // The screen the display answers in place of the desktop's (none: no screen at all); the
  // desktop's until one is given.
  void SetScreen(std::optional<TScreenInfo> given) {
    screen = given;
    screenGiven = true;
  }
  std::optional<TScreenInfo> QueryScreen() const override {
    return screenGiven ? screen : TIPhoneDisplay::QueryScreen();
  }
  // Makes the display given the engine's single display, which the program's start-up keeps
  // (TIPhoneDisplay::Destroy deletes it); dropped when there is one already.
  static void Install(std::unique_ptr<TTestDisplay> display);
  // The single display when it is a test's; null otherwise.
  static TTestDisplay* Current();

 protected:
  bool ShowsFrames(const TGLView&) const override { return shown; }

 private:
  bool shown;
  std::optional<TScreenInfo> screen;
  bool screenGiven = false;
};

// While it lives, the single display is a TTestDisplay, made in place of the one there (keeping
// its mode and the GL context guard as they were); at its end a plain display takes its place
// again, unless the test's display is gone by then.
class TScopedTestDisplay {
 public:
  explicit TScopedTestDisplay(bool shown = true);
  ~TScopedTestDisplay();
  TScopedTestDisplay(const TScopedTestDisplay&) = delete;
  TScopedTestDisplay& operator=(const TScopedTestDisplay&) = delete;

  TTestDisplay& Get() { return *display; }

 private:
  TTestDisplay* display = nullptr;
};

}  // namespace kxtest
