#pragma once
// Test support of the cross-promotion windows: the services fixture on a 640 x 960 surface (an
// offscreen GL context, so that PNG art loads and knows its size) laid out as an iPhone in
// portrait, with the controller created, a modal window "menu" on top, UTC local time at a set
// moment, the game's metric helpers as Lua stand-ins, the common art written as small PNGs of
// the asset folder, and touches sent through the dispatcher.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <type_traits>
#include <vector>

#include "core/file.h"
#include "core/platform.h"
#include "core/wall_clock.h"
#include "services/promotional_network.h"
#include "services/services_test_support.h"
#include "testing/gl_context.h"
#include "testing/image_compare.h"
#include "testing/test_support.h"
#include "windows/button.h"
#include "windows/event.h"
#include "windows/game_state.h"
#include "windows/modal_window.h"
#include "windows/touch_dispatcher.h"

namespace services_testing {

using TColour = std::array<uint8_t, 4>;

// 2024-05-10 12:00 UTC.
inline constexpr std::time_t kMay10 = 1715342400;

// Rows of the more-games file: each row's icon and one more button, each with its own link.
inline std::string MoreGamesRows(int count) {
  std::string rows;
  for (int i = 1; i <= count; ++i) {
    const std::string n = std::to_string(i);
    if (i > 1) rows += ",";
    rows += R"({"headline": "Game )" + n + R"(", "subline": "Play game )" + n +
            R"(", "gamename": "game)" + n +
            R"(", "icon": {"up": "promo/moregames/icon_up", "down": "promo/moregames/icon_down",
             "link": "http://example.com/game)" +
            n +
            R"(/icon", "type": "icon"},
             "buttons": [{"up": "promo/moregames/store_up", "down": "promo/moregames/store_down",
             "link": "http://example.com/game)" +
            n + R"(/store", "type": "store"}]})";
  }
  return rows;
}

