/*
 * Drives the more-games dialog through simulated time and touches and checks its slide, its
 * closing and its place on the modal stack. The fixture writes content for three games, builds a
 * tab and opens the dialog through it, so a test starts with the slide at its beginning. Step then
 * advances the clock, and the expected places follow from 30 ms steps over a 0.5 s slide of 190
 * pixels. The last test drops that dialog and builds an empty one of its own.
 */
#include "services/more_games.h"

#include <gtest/gtest.h>

#include <string>

#include "services/more_games_list.h"
#include "services/more_games_widget.h"
#include "services/promo_test_support.h"
#include "services/tap_swipe_gesture.h"
#include "sprites/sprite.h"

namespace {

using services_testing::PromoTest;

// The dialog the free-to-play tab opens: its 40 high header strip and 3 rows of 50.
class MoreGamesTest : public PromoTest {
 protected:
  void SetUp() override {
    PromoTest::SetUp();
    WriteContent(3);
    Build("MoreGamesWidgetFreemium{ name = 'tab' }");
    auto* tab = Find<TMoreGamesWidgetFreemium>("tab");
    ASSERT_NE(tab, nullptr);
    tab->OpenDialog();
    // Stays null when no dialog came up, so the tests that use it assert it first.
    dialog = FindDialog();
  }

  // Looks only at the direct children of the top modal window, and answers null if that window has
  // another name.
  TMoreGames* FindDialog() {
    FW51::TWindow* top = windows->GetTopModal();
    if (!top || top->GetName() != FW51::str("xselldialog")) return nullptr;
    for (FW51::TWindow* child : top->GetChildren()) {
      if (auto* found = FW51::window_cast<TMoreGames>(child)) return found;
    }
    return nullptr;
  }

  int Y() const { return dialog->GetRect().top; }

