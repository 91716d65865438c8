/*
 * Opens the welcome screen from a small Lua layout and checks which named parts are shown and
 * enabled for each orientation flag. Shown walks a fixed list of names, so the expected lists
 * follow that order and not the order in which the windows were switched.
 */
#include "game/screens/two_player_welcome.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/testing/screens_test_support.h"

namespace {

using screens_test::ScreensTest;

constexpr const char kWelcomeFile[] = R"(
MakeDialog{
  TwoPlayerWelcome{ name = 'welcome', w = 1024, h = 768,
    Window{ name = 'portrait_layout', w = 10, h = 10,
      Button{ name = 'okButtonOneP', w = 10, h = 10 },
      Button{ name = 'okButtonTwoP', w = 10, h = 10 },
    },
    Window{ name = 'landscape_layout', w = 10, h = 10,
      Button{ name = 'okButtonOneL', w = 10, h = 10 },
    },
  },
})";

class TwoPlayerWelcomeTest : public ScreensTest {
 protected:
  // The names of the parts shown and enabled, in the order of kParts.
  std::vector<std::string> Shown() {
    // "okButtonTwoL" is not listed because the layout above has no such button.
    static const char* const kParts[] = {"portrait_layout", "okButtonOneP", "okButtonTwoP",
                                         "landscape_layout", "okButtonOneL"};
    std::vector<std::string> shown;
    for (const char* part : kParts) {
      FW51::TWindow* window = Find(part);
      if (window && window->HasFlags(FW51::TWindow::kFlagVisible | FW51::TWindow::kFlagEnabled)) {
        shown.push_back(part);
      }
    }
    return shown;
  }
};

TEST_F(TwoPlayerWelcomeTest, TheScreenShowsTheLayoutOfTheOrientationOnly) {
  // Without a display the mode is the initial one, laid out as landscape; "okButtonTwoL" is
  // missing and skipped.
  Open("windows/welcome.lua", kWelcomeFile);
  auto* welcome = Find<TTwoPlayerWelcome>("welcome");
  ASSERT_NE(welcome, nullptr);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"landscape_layout", "okButtonOneL"}));

  // Flag 0 makes the portrait value 1 and the landscape value 1 - 1 = 0.
  welcome->ApplyOrientation(0);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"portrait_layout", "okButtonOneP", "okButtonTwoP"}));
  welcome->ApplyOrientation(1);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"landscape_layout", "okButtonOneL"}));
  // Flag 2 checks that landscape is not tied to the value 1: whatever is not 0 gives portrait 0
  // and landscape 1.
  welcome->ApplyOrientation(2);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"landscape_layout", "okButtonOneL"}));
}

}  // namespace
