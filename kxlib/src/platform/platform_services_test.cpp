#include "platform/platform_services.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/platform.h"
#include "platform/activity_indicator.h"
#include "platform/iphone_display.h"
#include "platform/platform_data.h"
#include "testing/gl_context.h"
#include "windows/screen.h"
#include "windows/window_manager.h"

namespace FW51 {
namespace {

std::string Text(const str& text) { return std::string(text.c_str()); }

TEST(PlatformServicesTest, LanguageIsThePlatformDataAnswer) {
  const char* saved = std::getenv("LC_ALL");
  const std::string keep = saved ? saved : "";
  setenv("LC_ALL", "it_IT.UTF-8", 1);
  EXPECT_EQ(std::string(TPlatformServices::GetLanguage().c_str()), "it");
  EXPECT_EQ(std::string(TPlatformServices::GetLanguage().c_str()),
            std::string(TPlatformData::GetLanguage().c_str()));
  if (saved) {
    setenv("LC_ALL", keep.c_str(), 1);
  } else {
    unsetenv("LC_ALL");
  }
}

TEST(PlatformServicesTest, OneFacadeAndNoOtherAudio) {
  EXPECT_NE(TPlatformServices::GetInstance(), nullptr);
  EXPECT_EQ(TPlatformServices::GetInstance(), TPlatformServices::GetInstance());
  EXPECT_FALSE(TPlatformServices::IsOtherAudioPlaying());
}

TEST(KeyboardTest, NothingHappensWithoutAGLView) {
  TPlatformServices::ShowKeyboard(1, 1);
  TPlatformServices::SetKeyboardText("abc");
  EXPECT_FALSE(TPlatformData::IsKeyboardShown());
  EXPECT_EQ(TPlatformData::GetKeyboardType(), TPlatformData::kKeyboardText);
  EXPECT_EQ(Text(TPlatformData::GetKeyboardText()), "");
  TPlatformServices::HideKeyboard();
  EXPECT_FALSE(TPlatformData::IsKeyboardShown());
}

TEST(KeyboardTest, ShowingStartsSDLTextInputWithTheHints) {
  kxtest::TScopedGLContext context;
  ASSERT_TRUE(context.IsValid());
  struct Case {
    int kind;
    int capitalization;
    int keptKind;
    int keptCapitalization;
  };
  const Case cases[] = {
      {1, 1, TPlatformData::kKeyboardNumberPad, TPlatformData::kCapitalizeNone},
      {2, 2, TPlatformData::kKeyboardUrl, TPlatformData::kCapitalizeWords},
      {3, 3, TPlatformData::kKeyboardEmail, TPlatformData::kCapitalizeAll},
      {0, 0, TPlatformData::kKeyboardText, TPlatformData::kCapitalizeSentences},
      {7, -1, TPlatformData::kKeyboardText, TPlatformData::kCapitalizeSentences},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + "/" + std::to_string(c.capitalization));
    TPlatformServices::ShowKeyboard(c.kind, c.capitalization);
    EXPECT_TRUE(TPlatformData::IsKeyboardShown());
    EXPECT_TRUE(SDL_IsTextInputActive());
    EXPECT_EQ(TPlatformData::GetKeyboardType(), c.keptKind);
    EXPECT_EQ(TPlatformData::GetKeyboardCapitalization(), c.keptCapitalization);
  }
  TPlatformServices::SetKeyboardText("Nelo");
  EXPECT_EQ(Text(TPlatformData::GetKeyboardText()), "Nelo");
  TPlatformServices::HideKeyboard();
  EXPECT_FALSE(TPlatformData::IsKeyboardShown());
  EXPECT_FALSE(SDL_IsTextInputActive());
  TPlatformServices::SetKeyboardText("");
}

class DisplayModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(context.IsValid());
    root = new TScreen();
    manager.SetRootWindow(root);
  }

  static TScaledDisplayMode GameMode() {
    TScaledDisplayMode mode;
    mode.mode.width = 1024;
    mode.mode.height = 768;
    mode.scaling = TScaledDisplayMode::kScaleFixed;
    mode.orientation = 1;
    return mode;
  }

  kxtest::TScopedGLContext context{64, 48};
  TWindowManager manager;
  TScreen* root = nullptr;
};

