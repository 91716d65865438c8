#include "game/screens/text_edit_extra.h"

#include <gtest/gtest.h>

#include <string>

#include "game/session/lua_helpers.h"
#include "game/testing/screens_test_support.h"
#include "windows/button.h"
#include "windows/text.h"

namespace {

using screens_test::ScreensTest;

class TextEditExtraTest : public ScreensTest {
 protected:
  // A dialog with the text edit "edit" (the test font, the extra keys) and the button "ok".
  TTextEditExtra* Make(const std::string& keys) {
    Open("windows/edit.lua",
         "MakeDialog{ Window{ name = 'form', w = 400, h = 200,\n"
         "  TextEdit{ name = 'edit', w = 200, h = 20, font = { 'fonts/test.mvec', 10 }, " +
             keys +
             " },\n"
             "  Button{ name = 'ok', x = 0, y = 40, w = 10, h = 10 } } }");
    return FW51::window_cast<TTextEditExtra>(Find("edit"));
  }
  static void Type(TTextEditExtra* edit, const std::string& text) {
    for (char c : text) edit->OnChar(FW51::str(static_cast<int>(c)));
  }
  static void Backspace(TTextEditExtra* edit) { edit->OnChar(FW51::str(127)); }
  // A press and its release on the text edit; the release's answer.
  static bool Tap(TTextEditExtra* edit, const FW51::TPoint& point) {
    edit->OnMouseDown(point);
    return edit->OnMouseUp(point);
  }
  static std::string Text(const TTextEditExtra* edit) { return edit->GetLabel().c_str(); }
  bool OkShown() {
    return Find("ok")->HasFlags(FW51::TWindow::kFlagVisible | FW51::TWindow::kFlagEnabled);
  }
  bool OkHidden() {
    return !Find("ok")->HasFlags(FW51::TWindow::kFlagVisible) &&
           !Find("ok")->HasFlags(FW51::TWindow::kFlagEnabled);
  }
};

TEST_F(TextEditExtraTest, AWindowFileTextEditIsTheGamesOneOverTheEnginesChain) {
  TTextEditExtra* edit = Make("");
  ASSERT_NE(edit, nullptr);
  EXPECT_STREQ(edit->ClassName(), "TTextEditExtra");
  for (const void* id : {TTextEditExtra::ClassId(), FW51::TTextEdit::ClassId(),
                         FW51::TText::ClassId(), FW51::TWindow::ClassId()}) {
    EXPECT_TRUE(edit->IsKindOf(id));
  }
  EXPECT_FALSE(edit->IsKindOf(FW51::TButton::ClassId()));
  EXPECT_TRUE(edit->IsCleared()) << "nothing to clear without \"clearinitial\"";
}

TEST_F(TextEditExtraTest, TheEnableWindowFollowsWhetherTheTextIsEmpty) {
  TTextEditExtra* edit = Make("enablewindow = 'ok'");
  ASSERT_NE(edit, nullptr);
  Type(edit, "a");
  EXPECT_TRUE(OkShown());
  Backspace(edit);
  EXPECT_EQ(Text(edit), "");
  EXPECT_TRUE(OkHidden()) << "one character less than one";
  Type(edit, "ab");
  Backspace(edit);
  EXPECT_EQ(Text(edit), "a");
  EXPECT_TRUE(OkShown());
  // A backspace on the empty text is refused and changes nothing.
  Backspace(edit);
  EXPECT_TRUE(OkHidden());
  Backspace(edit);
  EXPECT_TRUE(OkHidden());
}

TEST_F(TextEditExtraTest, ARefusedCharacterLeavesTheEnableWindowAlone) {
  TTextEditExtra* edit = Make("enablewindow = 'ok', length = 1");
  ASSERT_NE(edit, nullptr);
  Type(edit, "a");
  ASSERT_TRUE(OkShown());
  EnableWindow(Find("ok"), 0);
  Type(edit, "b");
  EXPECT_EQ(Text(edit), "a");
  EXPECT_TRUE(OkHidden());
}

TEST_F(TextEditExtraTest, AMissingEnableWindowIsSkipped) {
  TTextEditExtra* edit = Make("enablewindow = 'nowhere'");
  ASSERT_NE(edit, nullptr);
  Type(edit, "ab");
  Backspace(edit);
  EXPECT_EQ(Text(edit), "a");
  EXPECT_TRUE(OkShown());
}

TEST_F(TextEditExtraTest, TheFirstTapEmptiesThePromptWithoutTheBaseReleaseHandling) {
  TTextEditExtra* edit = Make("label = 'Your name', clearinitial = true, enablewindow = 'ok'");
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(Text(edit), "Your name");
  EXPECT_FALSE(edit->IsCleared());
  // The release of the click that showed the field, pressed on a button where the field now
  // lies, is no tap on it.
  EXPECT_FALSE(edit->OnMouseUp(FW51::TPoint(5, 5)));
  EXPECT_EQ(Text(edit), "Your name");
  EXPECT_TRUE(Tap(edit, FW51::TPoint(5, 5))) << "the clearing handles the release";
  EXPECT_EQ(Text(edit), "");
  EXPECT_FALSE(Tap(edit, FW51::TPoint(5, 5))) << "then the window's own answer";
  Type(edit, "b");
  EXPECT_EQ(Text(edit), "b");
  EXPECT_TRUE(OkShown());
}

TEST_F(TextEditExtraTest, TheFirstKeyReplacesThePromptAndAnEditKeyOnlyEmptiesIt) {
  TTextEditExtra* edit = Make("label = 'Your name', clearinitial = true");
  ASSERT_NE(edit, nullptr);
  Type(edit, "x");
  EXPECT_EQ(Text(edit), "x");
  EXPECT_EQ(edit->GetCursor(), 1);

  edit = Make("label = 'Your name', clearinitial = true");
  ASSERT_NE(edit, nullptr);
  Backspace(edit);
  EXPECT_EQ(Text(edit), "");
  EXPECT_EQ(edit->GetCursor(), 0) << "nothing erased before the emptied text";
  Type(edit, "yz");
  EXPECT_EQ(Text(edit), "yz");
}

TEST_F(TextEditExtraTest, LosingTheFocusArmsTheClearingAgainUnlessToldNot) {
  // By default a tap after a loss of focus clears the text, though "clearinitial" was off.
  TTextEditExtra* edit = Make("label = 'Kept'");
  ASSERT_NE(edit, nullptr);
  EXPECT_FALSE(Tap(edit, FW51::TPoint(1, 1)));
  EXPECT_EQ(Text(edit), "Kept");
  windows->SetFocus(edit);
  EXPECT_TRUE(edit->IsEditing());
  // The window manager does not tell the old focus; the game's focus change does.
  edit->OnLoseFocus(dialog);
  windows->SetFocus(dialog);
  EXPECT_FALSE(edit->IsCleared());
  EXPECT_FALSE(edit->IsEditing());
  EXPECT_TRUE(Tap(edit, FW51::TPoint(1, 1)));
  EXPECT_EQ(Text(edit), "");

  // Without "resetclearinitial" a loss of focus disarms it.
  edit = Make("label = 'Prompt', clearinitial = true, resetclearinitial = false");
  ASSERT_NE(edit, nullptr);
  windows->SetFocus(edit);
  edit->OnLoseFocus(dialog);
  EXPECT_TRUE(edit->IsCleared());
  EXPECT_FALSE(Tap(edit, FW51::TPoint(1, 1)));
  EXPECT_EQ(Text(edit), "Prompt");
}

}  // namespace