  TMoreGames* dialog = nullptr;
};

TEST_F(MoreGamesTest, TheDialogSlidesUpByTheHeaderAndTheListIn30MsSteps) {
  ASSERT_NE(dialog, nullptr);
  EXPECT_STREQ(dialog->ClassName(), "TMoreGames");
  EXPECT_TRUE(dialog->HasFlags(FW51::TWindow::kFlagDeviceRelative));
  EXPECT_EQ(dialog->GetSlideState(), TMoreGames::kOpening);
  EXPECT_EQ(dialog->GetClosedY(), 0);
  // Sliding up means a negative top: 40 for the header plus 3 x 50 for the rows gives -190.
  EXPECT_EQ(dialog->GetOpenY(), -(40 + 150));
  EXPECT_EQ(dialog->GetWidth(), kWidth);
  // The window is two screens high because its content starts one screen down, out of sight until
  // the slide lifts it.
  EXPECT_EQ(dialog->GetHeight(), 2 * kHeight);
  FW51::TWindow* container = Find("moregameslist_viewcontainer");
  ASSERT_NE(container, nullptr);
  EXPECT_EQ(container->GetRect(), FW51::TRect(0, kHeight + 40, kWidth, kHeight + 40 + 150));
  EXPECT_EQ(Y(), 0);

  // 29 ms pass: the step is not due yet.
  Step(29);
  EXPECT_EQ(Y(), 0);
  for (int n = 1; n <= 16; ++n) {
    // The first step adds the 1 ms missing after the 29 above, which makes 30 ms in all.
    Step(n == 1 ? 1 : 30);
    // The share of the slide still to go: after step 1 it is 0.94, so the top is -190 x 0.06 =
    // -11.4, cut to -11; after step 16 it is 0.04, giving -182. The tolerance of 1 absorbs float
    // rounding at the cut.
    const float t = (0.5f - 0.03f * static_cast<float>(n)) / 0.5f;
    EXPECT_NEAR(Y(), static_cast<int>(-190.0f * (1.0f - t)), 1) << n;
    EXPECT_EQ(dialog->GetSlideState(), TMoreGames::kOpening) << n;
  }
  // The 17th step passes 0.5 s: open, exactly at the open place; the steps stop.
  Step(30);
  EXPECT_EQ(Y(), -190);
  EXPECT_EQ(dialog->GetSlideState(), TMoreGames::kOpen);
  // This is the modal copy that heads the dialog, not the "tab" that opened it.
  auto* freemium = Find<TMoreGamesWidgetFreemium>("moregameswidgetfreemium");
  ASSERT_NE(freemium, nullptr);
  EXPECT_FALSE(freemium->GetCross()->IsVisible()) << "the cross hides when the slide is done";
  for (int n = 0; n < 5; ++n) Step(30);
  EXPECT_EQ(Y(), -190);
}

TEST_F(MoreGamesTest, CloseWhileOpeningJumpsOpenSlidesDownAndPopsTheDialog) {
  ASSERT_NE(dialog, nullptr);
  // Five steps make 0.15 s, so the dialog stands at about -57 when Close arrives.
  for (int n = 0; n < 5; ++n) Step(30);
  EXPECT_LT(Y(), 0);
  EXPECT_GT(Y(), -190);
  dialog->Close();
  EXPECT_TRUE(dialog->IsClosing());
  EXPECT_EQ(dialog->GetSlideState(), TMoreGames::kClosing);
  // The way down starts from the full -190 and not from -57: 190 x 0.94 = 178.6, so the top is
  // -178.
  Step(30);
  // 30 ms of the 0.5 s down: almost at the open place.
  EXPECT_EQ(Y(), static_cast<int>(-190.0f * (0.47f / 0.5f)));
  // A second Close changes nothing: the slide goes on from where it is.
  dialog->Close();
  Step(30);
  EXPECT_EQ(Y(), static_cast<int>(-190.0f * (0.44f / 0.5f)));
  // Steps 3 to 16 bring the way down to 0.48 s, just short of its end, so the dialog and the text
  // must still be there.
  for (int n = 3; n <= 16; ++n) Step(30);
  EXPECT_STREQ(windows->GetTopModal()->GetName().c_str(), "xselldialog");
  ASSERT_NE(network->GetMoreGamesText(), nullptr);
  Step(30);
  // Closed: "PopModal('xselldialog')" ran and the more-games text was freed.
  EXPECT_EQ(network->GetMoreGamesText(), nullptr);
  windows->Update();
  EXPECT_EQ(windows->GetTopModal(), menu);
}

TEST_F(MoreGamesTest, APressAboveTheListClosesTheDialog) {
  ASSERT_NE(dialog, nullptr);
  // Twenty steps are three more than the 17 the slide takes.
  for (int n = 0; n < 20; ++n) Step(30);
  ASSERT_EQ(dialog->GetSlideState(), TMoreGames::kOpen);
  auto* list = Find<TMoreGamesList>("moregameslist");
  ASSERT_NE(list, nullptr);
  // The tab (32) and its strip (40) above the list (150).
  EXPECT_FLOAT_EQ(list->GetPressTop(), static_cast<float>(kHeight - 150 - 72));
  // The touch at y 100 counts as above the list only while kHeight is over 322, since the press
  // top is kHeight - 222.
  EXPECT_FALSE(Touch(FW51::TEvent::TTouchInfo::kBegan, 300, 100, 1000));
  Touch(FW51::TEvent::TTouchInfo::kEnded, 300, 100, 1010);
  EXPECT_TRUE(dialog->IsClosing());
  // Checked while the dialog is still sliding down: the list must stop taking gestures when
  // closing starts, not when it ends.
  EXPECT_FALSE(FW51::TTouchDispatcher::GetInstance()->IsRegistered(list->GetTapSwipeGesture()));
  for (int n = 0; n < 20; ++n) Step(30);
  EXPECT_EQ(windows->GetTopModal(), menu);
}

TEST_F(MoreGamesTest, WithoutAMeasuredButtonOrAListTheDialogStaysWhereItIs) {
  // Removes the fixture's dialog, so the steps below concern only "empty".
  Lua("PopModal('xselldialog')");
  windows->Update();
  Build("MoreGames{ name = 'empty' }");
  auto* empty = Find<TMoreGames>("empty");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->GetOpenY(), 0);
  // The slide still runs its full time and ends as open, although its start and its end are both
  // 0.
  for (int n = 0; n < 20; ++n) Step(30);
  EXPECT_EQ(empty->GetSlideState(), TMoreGames::kOpen);
  EXPECT_EQ(empty->GetRect().top, 0);
}

}  // namespace
