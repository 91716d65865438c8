#include "platform/keyboard_controller.h"
#include "platform/engine_platform.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/platform.h"
#include "core/system.h"
#include "platform/gl_view.h"
#include "platform/platform_data.h"
#include "platform/platform_test_support.h"
#include "testing/gl_context.h"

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
  EXPECT_FALSE(TKeyboardController::textFieldShouldChangeCharacters("ab\xc3\xa9"));
  EXPECT_EQ(Seen(), Join({Triple('a'), Triple('b'), Triple(0xE9)}));
}

TEST_F(KeyboardControllerTest, BrokenUtf8BytesAreSkipped) {
  TKeyboardController::OnTextInput("x\xff\xc3y");
  EXPECT_EQ(Seen(), Join({Triple('x'), Triple('y')}));
}

TEST_F(KeyboardControllerTest, BackspaceAndReturn) {
  kxtest::TScopedGLContext context;
  ASSERT_TRUE(context.IsValid());
  TGLView* view = TGLView::getInstance();
  view->exposeKeyboard();
  EXPECT_TRUE(view->IsKeyboardExposed());
  EXPECT_TRUE(SDL_IsTextInputActive());

  TKeyboardController::OnKeyDown(SDLK_BACKSPACE);
  EXPECT_EQ(Seen(), Triple(127));
  EXPECT_TRUE(view->IsKeyboardExposed());

  recorder.events.clear();
  TKeyboardController::OnKeyDown(SDLK_RETURN);
  EXPECT_EQ(Seen(), Triple(13));
  EXPECT_FALSE(view->IsKeyboardExposed());
  EXPECT_FALSE(SDL_IsTextInputActive());

  recorder.events.clear();
  TKeyboardController::OnKeyDown(SDLK_a);
  EXPECT_TRUE(recorder.events.empty());
}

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
