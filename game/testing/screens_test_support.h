#pragma once
// Test support of the screens: the session fixture (a platform, a window manager with a root
// screen, the window script and a dialog on top) with the screen window types registered, the
// platform clock held at a set time, window files run as the game's scripts run them, string
// tables and images written into the asset folder. ProgressScreensTest adds the profiles, a
// catalogue of three restaurants and the game session.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/file.h"
#include "core/string_table.h"
#include "game/screens/activity_indicator.h"
#include "game/screens/ambient_animations.h"
#include "game/screens/anim_window.h"
#include "game/screens/buttons_slide.h"
#include "game/screens/choose_player.h"
#include "game/screens/choose_restaurant.h"
#include "game/screens/comic.h"
#include "game/screens/connecting.h"
#include "game/screens/cross_sell.h"
#include "game/screens/enter_name.h"
#include "game/screens/game_loader.h"
#include "game/screens/hiscore.h"
#include "game/screens/level_intro.h"
#include "game/screens/level_over.h"
#include "game/screens/locked_levels.h"
#include "game/screens/main_menu.h"
#include "game/screens/map_nelo.h"
#include "game/screens/pre_loader.h"
#include "game/screens/results_summary.h"
#include "game/screens/screen_fade.h"
#include "game/screens/sprite_window.h"
#include "game/screens/text_edit_extra.h"
#include "game/screens/two_player_welcome.h"
#include "game/testing/session_test_support.h"
#include "render/renderer.h"
#include "script/clock.h"
#include "testing/image_compare.h"
#include "testing/test_support.h"
#include "windows/touch_dispatcher.h"
#include "windows/window_manager.h"

namespace screens_test {

template <class Base>
class ScreensTestOn : public Base {
 protected:
  // Registers the screens' window classes.
  void SetUp() override;

  // Writes the window file and reads it under the dialog, as the game's scripts do.
  void Open(const std::string& file, const std::string& text);

  // Loads a string table of the labels and texts (in the texts, "%%1%%" is argument 1).
  void Strings(const std::vector<std::pair<std::string, std::string>>& rows);

  // Drawing tests (holding a kxtest::TScopedGLContext): the renderer drawing on the whole
  // surface of that size, the root screen and the dialog sized to it.
  FW51::TRenderer* StartRenderer(int width, int height);

  // A window under the top modal window, by name; null when there is none.
  template <class T = FW51::TWindow>
  T* Find(const char* windowName) {
    FW51::TWindow* top = this->windows->GetTopModal();
    FW51::TWindow* found = top ? top->FindChild(windowName, -1) : nullptr;
    if constexpr (std::is_same_v<T, FW51::TWindow>) {
      return found;
    } else {
      return FW51::window_cast<T>(found);
    }
  }

  // One frame's update after the platform clock moved on by the milliseconds.
  void Step(uint32_t milliseconds);

  // A PNG of one colour under the asset folder, found by name from now on.
  static void WritePng(const std::string& name, int width, int height,
                       std::array<uint8_t, 4> colour);

  // One finger's touch through the dispatcher (screen coordinates); whether a handler took it.
  static bool Touch(int phase, int x, int y, int id = 1);
  // A tap: down and up at the point.
  static void Tap(int x, int y);
  // The dispatcher outlives the tests: it is left without touches.
  static void ResetTouches();

  // Whether a trace line holds the text.
  bool Traced(const std::string& text) const;

  // Dropped by a test that starts a sound manager: the sound thread reads the clocks.
  std::optional<FW51::TClock::TPlatformTimeHook> now{std::in_place, 100000};
};

// Both forms are compiled once, in screens_test_support.cpp.
extern template class ScreensTestOn<session_test::SessionTest>;
extern template class ScreensTestOn<session_test::ProgressTest>;

using ScreensTest = ScreensTestOn<session_test::SessionTest>;
using ProgressScreensTest = ScreensTestOn<session_test::ProgressTest>;

}  // namespace screens_test
