#include "game/screens/text_drop_button.h"

#include <gtest/gtest.h>

#include <string>

#include "game/screens/mouse_cursor.h"
#include "game/screens/screens_test_support.h"
#include "windows/layered_window.h"
#include "windows/text.h"

namespace {

class TextDropButtonTest : public screens_test::ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    // The button has no window type of its own; the test gives it one.
    windows->RegisterWindowClass("TextDropButton", &TTextDropButton::Create);
  }
  void TearDown() override {
    TMouseCursor::DestroyInstance();
    ScreensTest::TearDown();
  }

  TTextDropButton* Make(const std::string& keys) {
    Open("windows/button.lua", "MakeDialog{ Window{ name = 'row', w = 400, h = 200,"
                               "  TextDropButton{ name = 'drop', x = 10, y = 20, w = 100, h = 40, " +
                                   keys +
                                   "    Text{ name = 'label', x = 5, y = 6, w = 80, h = 20 } } } }");
    return FW51::window_cast<TTextDropButton>(Find("drop"));
  }
  // Takes the row with the button out of the dialog and deletes it.
  void DeleteRow() {
    FW51::TWindow* row = Find("row");
    row->GetParent()->RemoveChild(row);
    delete row;
  }
  static int Cursor() { return TMouseCursor::GetInstance()->GetCurrent(); }
  FW51::TPoint Label() {
    const FW51::TRect rect = Find("label")->GetRect();
    return {rect.left, rect.top};
  }
};

TEST_F(TextDropButtonTest, ItAnswersToItsOwnIdAndTheButtonsChain) {
  TTextDropButton* button = Make("");
  ASSERT_NE(button, nullptr);
  EXPECT_STREQ(button->ClassName(), "TTextDropButton");
  EXPECT_TRUE(button->IsKindOf(TTextDropButton::ClassId()));
  EXPECT_TRUE(button->IsKindOf(FW51::TButton::ClassId()));
  EXPECT_TRUE(button->IsKindOf(FW51::TLayeredWindow::ClassId()));
  EXPECT_TRUE(button->IsKindOf(FW51::TWindow::ClassId()));
  EXPECT_FALSE(button->IsKindOf(FW51::TText::ClassId()));
}

TEST_F(TextDropButtonTest, ThePressedLabelDropsByTheOffsetsAndTheCursorFollowsTheState) {
  TTextDropButton* button = Make("xoffset = 2, yoffset = 3,");
  ASSERT_NE(button, nullptr);
  // It grew by the offsets so that the dropped label stays inside.
  EXPECT_EQ(button->GetWidth(), 102);
  EXPECT_EQ(button->GetHeight(), 43);
  const FW51::TPoint raised = Label();

  button->SetButtonState(FW51::TButton::kPressed);
  EXPECT_EQ(Cursor(), TMouseCursor::kClick2);
  EXPECT_EQ(Label(), FW51::TPoint(raised.x + 2, raised.y + 3));
  button->SetButtonState(FW51::TButton::kHover);
  EXPECT_EQ(Cursor(), TMouseCursor::kClick);
  EXPECT_EQ(Label(), raised);
  button->SetButtonState(FW51::TButton::kPressed);
  button->SetButtonState(FW51::TButton::kNormal);
  EXPECT_EQ(Cursor(), TMouseCursor::kArrow);
  EXPECT_EQ(Label(), raised);
  EXPECT_FALSE(button->IsLabelDropped());
}

TEST_F(TextDropButtonTest, UnderADisabledParentNeitherTheCursorNorTheLabelMoves) {
  TTextDropButton* button = Make("xoffset = 2, yoffset = 3,");
  ASSERT_NE(button, nullptr);
  const FW51::TPoint raised = Label();
  FW51::TWindow* row = Find("row");
  row->SetFlags(row->GetFlags() & ~FW51::TWindow::kFlagEnabled);
  button->SetButtonState(FW51::TButton::kPressed);
  EXPECT_EQ(Cursor(), TMouseCursor::kArrow);
  EXPECT_EQ(Label(), raised);
  // The button's own state change still shows the state.
  EXPECT_EQ(button->GetButtonState(), FW51::TButton::kPressed);
}

TEST_F(TextDropButtonTest, AButtonThatChangedTheCursorPutsTheArrowBackWhenItGoes) {
  TTextDropButton* button = Make("");
  ASSERT_NE(button, nullptr);
  button->SetButtonState(FW51::TButton::kHover);
  ASSERT_EQ(Cursor(), TMouseCursor::kClick);
  DeleteRow();
  EXPECT_EQ(Cursor(), TMouseCursor::kArrow);

  // One that never changed it leaves the cursor alone.
  button = Make("");
  TMouseCursor::GetInstance()->SetCursor(TMouseCursor::kGrab);
  DeleteRow();
  EXPECT_EQ(Cursor(), TMouseCursor::kGrab);
}

}  // namespace
