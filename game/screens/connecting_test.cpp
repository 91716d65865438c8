/*
 * Checks the connection notices by building them from Lua text and counting dialog updates. The
 * fixture makes as many arrow windows as a test asks for, steps the dialog to a given update and
 * reads the shown arrows back as a string of digits. Expected strings follow from the update count
 * divided by six, modulo six.
 */
#include "game/screens/connecting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/testing/screens_test_support.h"

namespace {

using screens_test::ScreensTest;

class ConnectingTest : public ScreensTest {
 protected:
  TConnecting* OpenNotice(int arrows) {
    std::string file = "MakeDialog{ Connecting{ name = 'connecting', w = 400, h = 100,\n";
    for (int i = 0; i < arrows; ++i) {
      file += "  Window{ name = 'arrow" + std::to_string(i) + "', x = " + std::to_string(50 * i) +
              ", w = 40, h = 40 },\n";
    }
    Open("windows/connecting.lua", file + "} }");
    return FW51::window_cast<TConnecting>(Find("connecting"));
  }
  // The arrows shown, as their digits.
  std::string Lit() {
    std::string lit;
    for (int i = 0; i < 6; ++i) {
      const FW51::TWindow* arrow = Find(("arrow" + std::to_string(i)).c_str());
      // An arrow counts as lit when it is both visible and enabled; a missing arrow is passed
      // over.
      if (arrow && arrow->HasFlags(FW51::TWindow::kFlagVisible | FW51::TWindow::kFlagEnabled)) {
        lit += std::to_string(i);
      }
    }
    return lit;
  }
  // Runs the dialog's updates up to the count given.
  void UpdateTo(int count) {
    // The count is a total since the fixture began, not a number of further updates, so calls must
    // go upwards: 5, then 6, runs one more.
    while (updates < count) {
      Step(16);
      ++updates;
    }
  }
  int updates = 0;
};

TEST_F(ConnectingTest, TheArrowsLightOneMoreEverySixthUpdate) {
  ASSERT_NE(OpenNotice(6), nullptr);
  // Start-up leaves the sixth arrow alone; the first step, at update 6, puts it out.
  EXPECT_EQ(Lit(), "5") << "arrows 0 to 4 start hidden";
  UpdateTo(5);
  EXPECT_EQ(Lit(), "5");
  lines.clear();
  UpdateTo(6);
  EXPECT_EQ(Lit(), "0");
  EXPECT_TRUE(Traced("Connecting Screen Updated"));
  UpdateTo(12);
  EXPECT_EQ(Lit(), "01");
  UpdateTo(30);
  EXPECT_EQ(Lit(), "01234");
  UpdateTo(35);
  EXPECT_EQ(Lit(), "01234");
  UpdateTo(36);
  // 36 / 6 = 6, and 6 % 6 = 0, so no arrow is lit for the next six updates.
  EXPECT_EQ(Lit(), "");
  UpdateTo(42);
  EXPECT_EQ(Lit(), "0") << "the cycle repeats";
}

TEST_F(ConnectingTest, WithoutArrowsOnlyTheLinesAppear) {
  TConnecting* notice = OpenNotice(0);
  ASSERT_NE(notice, nullptr);
  lines.clear();
  UpdateTo(12);
  EXPECT_EQ(notice->GetTicks(), 12);
  // The line comes at updates 6 and 12, whether or not there are arrows to light.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Connecting Screen Updated"), 2);
}

TEST_F(ConnectingTest, TheFailureNoticeIsAPlainWindow) {
  Open("windows/failed.lua",
       "MakeDialog{ ConnectionFailed{ name = 'failed', w = 400, h = 100,"
       "  Text{ name = 'message', w = 300, h = 20, label = 'No connection' } } }");
  auto* failed = FW51::window_cast<TConnectionFailed>(Find("failed"));
  ASSERT_NE(failed, nullptr);
  EXPECT_TRUE(Find("message")->HasFlags(FW51::TWindow::kFlagVisible));
}

}  // namespace
