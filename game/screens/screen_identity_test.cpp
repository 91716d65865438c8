#include "game/screens/screen_identity.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/screens/screens_test_support.h"
#include "windows/modal_window.h"

namespace {

using screens_test::ScreensTest;

struct TScreenClass {
  const char* typeName;
  const char* className;
  const void* classId;
  FW51::TWindow::TCreateFunction create;
};

std::vector<TScreenClass> ScreenClasses() {
  return {
      {"PreLoader", "TPreLoader", TPreLoader::ClassId(), &TPreLoader::Create},
      {"ScreenFade", "TScreenFade", TScreenFade::ClassId(), &TScreenFade::Create},
      {"SpriteWindow", "TSpriteWindow", TSpriteWindow::ClassId(), &TSpriteWindow::Create},
      {"CrossSell", "TCrossSell", TCrossSell::ClassId(), &TCrossSell::Create},
      {"ActivityIndicator", "TActivityIndicator", TActivityIndicator::ClassId(),
       &TActivityIndicator::Create},
      {"TwoPlayerWelcome", "TTwoPlayerWelcome", TTwoPlayerWelcome::ClassId(),
       &TTwoPlayerWelcome::Create},
  };
}

class ScreenIdentityTest : public ScreensTest {};

TEST_F(ScreenIdentityTest, EveryScreenIsMadeByItsTypeNameAndKnowsOnlyItsOwnIdAndTheWindows) {
  const std::vector<TScreenClass> classes = ScreenClasses();
  std::string file = "MakeDialog{\n";
  for (const TScreenClass& c : classes) {
    file += std::string("  ") + c.typeName + "{ name = '" + c.typeName + "' },\n";
  }
  Open("windows/all.lua", file + "}");

  for (const TScreenClass& c : classes) {
    EXPECT_EQ(c.classId, reinterpret_cast<const void*>(c.create)) << "the id is the factory";
    EXPECT_EQ(windows->FindWindowClass(c.typeName), c.create) << c.typeName;
    FW51::TWindow* window = Find(c.typeName);
    ASSERT_NE(window, nullptr) << c.typeName;
    EXPECT_STREQ(window->ClassName(), c.className);
    EXPECT_TRUE(window->IsKindOf(FW51::TWindow::ClassId())) << c.typeName;
    EXPECT_TRUE(window->IsA(FW51::TWindow::ClassId())) << c.typeName;
    EXPECT_FALSE(window->IsKindOf(FW51::TModalWindow::ClassId())) << c.typeName;
    EXPECT_FALSE(window->IsKindOf(nullptr)) << c.typeName;
    for (const TScreenClass& other : classes) {
      EXPECT_EQ(window->IsKindOf(other.classId), &other == &c)
          << c.typeName << " " << other.typeName;
      EXPECT_EQ(window->IsA(other.classId), &other == &c) << c.typeName << " " << other.typeName;
    }
  }
  EXPECT_EQ(FW51::window_cast<TCrossSell>(Find("CrossSell")), Find("CrossSell"));
  EXPECT_EQ(FW51::window_cast<TCrossSell>(Find("ScreenFade")), nullptr);
  EXPECT_EQ(FW51::window_cast<TScreenFade>(nullptr), nullptr);
}

TEST(ScreenIdentity, TheDesignRectIsWrittenOnlyWhereThereIsRoom) {
  FW51::TRect rect(9, 9, 9, 9);
  EXPECT_FALSE(WriteDesignRect(nullptr, kScreenDesignRect));
  EXPECT_TRUE(WriteDesignRect(&rect, kScreenDesignRect));
  EXPECT_EQ(rect, FW51::TRect(0, 0, 1024, 768));
}

TEST(ScreenIdentity, WithoutADisplayTheOrientationIsTheInitialModesAny) {
  EXPECT_EQ(GetDisplayOrientation(), 2);
}

}  // namespace