TEST_F(DisplayModeTest, TheGameModeSizesTheRootWindow) {
  TPlatformServices::SetDisplayMode(GameMode());
  TScaledDisplayMode current;
  TPlatformServices::GetDisplayMode(current);
  EXPECT_EQ(current.mode.width, 1024);
  EXPECT_EQ(current.mode.renderWidth, 1024);
  EXPECT_EQ(current.mode.renderHeight, 768);
  EXPECT_EQ(current.orientation, 1);
  EXPECT_EQ(root->GetWidth(), 1024);
  EXPECT_EQ(root->GetHeight(), 768);
}

TEST_F(DisplayModeTest, AnInvalidModeKeepsTheModeButStillSizesTheRootWindow) {
  TPlatformServices::SetDisplayMode(GameMode());
  root->SetSize(10, 10);
  TScaledDisplayMode invalid = GameMode();
  invalid.mode.width = -1;
  TPlatformServices::SetDisplayMode(invalid);
  TScaledDisplayMode current;
  TPlatformServices::GetDisplayMode(current);
  EXPECT_EQ(current.mode.width, 1024);
  EXPECT_EQ(root->GetWidth(), 1024);
  EXPECT_EQ(root->GetHeight(), 768);
}

TEST(DisplayModeFacadeTest, WithoutADisplayTheModeIsTheInitialOne) {
  ASSERT_EQ(TIPhoneDisplay::GetInstance(), nullptr);
  TPlatformServices::SetDisplayMode(TScaledDisplayMode());
  TScaledDisplayMode current;
  current.mode.width = 5;
  TPlatformServices::GetDisplayMode(current);
  EXPECT_EQ(current.mode.width, -1);
  EXPECT_EQ(current.orientation, 2);
  EXPECT_EQ(TPlatformServices::GetDisplayKind(), TIPhoneDisplay::kKindNormal);
}

TEST(ActivityIndicatorTest, StartsAtTheCentreAndMovesOnlyWhenToldWhere) {
  kxtest::TScopedGLContext context(64, 48);
  ASSERT_TRUE(context.IsValid());
  ASSERT_EQ(TPlatformData::GetActivityIndicator(), nullptr);
  // Stopping before the first start makes nothing.
  TPlatformServices::StopActivityIndicator();
  EXPECT_EQ(TPlatformData::GetActivityIndicator(), nullptr);

  TPlatformServices::StartActivityIndicator(7, -1, -1);
  ActivityIndicator* indicator = TPlatformData::GetActivityIndicator();
  ASSERT_NE(indicator, nullptr);
  EXPECT_TRUE(indicator->IsAnimating());
  const int half = static_cast<int>(TIPhoneDisplay::GetContentScale() * 18);
  EXPECT_EQ(indicator->GetBounds(), TRect(32 - half, 24 - half, 32 + half, 24 + half));

  TPlatformServices::StartActivityIndicator(1, 100, 200);
  EXPECT_EQ(indicator->GetBounds(), TRect(100 - half, 200 - half, 100 + half, 200 + half));
  TPlatformServices::StopActivityIndicator();
  EXPECT_FALSE(indicator->IsAnimating());
  // -1, -1 keeps the last place.
  TPlatformServices::StartActivityIndicator(0, -1, -1);
  EXPECT_EQ(indicator->GetBounds(), TRect(100 - half, 200 - half, 100 + half, 200 + half));
  // A single -1 is a place.
  TPlatformServices::StartActivityIndicator(0, -1, 50);
  EXPECT_EQ(indicator->GetBounds(), TRect(-1 - half, 50 - half, -1 + half, 50 + half));

  // The platform data releases it.
  delete new TPlatformData(nullptr, nullptr, nullptr);
  EXPECT_EQ(TPlatformData::GetActivityIndicator(), nullptr);
}

}  // namespace
}  // namespace FW51
