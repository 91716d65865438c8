/*
 * Types into a name panel built from a Lua string and checks when its OK button is offered and
 * which messages the panel consumes. Make opens the panel and keeps the text edit for Type, so
 * Make has to come first. Type sends the keys and then delivers the messages they caused, which is
 * when the panel reacts.
 */
#include "game/screens/enter_name.h"

#include <gtest/gtest.h>

#include <string>

#include "game/screens/text_edit_extra.h"
#include "game/testing/screens_test_support.h"
#include "windows/button.h"
#include "windows/message.h"

namespace {

using screens_test::ScreensTest;

class EnterNameTest : public ScreensTest {
 protected:
  // The panel with its text edit (its extra keys) and OK button.
  TEnterName* Make(const std::string& editKeys) {
    // The extra keys are pasted into the text edit's table, so a test can give the field a
    // starting label. A field of another type leaves edit null.
    Open("windows/entername.lua",
         "MakeDialog{ EnterNameWindow{ name = 'entry', w = 400, h = 200,\n"
         "  TextEdit{ name = 'nameedit', w = 200, h = 20, font = { 'fonts/test.mvec', 10 }, " +
             editKeys +
             " },\n"
             "  Button{ name = 'enterok', y = 40, w = 10, h = 10 } } }");
    edit = FW51::window_cast<TTextEditExtra>(Find("nameedit"));
    if (edit) windows->SetFocus(edit);
    return FW51::window_cast<TEnterName>(Find("entry"));
  }
  // Types the text into the field, the change messages delivered.
  void Type(const std::string& text) {
    // One key press for each character; the messages are delivered once, after the last of them.
    for (char c : text) edit->OnChar(FW51::str(static_cast<int>(c)));
    windows->DispatchMessages();
  }
  bool OkShown() {
    return Find("enterok")->HasFlags(FW51::TWindow::kFlagVisible | FW51::TWindow::kFlagEnabled);
  }

  TTextEditExtra* edit = nullptr;
};

TEST_F(EnterNameTest, OkIsOfferedOnlyWhileANameIsTyped) {
  ASSERT_NE(Make(""), nullptr);
  ASSERT_NE(edit, nullptr);
  EXPECT_FALSE(OkShown()) << "an empty name at first";
  Type("N");
  EXPECT_TRUE(OkShown());
  // The hidden button also leaves its hover state.
  auto* ok = FW51::window_cast<FW51::TButton>(Find("enterok"));
  ok->SetButtonState(FW51::TButton::kHover);
  // The character 0x7f takes back the single letter, so the field is empty again.
  Type("\x7f");
  EXPECT_FALSE(OkShown());
  EXPECT_EQ(ok->GetButtonState(), FW51::TButton::kNormal);
}

// The panel only ever hides OK when it opens; with a text in the field it leaves the button alone.
TEST_F(EnterNameTest, AFieldWithATextKeepsOkAsItIs) {
  ASSERT_NE(Make("label = 'Nelo'"), nullptr);
  EXPECT_TRUE(OkShown());
}

TEST_F(EnterNameTest, OnlyTextChangesAreTakenAndOthersGoOn) {
  TEnterName* entry = Make("");
  ASSERT_NE(entry, nullptr);
  FW51::TMessage press(FW51::TMessage::kButtonPress, "enterok", nullptr);
  EXPECT_FALSE(entry->OnMessage(&press));
  FW51::TMessage changed(FW51::TMessage::kTextEditChanged, "nameedit", nullptr);
  // The message is handed straight to the panel with the field still empty: it is consumed, and OK
  // stays hidden.
  EXPECT_TRUE(entry->OnMessage(&changed));
  EXPECT_FALSE(OkShown());
}

TEST_F(EnterNameTest, WithoutANameFieldOkIsHiddenAndChangesGoOn) {
  // A plain text bears the field's name here. Its label 'plain' does not count as a typed name,
  // because the panel accepts only a text edit.
  Open("windows/entername.lua",
       "MakeDialog{ EnterNameWindow{ name = 'entry', w = 400, h = 200,\n"
       "  Text{ name = 'nameedit', w = 200, h = 20, label = 'plain' },\n"
       "  Button{ name = 'enterok', y = 40, w = 10, h = 10 } } }");
  auto* entry = FW51::window_cast<TEnterName>(Find("entry"));
  ASSERT_NE(entry, nullptr);
  EXPECT_FALSE(OkShown());
  FW51::TMessage changed(FW51::TMessage::kTextEditChanged, "nameedit", nullptr);
  EXPECT_FALSE(entry->OnMessage(&changed));

  // And a panel without OK is left alone.
  Open("windows/bare.lua", "MakeDialog{ EnterNameWindow{ name = 'bare', w = 10, h = 10 } }");
  auto* bare = FW51::window_cast<TEnterName>(Find("bare"));
  ASSERT_NE(bare, nullptr);
  EXPECT_FALSE(bare->OnMessage(&changed));
}

}  // namespace
