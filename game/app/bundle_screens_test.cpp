// The bundle's window files of the game application, opened on the running game headless: the
// endless shop with its offers, the options, the credits and the unlock window. Each screen is
// kept in build/test/artifacts for a person to look at.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform.h"
#include "core/system.h"
#include "game/app/analytics.h"
#include "game/app/app_events.h"
#include "game/app/app_test_support.h"
#include "game/app/game_init.h"
#include "game/app/game_main.h"
#include "game/app/upgrade_picker.h"
#include "game/session/game_session.h"
#include "game/sim/game.h"
#include "platform/platform_main.h"
#include "script/clock.h"
#include "testing/gl_context.h"
#include "testing/image_compare.h"
#include "testing/test_support.h"
#include "windows/button.h"
#include "windows/message.h"
#include "windows/text.h"
#include "windows/window_manager.h"
#include "windows/window_script.h"

namespace {

using app_test::ExpectNear;
using app_test::Rgb;
using FW51::str;

// One screen: how it is opened, and what the test checks once it is drawn.
struct TScreen {
  const char* name;
  // Platform milliseconds the screen runs before it is kept.
  uint32_t settleMs;
  std::function<void()> open;
  std::function<void(FW51::TWindow* top, const kxtest::TImage& image)> check;
};

struct TRun {
  std::vector<TScreen> screens;
  size_t current = 0;
  int shownAt = -1;
  uint32_t shownTime = 0;
  int frames = 0;
  bool firstScreenUp = false;
  std::vector<std::string> errors;
};
TRun* gRun = nullptr;

constexpr int kFrameLimit = 5000;
// Frames a screen is drawn before it is kept.
constexpr int kSettleFrames = 4;

FW51::TWindowManager* Windows() { return FW51::TWindowManager::GetInstance(); }

// Opens the window file in a new modal window, as the game's scripts do.
void OpenFile(const char* modalName, const char* file) {
  Windows()->GetScript()->DoLuaString(
      (std::string("PushModal('") + modalName + "') ReadFile('" + file + "')").c_str(), -1, 0);
}

FW51::TWindow* Child(FW51::TWindow* top, const char* name) {
  return top ? top->FindChild(name, -1) : nullptr;
}

void Update(float seconds) {
  GameUpdateCallback(seconds);
  ++gRun->frames;
  FW51::TWindow* top = Windows()->GetTopModal();
  if (!gRun->firstScreenUp) {
    gRun->firstScreenUp = Child(top, "quit") != nullptr;
  } else if (gRun->shownAt < 0 && gRun->current < gRun->screens.size()) {
    gRun->screens[gRun->current].open();
    gRun->shownAt = gRun->frames;
    gRun->shownTime = FW51::TClock::GetPlatformTime();
  }
  if (gRun->current == gRun->screens.size() || gRun->frames == kFrameLimit) {
    FW51::TPlatform::GetInstance()->RequestExit();
  }
}

void Draw() {
  GameDrawCallback();
  if (gRun->shownAt < 0 || gRun->frames < gRun->shownAt + kSettleFrames) return;
  const TScreen& screen = gRun->screens[gRun->current];
  if (FW51::TClock::GetPlatformTime() - gRun->shownTime < screen.settleMs) return;
  const kxtest::TImage image = kxtest::ReadPixels(0, 0, kScreenWidth, kScreenHeight, true);
  kxtest::SavePng(kxtest::ArtifactDir() + "/bundle_" + screen.name + ".png", image);
  SCOPED_TRACE(screen.name);
  screen.check(Windows()->GetTopModal(), image);
  Windows()->PopModal();
  gRun->shownAt = -1;
  ++gRun->current;
}

TEST(BundleScreens, TheShopOptionsCreditsAndUnlockWindowsOpenFromTheirFiles) {
  const std::filesystem::path assets = app_test::BuiltAssets();
  for (const char* file : {"scripts/upgradepicker.lua", "scripts/options.lua",
                           "scripts/credits.lua", "scripts/unlockwindow.lua", "credits.txt"}) {
    ASSERT_TRUE(std::filesystem::exists(assets / file)) << file;
  }
  setenv("KX_ASSET_DIR", assets.c_str(), 1);

  TRun run;
  TGame* game = nullptr;
  // The shop over an endless game of the diner.
  const auto openShop = [&] {
    if (!game) {
      TGameSession* session = TGameSession::GetInstance();
      session->SetCurrentGameMode(TGameSession::kEndlessMode);
      session->SetCurrentRestaurant("diner");
      session->GetRandom().Seed(3);
      game = new TGame();
      game->SetName("maingamewindow");
      Windows()->GetRootWindow()->AddChild(game, true);
    }
    OpenFile("shop", "scripts/upgradepicker.lua");
    auto* picker =
        FW51::window_cast<TUpgradePicker>(Child(Windows()->GetTopModal(), "upgradepicker"));
    EXPECT_NE(picker, nullptr);
    if (picker) picker->Setup(game, false, true);
    return picker;
  };
  run.screens = {
      {"shop", 0, [&] { openShop(); },
       [&](FW51::TWindow* top, const kxtest::TImage& image) {
         for (const char* name :
              {"descrip", "item1", "item2", "item3", "continue", "drinks", "podium", "maitred",
               "stereo", "shoes", "oven", "heatlamp", "upgrade0", "upgrade1", "upgrade2"}) {
           EXPECT_NE(Child(top, name), nullptr) << name;
         }
         auto* picker = FW51::window_cast<TUpgradePicker>(Child(top, "upgradepicker"));
         ASSERT_NE(picker, nullptr);
         for (int slot = 0; slot < 3; ++slot) {
           EXPECT_FALSE(picker->GetOfferId(slot).IsEmpty()) << slot;
           // Every offer's picture is in the bundle: its button has the picture's size.
           const FW51::TWindow* button = Child(top, ("upgrade" + std::to_string(slot)).c_str());
           EXPECT_EQ(button->GetWidth(), 120) << picker->GetOfferIcon(slot).c_str();
         }
         auto* item = FW51::window_cast<FW51::TText>(Child(top, "item1"));
         ASSERT_NE(item, nullptr);
         EXPECT_EQ(item->GetLabel(), str("More Tables"));
         // The table card's face in slot 0, on the shop's panel.
         ExpectNear(Rgb(image, 230, 100), {0xf7, 0xef, 0xdc}, "card", 10);
         ExpectNear(Rgb(image, 800, 620), {0xfb, 0xf3, 0xe2}, "panel", 10);
       }},
      {"shop_bought", 700,
       [&] {
         TUpgradePicker* picker = openShop();
         if (!picker) return;
         // An offer the inventory column lists.
         int slot = 2;
         while (slot > 0 && !Child(Windows()->GetTopModal(), picker->GetOfferId(slot).c_str())) {
           --slot;
         }
         FW51::TMessage press(FW51::TMessage::kButtonPress,
                              ("upgrade" + std::to_string(slot)).c_str(), nullptr);
         picker->OnMessage(&press);
         picker->OnMessage(&press);
       },
       [&](FW51::TWindow* top, const kxtest::TImage&) {
         auto* picker = FW51::window_cast<TUpgradePicker>(Child(top, "upgradepicker"));
         ASSERT_NE(picker, nullptr);
         EXPECT_TRUE(Child(top, "continue")->HasFlags(FW51::TWindow::kFlagVisible));
         EXPECT_FALSE(Child(top, "upgrade0")->HasFlags(FW51::TWindow::kFlagVisible));
         const int slot = picker->GetPressedSlot();
         auto* bought =
             FW51::window_cast<FW51::TText>(Child(top, picker->GetOfferId(slot).c_str()));
         ASSERT_NE(bought, nullptr) << picker->GetOfferId(slot).c_str();
         EXPECT_FALSE(bought->GetLabel().IsEmpty());
       }},
      {"options", 0, [] { OpenFile("options", "scripts/options.lua"); },
       [](FW51::TWindow* top, const kxtest::TImage& image) {
         for (const char* name : {"musicmute", "effectsmute"}) {
           auto* button = FW51::window_cast<FW51::TButton>(Child(top, name));
           ASSERT_NE(button, nullptr) << name;
           EXPECT_EQ(button->GetType(), FW51::TButton::kToggle) << name;
           EXPECT_FALSE(button->GetToggleState()) << name;
         }
         // The music switch shows the sound on.
         ExpectNear(Rgb(image, 232 + 394 + 20, 184 + 120 + 24), {0x2e, 0x7a, 0x3c}, "switch",
                    10);
       }},
      {"credits", 3000, [] { OpenFile("credits", "scripts/credits.lua"); },
       [](FW51::TWindow* top, const kxtest::TImage&) {
         EXPECT_NE(Child(top, "credits"), nullptr);
         EXPECT_NE(Child(top, "back"), nullptr);
       }},
      {"unlock", 0, [] { OpenFile("unlock", "scripts/unlockwindow.lua"); },
       [](FW51::TWindow* top, const kxtest::TImage&) {
         EXPECT_NE(Child(top, "unlock"), nullptr);
         EXPECT_NE(Child(top, "body"), nullptr);
         EXPECT_NE(Child(top, "ok"), nullptr);
       }},
  };
  gRun = &run;
  int status = -1;
  {
    FW51::TSystem::TDebugOutHook hook([&](std::string_view line) {
      if (line.find("ERROR") != std::string_view::npos || line.find("Lua Error") == 0 ||
          line.find("missing") != std::string_view::npos) {
        run.errors.emplace_back(line);
      }
    });
    status = app_test::RunGame(&GameInitCallback, &GameEventCallback, &Draw, &Update);
  }
  gRun = nullptr;

  EXPECT_EQ(status, 0);
  EXPECT_EQ(run.current, run.screens.size()) << "stopped at frame " << run.frames;
  EXPECT_TRUE(run.errors.empty()) << run.errors.front();
}

}  // namespace
