/*
 * Checks the key events that text and desktop keys produce, first as recorded (type, code) pairs
 * and then by their effect on real text edits. KeyboardControllerTest builds a platform and reads
 * what its recorder caught. KeyboardTextEditTest instead routes the events through the platform
 * callback into a window manager, so focus, cursor and clipboard take part. The last test runs
 * without a platform and expects a refusal.
 */
#include "platform/keyboard_controller.h"
#include "platform/engine_platform.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/key_names.h"
#include "core/platform.h"
#include "core/system.h"
#include "platform/gl_view.h"
#include "platform/platform_data.h"
#include "platform/platform_test_support.h"
#include "testing/gl_context.h"
#include "windows/text_edit.h"
#include "windows/text_window_test_support.h"

namespace FW51 {
namespace {

// (type, code) of each event.
using Keys = std::vector<std::pair<int, int>>;

Keys Triple(int code) {
  return {{TEvent::kKeyDown, code}, {TEvent::kChar, code}, {TEvent::kKeyUp, code}};
}

Keys Join(std::initializer_list<Keys> parts) {
  Keys all;
  for (const Keys& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

class KeyboardControllerTest : public ::testing::Test {
 protected:
  // The recorder is declared before the platform, so it is built first and destroyed last, and is
  // there for the platform's whole life.
  KeyboardControllerTest() : platform(new TPlatformData(nullptr, nullptr, nullptr)) {}
  ~KeyboardControllerTest() override { TPlatform::ClearSettings(); }

  Keys Seen() const {
    Keys keys;
    for (const auto& e : recorder.events) keys.emplace_back(e.type, e.code);
    return keys;
  }

  shell_testing::TEventRecorder recorder;
  TEnginePlatform platform;
};

TEST_F(KeyboardControllerTest, EveryCharacterOfTheTextGivesItsThreeEvents) {
  // The bytes C3 A9 are one code point, U+00E9, so four bytes of text give three triples and not
  // four.
  EXPECT_FALSE(TKeyboardController::textFieldShouldChangeCharacters("ab\xc3\xa9"));
  EXPECT_EQ(Seen(), Join({Triple('a'), Triple('b'), Triple(0xE9)}));
}

TEST_F(KeyboardControllerTest, BrokenUtf8BytesAreSkipped) {
  // FF can start no sequence, and C3 needs a continuation byte that 'y' is not. The 'y' must
  // survive as a character of its own.
  TKeyboardController::OnTextInput("x\xff\xc3y");
  EXPECT_EQ(Seen(), Join({Triple('x'), Triple('y')}));
}

TEST_F(KeyboardControllerTest, BackspaceAndReturn) {
  kxtest::TScopedGLContext context;
  ASSERT_TRUE(context.IsValid());
  TGLView* view = TGLView::getInstance();
  // The keyboard is exposed first so that the two keys can be told apart: Backspace must leave it
  // up, while Return must hide it and end SDL's text input.
  view->exposeKeyboard();
  EXPECT_TRUE(view->IsKeyboardExposed());
  EXPECT_TRUE(SDL_IsTextInputActive());

  EXPECT_TRUE(TKeyboardController::OnKeyDown(SDLK_BACKSPACE));
  EXPECT_EQ(Seen(), Triple(127));
  EXPECT_TRUE(view->IsKeyboardExposed());

  recorder.events.clear();
  TKeyboardController::OnKeyDown(SDLK_RETURN);
  EXPECT_EQ(Seen(), Triple(13));
  EXPECT_FALSE(view->IsKeyboardExposed());
  EXPECT_FALSE(SDL_IsTextInputActive());

  recorder.events.clear();
  // A letter is reported as not handled because it arrives through OnTextInput; events here as
  // well would type it twice.
  EXPECT_FALSE(TKeyboardController::OnKeyDown(SDLK_a));
  EXPECT_TRUE(recorder.events.empty());
}

TEST_F(KeyboardControllerTest, DesktopKeysArriveWithTheEngineCodes) {
  using Event = std::tuple<int, int, int>;  // type, code, modifiers
  // Empties the recorder after copying it, so each case is compared with its own events only.
  auto seen = [&] {
    std::vector<Event> events;
    for (const auto& e : recorder.events) events.emplace_back(e.type, e.code, e.modifiers);
    recorder.events.clear();
    return events;
  };
  // The expected modifiers are the engine's bits, 1 for Shift and 2 for Ctrl, and stand on the key
  // down alone. Tab and Escape have a character event; the other keys listed go straight from key
  // down to key up.
  const struct {
    int sdl;
    int modifiers;
    std::vector<Event> events;
  } cases[] = {
      {SDLK_TAB,
       0,
       {{TEvent::kKeyDown, kKeyTab, 0}, {TEvent::kChar, kKeyTab, 0}, {TEvent::kKeyUp, kKeyTab, 0}}},
      {SDLK_TAB,
       KMOD_LSHIFT,
       {{TEvent::kKeyDown, kKeyTab, 1}, {TEvent::kChar, kKeyTab, 0}, {TEvent::kKeyUp, kKeyTab, 0}}},
      {SDLK_ESCAPE,
       0,
       {{TEvent::kKeyDown, kKeyEscape, 0},
        {TEvent::kChar, kKeyEscape, 0},
        {TEvent::kKeyUp, kKeyEscape, 0}}},
      {SDLK_LEFT, 0, {{TEvent::kKeyDown, kKeyLeft, 0}, {TEvent::kKeyUp, kKeyLeft, 0}}},
      {SDLK_RIGHT, 0, {{TEvent::kKeyDown, kKeyRight, 0}, {TEvent::kKeyUp, kKeyRight, 0}}},
      {SDLK_DELETE, 0, {{TEvent::kKeyDown, kKeyDelete, 0}, {TEvent::kKeyUp, kKeyDelete, 0}}},
      {SDLK_v, KMOD_LCTRL, {{TEvent::kKeyDown, kKeyPaste, 2}, {TEvent::kKeyUp, kKeyPaste, 0}}},
      {SDLK_F5, 0, {{TEvent::kKeyDown, kKeyF1 + 4, 0}, {TEvent::kKeyUp, kKeyF1 + 4, 0}}},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(TKeyboardController::OnKeyDown(c.sdl, c.modifiers)) << c.sdl;
    EXPECT_EQ(seen(), c.events) << c.sdl;
  }
  // A plain letter comes as text, not as a key; V without Ctrl is one of them.
  EXPECT_FALSE(TKeyboardController::OnKeyDown(SDLK_v, 0));
  EXPECT_FALSE(TKeyboardController::OnKeyDown(SDLK_a, KMOD_LCTRL));
  EXPECT_TRUE(seen().empty());
}

// The shell's keys reach a text edit of a dialog as a desktop user types them: through the
// event callback and the window manager, the clipboard being SDL's.
class KeyboardTextEditTest : public testing::TextWindowTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(context.IsValid());
    testing::TextWindowTest::SetUp();
    // The event callback captures nothing and finds the window manager through this pointer, so it
    // is set before the platform is started with that callback.
    gWindows = windows.get();
    TPlatformCallbacks callbacks;
    callbacks.event = [](const TEvent* event) {
      gWindows->HandleEvent(*event);
      return 0;
    };
    SetUpPlatformMain(0, nullptr, callbacks);
  }
  void TearDown() override {
    // Undoes SetUp in reverse: the platform goes before the pointer is cleared, so its callback
    // can't meet a null gWindows.
    ResetPlatformMain();
    gWindows = nullptr;
    testing::TextWindowTest::TearDown();
  }

  static inline TWindowManager* gWindows = nullptr;
  kxtest::TScopedGLContext context;
};

TEST_F(KeyboardTextEditTest, LeftDeleteAndPasteEditWhereTheCursorIsAndTabMovesOn) {
  auto* edit = Make<TTextEdit>(
      "{name = 'first', w = 100, h = 20, font = {'fonts/test.mvec', 10}, label = 'abcd', "
      "length = 8}");
  auto* next =
      Make<TTextEdit>("{name = 'second', w = 100, h = 20, font = {'fonts/test.mvec', 10}}");
  windows->SetFocus(edit);
  // The cursor starts behind "abcd"; two steps left put it between 'b' and 'c', so Delete takes
  // the 'c'.
  TKeyboardController::OnKeyDown(SDLK_LEFT);
  TKeyboardController::OnKeyDown(SDLK_LEFT);
  TKeyboardController::OnKeyDown(SDLK_DELETE);
  EXPECT_EQ(std::string(edit->GetLabel().c_str()), "abd");
  // The tab in the clipboard must not reach the label: "XYZ" goes in at the cursor, between "ab"
  // and "d".
  ASSERT_EQ(SDL_SetClipboardText("XY\tZ"), 0);
  TKeyboardController::OnKeyDown(SDLK_v, KMOD_LCTRL);
  EXPECT_EQ(std::string(edit->GetLabel().c_str()), "abXYZd");
  // Typed text follows the pasted text, which shows that the paste moved the cursor. The label now
  // has seven characters of its eight.
  TKeyboardController::OnTextInput("q");
  EXPECT_EQ(std::string(edit->GetLabel().c_str()), "abXYZqd");
  // Only as much as the field has room for: one character of eight.
  TKeyboardController::OnKeyDown(SDLK_v, KMOD_RCTRL);
  EXPECT_EQ(std::string(edit->GetLabel().c_str()), "abXYZqXd");
  // Tab also arrives as a character, so the label is checked again: focus moves on and no tab is
  // inserted.
  TKeyboardController::OnKeyDown(SDLK_TAB);
  EXPECT_EQ(windows->GetFocus(), next);
  EXPECT_EQ(std::string(edit->GetLabel().c_str()), "abXYZqXd");
}

// Uses no fixture, so that no platform object exists. The hook collects the trace, which must be
// exactly one line, and the recorder must stay empty.
TEST(KeyboardControllerNoPlatform, TextBeforeThePlatformIsRefused) {
  shell_testing::TEventRecorder recorder;
  std::vector<std::string> lines;
  TSystem::TDebugOutHook hook([&](std::string_view line) { lines.emplace_back(line); });
  EXPECT_FALSE(TKeyboardController::textFieldShouldChangeCharacters("a"));
  EXPECT_TRUE(recorder.events.empty());
  EXPECT_EQ(lines, std::vector<std::string>{"ERROR: Received text entry before Platform "
                                            "initialized.  This should be impossible."});
}

}  // namespace
}  // namespace FW51
