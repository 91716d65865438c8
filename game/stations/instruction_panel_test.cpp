/*
 * Checks the instruction panel against tables evaluated in a real Lua script: what Load reads, how
 * the language sets the text size, and which window edge places the parts. Each test builds its
 * panel on the stack and fills it through the fixture's Load, which stores the table in a Lua
 * global first. The language cases change the process environment and put it back through a scoped
 * object.
 */
#include "game/stations/instruction_panel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "game/stations/cooking_gesture_window.h"
#include "game/stations/cooking_support.h"
#include "game/testing/stations_test_support.h"
#include "script/lua_table.h"
#include "sprites/animated_sprite.h"
#include "sprites/text_graphic.h"

namespace {

// The window with its edge set by the test.
class TEdgeWindow : public TCookingGestureWindow {
 public:
  // Writes the base class's edge directly, so a test can move the window without any layout work.
  void SetEdge(EDock edge) { dock = edge; }
};

// LC_ALL set for as long as it lives.
class TLanguage {
 public:
  explicit TLanguage(const char* locale) {
    // The old value is copied into a string before setenv, because the pointer from getenv may no
    // longer hold it afterwards.
    if (const char* old = std::getenv("LC_ALL")) saved = old;
    setenv("LC_ALL", locale, 1);
  }
  ~TLanguage() {
    if (saved) {
      setenv("LC_ALL", saved->c_str(), 1);
    } else {
      // A variable that was unset before is removed again, as an empty value would not be the same
      // as none.
      unsetenv("LC_ALL");
    }
  }

 private:
  std::optional<std::string> saved;
};

constexpr const char kInstructions[] = R"({anim = "cooking/hand", text = "HELLO",
    animOffsets = {top = {x = 10, y = 20, orientation = 0.5}, left = {x = -30.7, y = 40}},
    textOffsets = {top = {x = 1, y = 2}, right = {x = 3, y = 4}}})";

class InstructionPanelTest : public stations_test::StationsTest {
 protected:
  void Load(TInstructionPanel& panel, const char* lua) {
    Eval(std::string("TestInstructions = ") + lua);
    const TLuaTablePtr table(script->GetGlobalTable("TestInstructions"));
    // A failed assertion here leaves only this helper; the calling test goes on with an unloaded
    // panel.
    ASSERT_NE(table, nullptr);
    panel.Load(*table);
  }
};

TEST_F(InstructionPanelTest, ReadsTheAnimationTheTextAndTheirPlacesPerEdge) {
  Anim("cooking/hand", 3);
  TInstructionPanel panel;
  Load(panel, kInstructions);
  EXPECT_TRUE(panel.HasAnimation());
  ASSERT_NE(panel.GetAnimation(), nullptr);
  EXPECT_FALSE(panel.GetAnimation()->IsAnimating(0)) << "stopped until its first update";
  EXPECT_EQ(panel.GetAnimationLayout().GetPoint(eDockTop), FW51::TPoint(10, 20));
  EXPECT_FLOAT_EQ(panel.GetAnimationLayout().GetOrientation(eDockTop), 0.5f);
  // The x of -30.7 is cut towards zero, giving -30 and not -31.
  EXPECT_EQ(panel.GetAnimationLayout().GetPoint(eDockLeft), FW51::TPoint(-30, 40));
  // The table has no "right" entry for the animation, so that edge reads as no offset.
  EXPECT_EQ(panel.GetAnimationLayout().GetPoint(eDockRight), FW51::TPoint(0, 0));
  EXPECT_EQ(panel.GetTextLayout().GetPoint(eDockRight), FW51::TPoint(3, 4));
  ASSERT_NE(panel.GetText(), nullptr);
  EXPECT_EQ(panel.GetText()->GetText(),
            FW51::str("<outline color='000000' size='2'>Hello</outline>"));
  EXPECT_EQ(panel.GetText()->GetWidth(), TInstructionPanel::kTextBox);
  EXPECT_EQ(panel.GetText()->GetFlags(), 5);
  EXPECT_EQ(panel.GetText()->GetColor().g, TInstructionPanel::kTextColor.g);

  panel.Update();
  EXPECT_TRUE(panel.GetAnimation()->IsAnimating(0)) << "the how-to loops";
}

TEST_F(InstructionPanelTest, TheTextIsLargeInEnglishAndSmallInEveryOtherLanguage) {
  const struct {
    const char* locale;
    int size;
  } cases[] = {{"en_GB.UTF-8", 30}, {"de_DE.UTF-8", 15}, {"ja_JP.UTF-8", 15}};
  for (const auto& c : cases) {
    // Set before the panel loads, since Load picks the size then and does not revisit it.
    TLanguage language(c.locale);
    TInstructionPanel panel;
    Load(panel, R"({text = "HELLO"})");
    ASSERT_NE(panel.GetText(), nullptr);
    EXPECT_EQ(panel.GetText()->GetRequestedSize(), c.size) << c.locale;
    EXPECT_FALSE(panel.HasAnimation());
  }
}

TEST_F(InstructionPanelTest, TheEdgeIsTheGestureWindowsWhileItLivesElseTheTop) {
  Anim("cooking/hand", 3);
  TInstructionPanel alone;
  Load(alone, kInstructions);
  EXPECT_EQ(alone.GetWindow(), nullptr);
  EXPECT_EQ(alone.GetDock(), eDockTop);

  auto* window = new TEdgeWindow();
  window->SetName(TCookingGestureWindow::kWindowName);
  dialog->AddChild(window, true);
  TInstructionPanel panel;
  Load(panel, kInstructions);
  EXPECT_EQ(panel.GetWindow(), window);
  EXPECT_EQ(panel.GetDock(), eDockTop);
  window->SetEdge(eDockLeft);
  EXPECT_EQ(panel.GetDock(), eDockLeft);
  panel.Draw(FW51::TPoint(100, 100));

  // Taken out of the dialog before it is deleted, while the panel still holds its pointer. The
  // next two calls therefore pass only if the panel checks that the window lives.
  dialog->RemoveChild(window);
  delete window;
  EXPECT_EQ(panel.GetDock(), eDockTop) << "a window gone is not read";
  panel.Draw(FW51::TPoint(100, 100));
}

}  // namespace
