/*
 * Checks the identity each screen class gets: its type name, class name, class id and factory, and
 * the kind tests built on them. One table of classes drives the main test, which creates a window
 * of each class from a single window file and compares every window with every row. Further tests
 * cover classes with an intermediate base, the text edit, the game loader's assets, and the free
 * helpers for the design rectangle and the orientation.
 */
#include "game/screens/screen_identity.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/testing/screens_test_support.h"
#include "windows/modal_window.h"
#include "windows/text_edit.h"

namespace {

using screens_test::ScreensTest;

// One row of expectations: what a window file calls the class, what the window calls itself, its
// id, and the factory expected under the type name.
struct TScreenClass {
  const char* typeName;
  const char* className;
  const void* classId;
  FW51::TWindow::TCreateFunction create;
};

// Takes both names from the class's own constants, so such a row follows a change to them. The six
// rows written out in full below pin their names instead.
template <class C>
TScreenClass Entry() {
  return {C::kTypeName, C::kClassName, C::ClassId(), &C::Create};
}

// A new screen class needs a row here to be covered. Each row adds a window to the file and a
// column to the comparison of kinds.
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
      Entry<TGameLoader>(),
      Entry<TLockedLevels>(),
      Entry<TComic>(),
      Entry<TLevelIntroDoodle>(),
      Entry<TAnimWindow>(),
      Entry<THiscore>(),
      Entry<TChoosePlayer>(),
      Entry<TEnterName>(),
      Entry<TLevelIntro>(),
      Entry<TLevelOver>(),
      Entry<TLevelOverExpert>(),
      Entry<TLevelOverDoodle>(),
      Entry<TChooseRestaurant>(),
      Entry<TChooseRestaurantGoddess>(),
      Entry<TMainMenu>(),
      Entry<TConnecting>(),
      Entry<TConnectionFailed>(),
      Entry<TButtonsSlide>(),
      Entry<TResultsSummary>(),
      Entry<TMapNelo>(),
      Entry<TMainMenuForegroundAnimations>(),
      Entry<TMainMenuMiddlegroundAnimations>(),
      Entry<TMainMenuBackgroundAnimations>(),
      Entry<TMainMenuTitleAnimations>(),
      Entry<TMainMenuVidadUzivezAnimations>(),
  };
}

class ScreenIdentityTest : public ScreensTest {};

TEST_F(ScreenIdentityTest, EveryScreenIsMadeByItsTypeNameAndKnowsOnlyItsOwnIdAndTheWindows) {
  const std::vector<TScreenClass> classes = ScreenClasses();
  std::string file = "MakeDialog{\n";
  for (const TScreenClass& c : classes) {
    // The type name doubles as the window name, so each window can be found again from its row.
    file += std::string("  ") + c.typeName + "{ name = '" + c.typeName + "' },\n";
  }
  Open("windows/all.lua", file + "}");

  for (const TScreenClass& c : classes) {
    // The address of the class's Create function serves as its id, which is why two classes must
    // not share one factory.
    EXPECT_EQ(c.classId, reinterpret_cast<const void*>(c.create)) << "the id is the factory";
    EXPECT_EQ(windows->FindWindowClass(c.typeName), c.create) << c.typeName;
    FW51::TWindow* window = Find(c.typeName);
    ASSERT_NE(window, nullptr) << c.typeName;
    EXPECT_STREQ(window->ClassName(), c.className);
    EXPECT_TRUE(window->IsKindOf(FW51::TWindow::ClassId())) << c.typeName;
    EXPECT_TRUE(window->IsA(FW51::TWindow::ClassId())) << c.typeName;
    EXPECT_FALSE(window->IsKindOf(FW51::TModalWindow::ClassId())) << c.typeName;
    EXPECT_FALSE(window->IsKindOf(nullptr)) << c.typeName;
    // Compares row addresses within the same vector, so exactly one row, the window's own, may
    // answer true. An id shared by two classes would fail here.
    for (const TScreenClass& other : classes) {
      EXPECT_EQ(window->IsKindOf(other.classId), &other == &c)
          << c.typeName << " " << other.typeName;
      EXPECT_EQ(window->IsA(other.classId), &other == &c) << c.typeName << " " << other.typeName;
    }
  }
  EXPECT_EQ(FW51::window_cast<TCrossSell>(Find("CrossSell")), Find("CrossSell"));
  EXPECT_EQ(FW51::window_cast<TCrossSell>(Find("ScreenFade")), nullptr);
  // A null window casts to null, so the result of a failed Find can be cast before it is tested.
  EXPECT_EQ(FW51::window_cast<TScreenFade>(nullptr), nullptr);
}

// The layer is known by its own id and as a plain window, but not by the id of the class between,
// so a cast to that base gives null.
TEST_F(ScreenIdentityTest, TheAmbientLayersDoNotAnswerToTheirBase) {
  Open("windows/layers.lua", "MakeDialog{ MainMenuTitleAnimations{ name = 'title' } }");
  FW51::TWindow* layer = Find("title");
  ASSERT_NE(layer, nullptr);
  EXPECT_FALSE(layer->IsKindOf(TAmbientAnimations::ClassId()));
  EXPECT_EQ(FW51::window_cast<TAmbientAnimations>(layer), nullptr);
  EXPECT_NE(FW51::window_cast<TMainMenuTitleAnimations>(layer), nullptr);
}

// Here the engine's classes in between do answer: the same window casts to the text edit and to
// the text below it.
TEST_F(ScreenIdentityTest, ATextEditOfAWindowFileIsTheGamesAndStillTheEnginesTextEdit) {
  Open("windows/edit.lua", "MakeDialog{ TextEdit{ name = 'edit', w = 200, h = 30 } }");
  FW51::TWindow* edit = Find("edit");
  ASSERT_NE(edit, nullptr);
  EXPECT_STREQ(edit->ClassName(), "TTextEditExtra");
  EXPECT_TRUE(edit->IsKindOf(TTextEditExtra::ClassId()));
  EXPECT_NE(FW51::window_cast<FW51::TTextEdit>(edit), nullptr);
  EXPECT_NE(FW51::window_cast<FW51::TText>(edit), nullptr);
  EXPECT_TRUE(edit->IsKindOf(FW51::TWindow::ClassId()));
  EXPECT_FALSE(edit->IsKindOf(TMainMenu::ClassId()));
}

TEST_F(ScreenIdentityTest, TheGameLoaderLetsGoOfItsLevelAssets) {
  // The test keeps its own reference, so the asset survives the release and its use count can be
  // read.
  auto asset = std::make_shared<FW51::TAsset>();
  TGameLoader::GetLevelAssets().AddAsset("level/picture", asset);
  EXPECT_EQ(TGameLoader::GetLevelAssets().Find("level/picture"), asset);
  TGameLoader::ReleaseAssets();
  EXPECT_EQ(TGameLoader::GetLevelAssets().GetCount(), 0u);
  // Only the local pointer is left, so the loader kept no hidden reference.
  EXPECT_EQ(asset.use_count(), 1);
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