// A more-games file with one campaign of the rows and an announcement with the link.
inline std::string MoreGamesFile(int rows, const std::string& announcementLink) {
  return R"({"annoucement": [{"headline": "New", "subline": "A new game", "campaign": "spring",
             "gamename": "newgame", "image": "promo/moregames/icon_up", "link": ")" +
         announcementLink + R"(", "type": "announce"}],
             "moregames": [{"campaign": "spring", "row": [)" +
         MoreGamesRows(rows) + "]}]}";
}

class PromoTest : public ServicesTest {
 protected:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 960;

  void SetUp() override {
    ASSERT_TRUE(context.IsValid());
    ServicesTest::SetUp();
    ResetDispatcher();
    windows->GetRootWindow()->SetSize(kWidth, kHeight);
    FW51::TPlatform::SetSetting("ipad", "0");
    FW51::TPlatform::SetSetting("portraitorientation", "1");
    FW51::TPlatform::SetSetting("openurl.dryrun", "1");
    menu = new FW51::TModalWindow();
    menu->SetName("menu");
    windows->PushModal(menu);
    menu->SetSize(kWidth, kHeight);
    // As the engine has them: labels translated ("#" marks a literal one), the game state in Lua.
    windows->SetTranslateLabels(true);
    FW51::TGameState::BindLua(script->GetLuaState());
    Lua(R"(
      function StartMetric(name) _SetState('begin-status', name) end
      function SetMetricStr(value) _SetState('add-value', value) end
      function EndMetric(name) _SetState('end-status', name) end
      function SetChecked(name, on) SetButtonToggleState(name, on) end
    )");
    TPromotionalNetwork::Create(prefs.get(), false);
    network = TPromotionalNetwork::GetInstance();
  }

  void TearDown() override {
    ResetDispatcher();
    ServicesTest::TearDown();
  }

  // The dispatcher outlives the tests: leave it without touches between them.
  static void ResetDispatcher() {
    FW51::TTouchDispatcher* dispatcher = FW51::TTouchDispatcher::GetInstance();
    dispatcher->CancelAllTouches();
    FW51::TKxVectorList<FW51::TEvent::TTouchInfo> none;
    dispatcher->Dispatch(none);
    dispatcher->ApplyPendingChanges();
  }

  // One finger's touch event through the dispatcher; whether a handler took it.
  static bool Touch(int phase, int x, int y, unsigned time, int id = 1) {
    FW51::TEvent::TTouchInfo info;
    info.id = id;
    info.phase = phase;
    info.x = x;
    info.y = y;
    info.time = time;
    FW51::TKxVectorList<FW51::TEvent::TTouchInfo> list;
    list.Add(info);
    return FW51::TTouchDispatcher::GetInstance()->Dispatch(list);
  }
  // A tap: down and up at the point.
  static void Tap(int x, int y, unsigned time) {
    Touch(FW51::TEvent::TTouchInfo::kBegan, x, y, time);
    Touch(FW51::TEvent::TTouchInfo::kEnded, x, y, time + 50);
  }

  // The platform clock moves on; the frame's update runs.
  void Step(uint32_t milliseconds) {
    clock.Advance(milliseconds);
    windows->Update();
  }

  // A PNG of one colour under the asset folder, found by name from now on.
  static void WritePng(const std::string& name, int width, int height, TColour colour) {
    kxtest::TImage image(width, height);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) image.Set(x, y, colour);
    }
    const std::filesystem::path path = Asset(name + ".png");
    std::filesystem::create_directories(path.parent_path());
    ASSERT_TRUE(kxtest::SavePng(path.string(), image)) << name;
  }
  static void WriteAsset(const std::string& name, const std::string& text) {
    ASSERT_TRUE(kxtest::WriteFile(Asset(name), text)) << name;
  }
  // Registers what was written in the file map.
  static void Rescan() {
    FW51::ClearFileMap();
    FW51::BuildFileMap();
  }

  // The common art of an iPhone in both orientations and the rows' buttons.
  static void WriteCommonArt() {
    const struct {
      const char* name;
      int w;
      int h;
      TColour colour;
    } art[] = {
        {"promo/common/xsellbg_iphone_vt", 320, 60, kBarColour},
        {"promo/common/xsellbg_iphone_hz", 480, 40, kBarColour},
        {"promo/common/slider_arrow_closed", 16, 16, kArtColour},
        {"promo/common/slider_arrow_open", 16, 16, kArtColour},
        {"promo/common/kxlogo_a", 32, 16, kArtColour},
        {"promo/common/button_announce_up", 200, 40, kArtColour},
        {"promo/common/button_announce_down", 200, 40, kArtColour},
        {"promo/common/inner_row_bg_iphone_vt", 640, 50, kRowColour},
        {"promo/common/freemium/xsellbg_open", 64, 32, kArtColour},
        {"promo/common/freemium/xsellbg_close", 64, 32, kArtColour},
        {"promo/common/freemium/xsellbg_anim_bg", 32, 32, kArtColour},
        {"promo/common/freemium/xsellbg_anim_cross", 16, 16, kArtColour},
        {"promo/common/freemium/headerbg_iphone_vt", 640, 40, kArtColour},
        {"promo/common/freemium/igamoregames_textlabel", 64, 32, kArtColour},
        {"promo/common/freemium/igamoregames_arrowdown", 16, 16, kArtColour},
        {"promo/common/freemium/igamoregames_arrowup", 16, 16, kArtColour},
        {"promo/common/freemium/igamoregames_bg_vt_up", 160, 40, kArtColour},
        {"promo/common/freemium/igamoregames_bg_vt_down", 160, 40, kArtColour},
        {"promo/moregames/icon_up", 40, 40, kArtColour},
        {"promo/moregames/icon_down", 40, 40, kArtColour},
        {"promo/moregames/store_up", 40, 20, kArtColour},
        {"promo/moregames/store_down", 40, 20, kArtColour},
    };
    for (const auto& a : art) WritePng(a.name, a.w, a.h, a.colour);
  }
  // The art and a more-games file, registered.
  static void WriteContent(int rows,
                           const std::string& announcementLink = "http://example.com/new") {
    WriteCommonArt();
    WriteAsset("promo/moregames/moregames.json", MoreGamesFile(rows, announcementLink));
    Rescan();
  }

  // A window under the top modal window, by name; null when there is none.
  template <class T = FW51::TWindow>
  T* Find(const char* windowName) {
    FW51::TWindow* top = windows->GetTopModal();
    FW51::TWindow* found = top ? top->FindChild(windowName, -1) : nullptr;
    if constexpr (std::is_same_v<T, FW51::TWindow>) {
      return found;
    } else {
      return FW51::window_cast<T>(found);
    }
  }

  // A button under the top modal window (not the modal window itself), by name.
  FW51::TButton* FindButton(const char* buttonName) {
    FW51::TWindow* top = windows->GetTopModal();
    if (!top) return nullptr;
    for (FW51::TWindow* child : top->GetChildren()) {
      if (auto* button = FW51::window_cast<FW51::TButton>(child->FindChild(buttonName, -1))) {
        return button;
      }
    }
    return nullptr;
  }
  // Presses the named button as a click does, then lets the frames pass its messages on.
  void Press(const char* buttonName) {
    FW51::TButton* button = FindButton(buttonName);
    ASSERT_NE(button, nullptr) << buttonName;
    button->Press();
    for (int i = 0; i < 3; ++i) windows->Update();
  }

  // Builds the window spec under the top modal window, as the game's scripts do.
  void Build(const std::string& spec) { Lua("MakeDialog{ " + spec + " }"); }

  // The game-state values of the status blocks of that name, "value|value|...", one a block.
  std::vector<std::string> Metrics(const std::string& name) const {
    std::vector<std::string> blocks;
    std::string current;
    bool inside = false;
    for (const std::string& state : states) {
      if (state == "begin-status=" + name) {
        inside = true;
        current.clear();
      } else if (inside && state == "end-status=" + name) {
        blocks.push_back(current);
        inside = false;
      } else if (inside && state.rfind("add-value=", 0) == 0) {
        if (!current.empty()) current += "|";
        current += state.substr(10);
      }
    }
    return blocks;
  }

  static constexpr TColour kBarColour{0, 0, 255, 255};
  static constexpr TColour kRowColour{0, 255, 0, 255};
  static constexpr TColour kArtColour{255, 0, 0, 255};

  kxtest::TScopedGLContext context{kWidth, kHeight};
  TUtcZone utc;
  FW51::TWallClock::THook wallClock{kMay10};
  FW51::TModalWindow* menu = nullptr;
  TPromotionalNetwork* network = nullptr;
};

}  // namespace services_testing
