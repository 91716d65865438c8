/*
 * Tests the drop button through buttons built from a small window script, never constructed by
 * hand. Each test passes its own style keys to the fixture, drives the button by setting its state
 * or by moving a fake clock and calling its draw or animate step, then reads the result from the
 * shared cursor, the label's rectangle or the children's flags. The cursor is a singleton that
 * outlives a button, so the fixture destroys it after each test. Only the frame request test needs
 * a graphics context, because it draws the whole window tree.
 */
#include "game/screens/text_drop_button.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/screens/mouse_cursor.h"
#include "game/testing/screens_test_support.h"
#include "testing/gl_context.h"
#include "windows/layered_window.h"
#include "windows/modal_window.h"
#include "windows/text.h"

namespace {

using screens_test::ScreensTest;

// Keys are pasted into the script ahead of the label child, so a non-empty string must end with a
// comma. The button sits inside "row", which gives tests an ancestor to disable and a subtree to
// delete without touching the dialog.
class TextDropButtonTest : public ScreensTest {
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
    Open("windows/button.lua",
         "MakeDialog{ Window{ name = 'row', w = 400, h = 200,"
         "  TextDropButton{ name = 'drop', x = 10, y = 20, w = 100, h = 40, " +
             keys + "    Text{ name = 'label', x = 5, y = 6, w = 80, h = 20 } } } }");
    return FW51::window_cast<TTextDropButton>(Find("drop"));
  }
  // The names of the button's children that are shown and enabled.
  std::vector<std::string> ShownParts() {
    // Parts come out in the fixed order of this list, not in child order, so "label", when shown,
    // is the last entry. Tests rely on that when they read back(). A part with just one of the two
    // flags is left out.
    std::vector<std::string> shown;
    for (const char* part : {"image0", "image1", "image2", "image3", "label"}) {
      const FW51::TWindow* window = dialog->FindChild(part, -1);
      if (window && window->HasFlags(FW51::TWindow::kFlagVisible | FW51::TWindow::kFlagEnabled)) {
        shown.push_back(part);
      }
    }
    return shown;
  }
  // Takes the row with the button out of the dialog and deletes it.
  void DeleteRow() {
    // RemoveChild comes first so that the parent no longer lists the row when it is deleted. The
    // button goes with the row, so a pointer from Make must not be used afterwards.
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
  // Taken after Init has grown the button, so the later comparisons measure the drop alone.
  const FW51::TPoint raised = Label();

  button->SetButtonState(FW51::TButton::kPressed);
  EXPECT_EQ(Cursor(), TMouseCursor::kClick2);
  EXPECT_EQ(Label(), FW51::TPoint(raised.x + 2, raised.y + 3));
  button->SetButtonState(FW51::TButton::kHover);
  EXPECT_EQ(Cursor(), TMouseCursor::kClick);
  EXPECT_EQ(Label(), raised);
  // Pressed again so that the return to normal starts from a dropped label; from hover the label
  // would already be up.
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
  // Only the row loses the flag. The button keeps its own, so this fails if the check stops at the
  // button instead of walking up its ancestors.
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
  // The grab cursor is set past the button, so an unconditional reset in the destructor would show
  // up here as the arrow.
  TMouseCursor::GetInstance()->SetCursor(TMouseCursor::kGrab);
  DeleteRow();
  EXPECT_EQ(Cursor(), TMouseCursor::kGrab);
}

TEST_F(TextDropButtonTest, AFlashingButtonVanishesForTheLastFifthOfEverySecond) {
  // Pictures for the four states make the layers "image0" to "image3".
  for (const char* picture : {"pics/up", "pics/down"}) WritePng(picture, 8, 8, {9, 9, 9, 255});
  TTextDropButton* button =
      Make("flash = 1, graphics = { 'pics/up', 'pics/up', 'pics/down', 'pics/up' },");
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->IsFlashing());
  ASSERT_NE(button->GetAnimTask(), nullptr);
  EXPECT_EQ(button->GetAnimTask()->GetDelay(), 20) << "redrawn every 20 ms";

  // The phase is the clock modulo 1000: 5800 gives 800, the first hidden millisecond, while 6799
  // gives 799, the last shown one.
  now->Set(5800);
  button->Draw();
  EXPECT_TRUE(ShownParts().empty());
  now->Set(6799);
  button->Draw();
  EXPECT_EQ(ShownParts(), (std::vector<std::string>{"image0", "label"}));
  button->SetButtonState(FW51::TButton::kHover);
  now->Set(7000);
  button->Draw();
  const std::vector<std::string> hover = ShownParts();
  EXPECT_NE(std::find(hover.begin(), hover.end(), "image2"), hover.end())
      << "the picture of the visual state";
  EXPECT_EQ(hover.back(), "label");

  // Under a pop-up the button keeps whatever its children show.
  auto* popup = new FW51::TModalWindow();
  windows->PushModal(popup);
  // 7900 lies in the hidden part of its second, so without the pop-up on top this draw would hide
  // the label.
  now->Set(7900);
  button->Draw();
  EXPECT_EQ(ShownParts().back(), "label");
}

TEST_F(TextDropButtonTest, AFlashingButtonAsksForAFrameOnlyWhenItShowsOrHides) {
  kxtest::TScopedGLContext context(64, 48);
  ASSERT_TRUE(context.IsValid());
  StartRenderer(64, 48);
  for (const char* picture : {"pics/up", "pics/down"}) WritePng(picture, 8, 8, {9, 9, 9, 255});
  TTextDropButton* button =
      Make("flash = 1, graphics = { 'pics/up', 'pics/up', 'pics/down', 'pics/up' },");
  ASSERT_NE(button, nullptr);
  // Each row is judged against the phase drawn at the row before it. 5800 hides and asks for a
  // frame, 5900 is still hidden and does not; 7850 follows 6500, so it asks although the exact
  // switch at 6800 was skipped.
  const struct {
    uint32_t time;
    bool redraw;
  } cases[] = {{5100, false}, {5700, false}, {5800, true},  {5900, false},
               {5999, false}, {6000, true},  {6500, false}, {7850, true}};
  // The first picture shows the button as the flash has it.
  now->Set(5000);
  windows->Draw();
  for (const auto& c : cases) {
    windows->Draw();
    ASSERT_FALSE(windows->IsDirty()) << c.time << ": drawing changed nothing more";
    now->Set(c.time);
    EXPECT_TRUE(button->Animate());
    EXPECT_EQ(windows->IsDirty(), c.redraw) << c.time;
  }
  // Put away, it asks for none.
  button->SetFlags(button->GetFlags() & ~FW51::TWindow::kFlagVisible);
  // The last case left the screen marked for redrawing; this draw clears that, so the checks below
  // see only what Animate asks for.
  windows->Draw();
  for (const uint32_t time : {8000u, 8800u, 9000u}) {
    now->Set(time);
    EXPECT_TRUE(button->Animate());
    EXPECT_FALSE(windows->IsDirty()) << time << ", hidden";
  }
}

TEST_F(TextDropButtonTest, OnlyAFlashValueOfExactlyOneFlashes) {
  for (const char* keys : {"", "flash = 2,", "flash = 0.5,"}) {
    TTextDropButton* button = Make(keys);
    ASSERT_NE(button, nullptr) << keys;
    EXPECT_FALSE(button->IsFlashing()) << keys;
    // 900 ms into the second a flashing button would be hidden, so a label still shown proves that
    // the value did not switch the flash on.
    now->Set(5900);
    button->Draw();
    EXPECT_EQ(ShownParts(), (std::vector<std::string>{"label"})) << keys;
    DeleteRow();
  }
}

}  // namespace
