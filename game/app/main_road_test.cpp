// The main road through the game, as a player takes it: the program's own start-up on the
// assembled bundle, headless, in fresh folders, and only taps and one drag from there: Play on
// the main menu, the first plate and Play on the restaurant map, the loading screen, "Let's play"
// on the level intro, the first party dragged to table 1; the level is then won through the
// game's cheat command (the one step that is no tap), and Continue on the level's end leads to
// the next level's intro. Each screen is told by the window types of the top modal window and
// kept in build/test/artifacts/main_road/ for a person to look at. The platform's time moves
// 20 ms a frame, so the run comes out alike on a fast or a loaded machine.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform.h"
#include "core/system.h"
#include "game/app/app_test_support.h"
#include "game/app/game_init.h"
#include "game/app/game_main.h"
#include "game/app/screen_run_test_support.h"
#include "game/screens/ambient_animations.h"
#include "game/screens/buttons_slide.h"
#include "game/screens/choose_restaurant.h"
#include "game/screens/game_loader.h"
#include "game/screens/level_intro.h"
#include "game/screens/level_over.h"
#include "game/screens/main_menu.h"
#include "game/screens/pre_loader.h"
#include "game/screens/screen_fade.h"
#include "game/session/game_session.h"
#include "game/sim/game.h"
#include "game/sim/game_floor.h"
#include "game/sim/party.h"
#include "game/stations/eating_station.h"
#include "game/stations/tutorial_interface.h"
#include "platform/gl_view.h"
#include "script/clock.h"
#include "sprites/animated_sprite.h"
#include "testing/gl_context.h"
#include "testing/image_compare.h"
#include "testing/test_support.h"
#include "windows/text.h"
#include "windows/window_manager.h"
#include "windows/window_script.h"

namespace {

using app_test::ExpectNear;
using app_test::Rgb;
using FW51::str;
using FW51::TPoint;
using FW51::TWindow;
using screen_run::Centre;
using screen_run::Child;
using screen_run::EPointer;
using screen_run::FindKind;
using screen_run::GameWindow;
using screen_run::IsRunFaultLine;
using screen_run::KeepScreen;
using screen_run::Label;
using screen_run::PushTap;
using screen_run::SendDueInputs;
using screen_run::Shown;
using screen_run::TInput;
using screen_run::Top;
using screen_run::Windows;

// Platform milliseconds a frame: the game's step, and more than the screens' 16 ms tasks and
// the display's period, so the frame pacer never waits for a frame that is already late.
constexpr uint32_t kFrameMs = 20;
// Frames after the last pointer event before a screen is kept: the event has been handled.
constexpr int kSettleFrames = 2;
// Frames a stop may take to come up (16 s of the game's time) before the test gives up and ends
// the program itself.
constexpr int kStopFrames = 1000;
// Frames between a press and its release, and between the moves of a drag.
constexpr int kPressFrames = 2;

// Which screen the top modal window is, by the window types it holds; empty for none of them.
std::string ScreenKind(TWindow* top) {
  if (FindKind<TLevelOver>(top)) return TLevelOver::kTypeName;
  if (FindKind<TLevelIntro>(top)) return TLevelIntro::kTypeName;
  if (FindKind<TGameLoader>(top)) return TGameLoader::kTypeName;
  if (FindKind<TPreLoader>(top)) return TPreLoader::kTypeName;
  if (FindKind<TChooseRestaurant>(top)) return TChooseRestaurant::kTypeName;
  if (FindKind<TMainMenu>(top)) return TMainMenu::kTypeName;
  if (FindKind<TGame>(top)) return TGame::kTypeName;
  return "";
}

// One stop of the road: kept once ready (and the inputs before it are done), then checked, then
// left by its action.
struct TStop {
  const char* name;
  std::function<bool(TWindow* top)> ready;
  std::function<void(TWindow* top, const kxtest::TImage& image)> check;
  std::function<void(TWindow* top)> leave;
};

struct TRoad {
  FW51::TClock::TPlatformTimeHook* time = nullptr;
  std::vector<TStop> stops;
  size_t current = 0;
  int frames = 0;
  // The frame the last stop was left at, and the frame of the last pointer event.
  int leftAt = 0;
  int lastInput = 0;
  std::deque<TInput> inputs;
  std::vector<std::string> kinds;
  std::vector<std::string> errors;
  bool gaveUp = false;
};
TRoad* gRoad = nullptr;

// A press and a release at the point, over the next frames.
void TapAt(const TPoint& point) { PushTap(gRoad->inputs, gRoad->frames + 1, kPressFrames, point); }

// A tap on the middle of the named window of the top modal window.
void Tap(TWindow* top, const char* name) {
  TWindow* window = Child(top, name);
  ASSERT_NE(window, nullptr) << name;
  TapAt(Centre(window->GetGlobalRect()));
}

// A press, moves to the target in four legs, and the release there.
void Drag(const TPoint& from, const TPoint& to) {
  int frame = gRoad->frames + 1;
  gRoad->inputs.push_back({EPointer::kDown, frame, from});
  for (int leg = 1; leg <= 4; ++leg) {
    frame += kPressFrames;
    gRoad->inputs.push_back(
        {EPointer::kMove, frame,
         TPoint(from.x + (to.x - from.x) * leg / 4, from.y + (to.y - from.y) * leg / 4)});
  }
  gRoad->inputs.push_back({EPointer::kUp, frame + kPressFrames, to});
}

void Update(float seconds) {
  GameUpdateCallback(seconds);
  TRoad& road = *gRoad;
  ++road.frames;
  road.time->Advance(kFrameMs);
  if (SendDueInputs(road.inputs, road.frames)) road.lastInput = road.frames;
  const std::string kind = ScreenKind(Top());
  if (!kind.empty() && (road.kinds.empty() || road.kinds.back() != kind))
    road.kinds.push_back(kind);
  if (road.current == road.stops.size() || road.frames - road.leftAt > kStopFrames) {
    road.gaveUp = road.current < road.stops.size();
    FW51::TPlatform::GetInstance()->RequestExit();
  }
}

void Draw() {
  GameDrawCallback();
  TRoad& road = *gRoad;
  if (road.current == road.stops.size() || !road.inputs.empty() ||
      road.frames < road.lastInput + kSettleFrames) {
    return;
  }
  const TStop& stop = road.stops[road.current];
  TWindow* top = Top();
  if (!top || !stop.ready(top)) return;
  const kxtest::TImage image = KeepScreen("main_road", road.current, stop.name);
  SCOPED_TRACE(stop.name);
  stop.check(top, image);
  ++road.current;
  road.leftAt = road.frames;
  if (stop.leave) stop.leave(top);
}

// The session clock's time, in milliseconds.
uint32_t SessionNow() { return TGameSession::GetInstance()->GetSessionClock()->GetTime(); }

// The first party of the line, once it stands there to be picked up and the tutorial lets it.
TParty* WaitingParty(TGame* game) {
  TGameFloor* floor = game ? game->GetFloor() : nullptr;
  if (!floor || floor->GetLevelPhase() != ePhasePlaying) return nullptr;
  const ITutorial* tutorial = floor->GetTutorial();
  if (tutorial && !tutorial->AllowsSeating()) return nullptr;
  for (TParty* party : floor->GetWaitingLine()) {
    const FW51::TRect bounds = party->GetBounds();
    if (party->GetState() == eWaiting && !party->IsOnBench() && bounds.right > bounds.left)
      return party;
    break;
  }
  return nullptr;
}

// Table 1 of the floor.
TEatingStation* TableOne(TGame* game) {
  TGameFloor* floor = game ? game->GetFloor() : nullptr;
  if (!floor) return nullptr;
  for (TEatingStation* table : floor->GetEatingStations()) {
    if (table->GetTableId() == 1) return table;
  }
  return nullptr;
}

TEST(MainRoad, FromTheMainMenuIntoTheFirstLevelAndOnToTheNextLevelsIntro) {
  const std::filesystem::path assets = app_test::BuiltAssets();
  ASSERT_TRUE(std::filesystem::exists(assets / kMainLoopScript)) << assets;
  setenv("KX_ASSET_DIR", assets.c_str(), 1);
  // The first start's reminder question is answered "no" without a message box.
  FW51::TPlatform::SetSetting("alert.autoanswer", "0");
  // Only this run's pictures.
  std::filesystem::remove_all(std::filesystem::path(kxtest::ArtifactDir()) / "main_road");
  // A fresh run of the program.
  TMainMenu::ResetFirstMenuForTests();
  TGameLoader::ResetLaunchedForTests();
  TGame::ResetTwoPlayerState();

  TRoad road;
  FW51::TClock::TPlatformTimeHook time(1000);
  road.time = &time;
  TParty* dragged = nullptr;
  uint32_t menuOpen = 0;
  // The map's heroine is drawn from its second frame on: the map is kept half a second later.
  int mapOpen = 0;
  constexpr int kMapSettleFrames = 25;

  road.stops = {
      // The first menu of the run, two seconds after it opened: the fade gone, the scenery's
      // layers running, every sliding button home.
      {"mainmenu",
       [&](TWindow* top) {
         auto* menu = FindKind<TMainMenu>(top);
         if (!menu) return false;
         menuOpen = menu->GetFadeStartTime();
         auto* slide = FindKind<TButtonsSlide>(top);
         if (!slide) return true;
         for (const TButtonsSlide::TSlide& item : slide->GetSlides()) {
           if (item.progress <= 1.0f) return false;
         }
         // The fade's step runs before the frame's time moves on.
         return SessionNow() - menuOpen >= 2000 + 2 * kFrameMs;
       },
       [&](TWindow* top, const kxtest::TImage& image) {
         auto* menu = FindKind<TMainMenu>(top);
         ASSERT_NE(menu, nullptr);
         EXPECT_EQ(menu->GetFadeStartAlpha(), 0.5f) << "the first menu of the run fades in";
         ASSERT_NE(menu->GetFade(), nullptr);
         EXPECT_EQ(menu->GetFade()->GetFade(), 0.0f);
         EXPECT_LE(SessionNow() - menuOpen, 2500u) << "kept two seconds after it opened";
         for (const char* name :
              {"backgroundanimations", "middlegroundanimations", "titleanimations",
               "vidaduzivezanimations", "foregroundanimations"}) {
           auto* layer = dynamic_cast<TAmbientAnimations*>(Child(top, name));
           ASSERT_NE(layer, nullptr) << name;
           EXPECT_FALSE(layer->GetAnimations().empty()) << name;
           for (const auto& animation : layer->GetAnimations()) {
             EXPECT_NE(animation->sprite->GetAnimatedTexture(), nullptr) << animation->name.c_str();
           }
         }
         auto* slide = FindKind<TButtonsSlide>(top);
         ASSERT_NE(slide, nullptr);
         EXPECT_EQ(slide->GetSlides().size(), 10u);
         for (const TButtonsSlide::TSlide& item : slide->GetSlides()) {
           const TWindow* window = Child(top, item.windowName.c_str());
           EXPECT_NE(window, nullptr) << item.windowName.c_str();
           EXPECT_EQ(item.offset, 0) << item.windowName.c_str();
         }
         EXPECT_TRUE(Shown(top, "play"));
         // The sky clear of the fade, and Quit's face.
         ExpectNear(Rgb(image, 300, 230), {0xa9, 0xdc, 0xf2}, "sky", 10);
         ExpectNear(Rgb(image, 894, 50), {0xb2, 0x3a, 0x48}, "quit", 10);
         // The slid-in title board and Play, the heroine of the middle layer, the grandmother
         // at her window.
         ExpectNear(Rgb(image, 450, 80), {0xc9, 0x8b, 0x4e}, "title board", 10);
         ExpectNear(Rgb(image, 540, 300), {0x2e, 0x7a, 0x3c}, "play", 10);
         ExpectNear(Rgb(image, 250, 330), {0x3b, 0x24, 0x18}, "heroine's hair", 10);
         ExpectNear(Rgb(image, 790, 470), {0x8e, 0x63, 0xb8}, "grandmother's dress", 10);
       },
       [](TWindow* top) { Tap(top, "play"); }},
      // The restaurant map with the diner's first plate: the plate, then Play.
      {"chooserestaurant",
       [&](TWindow* top) {
         if (!FindKind<TChooseRestaurant>(top)) return false;
         if (mapOpen == 0) mapOpen = road.frames;
         return road.frames - mapOpen >= kMapSettleFrames;
       },
       [](TWindow* top, const kxtest::TImage& image) {
         auto* map = FindKind<TChooseRestaurant>(top);
         ASSERT_EQ(map->GetRestaurants().size(), 4u) << "the story's four restaurants";
         EXPECT_TRUE(Shown(top, "level0"));
         EXPECT_FALSE(Shown(top, "level1")) << "nothing played yet";
         EXPECT_EQ(TGameSession::GetInstance()->GetCurrentRestaurant(), str("diner"));
         EXPECT_EQ(TGameSession::GetInstance()->GetCurrentGameMode(), TGameSession::kStoryMode);
         ExpectNear(Rgb(image, 700, 500), {0xa6, 0xd2, 0x7a}, "grass", 10);
         // The heroine stands above the first plate.
         const FW51::TRect plate = Child(top, "level0")->GetGlobalRect();
         EXPECT_NE(Rgb(image, plate.left + 33, plate.top - 120), Rgb(image, 700, 500));
       },
       [](TWindow* top) { Tap(top, "level0"); }},
      {"chooserestaurant_picked",
       [](TWindow* top) { return FindKind<TChooseRestaurant>(top) != nullptr; },
       [](TWindow*, const kxtest::TImage&) {
         EXPECT_EQ(TGameSession::GetInstance()->GetCurrentLevel(), 0);
       },
       [](TWindow* top) { Tap(top, "play"); }},
      // The loading screen, before its loader starts the game.
      {"gameloading", [](TWindow* top) { return FindKind<TGameLoader>(top) != nullptr; },
       [](TWindow* top, const kxtest::TImage&) {
         EXPECT_FALSE(TGameLoader::HasLaunched());
         EXPECT_EQ(Label(top, "loading"), "Setting the tables...");
       },
       nullptr},
      // The first level's intro over the half-dark restaurant, the tutorial announced.
      {"levelintro",
       [](TWindow* top) { return FindKind<TLevelIntro>(top) != nullptr && GameWindow(); },
       [](TWindow* top, const kxtest::TImage&) {
         EXPECT_TRUE(TGameLoader::HasLaunched());
         EXPECT_NE(Label(top, "level").find(">1<"), std::string::npos) << Label(top, "level");
         EXPECT_TRUE(Shown(top, "tutoriallevel"));
         EXPECT_TRUE(Shown(top, "letsplay"));
         EXPECT_EQ(TGameLoader::GetLevelAssets().GetCount(), 0u)
             << "the game window let the loader's assets go";
         EXPECT_NE(Label(top, "careerintroside").find("Welcome to the diner"), std::string::npos)
             << Label(top, "careerintroside");
         // The game screen keeps the windows its file makes after the game window.
         for (const char* name : {"screenfade", "CookingGestureToggleButton"}) {
           EXPECT_NE(Child(GameWindow()->GetParent(), name), nullptr) << name;
         }
       },
       [](TWindow* top) { Tap(top, "letsplay"); }},
      // Play: the first party waits in the line.
      {"game_party_waiting",
       [&](TWindow* top) {
         dragged = WaitingParty(FindKind<TGame>(top));
         return dragged != nullptr;
       },
       [&](TWindow* top, const kxtest::TImage&) {
         TGame* game = FindKind<TGame>(top);
         ASSERT_NE(game, nullptr);
         ASSERT_NE(TableOne(game), nullptr);
         EXPECT_TRUE(game->GetFloor()->CanSeatParty(dragged, TableOne(game), true));
       },
       [&](TWindow* top) {
         TGame* game = FindKind<TGame>(top);
         Drag(Centre(dragged->GetBounds()), Centre(TableOne(game)->GetDropBounds()));
       }},
      // The party sits at table 1.
      {"game_party_seated",
       [&](TWindow* top) {
         TGame* game = FindKind<TGame>(top);
         return game && TableOne(game)->GetSeatedParty() != nullptr;
       },
       [&](TWindow* top, const kxtest::TImage&) {
         TGame* game = FindKind<TGame>(top);
         EXPECT_EQ(TableOne(game)->GetSeatedParty(), dragged);
       },
       [](TWindow*) { Windows()->GetScript()->DoLuaString("ActivateCheat('winlevel')", -1, 0); }},
      // The level's end, once its card is done and its buttons are up.
      {"levelover",
       [](TWindow* top) {
         auto* over = FindKind<TLevelOver>(top);
         return over && over->GetPhase() == TLevelOver::kDone;
       },
       [](TWindow* top, const kxtest::TImage&) {
         EXPECT_TRUE(Shown(top, "continue"));
         EXPECT_FALSE(Shown(top, "tryagain"));
         EXPECT_TRUE(Shown(top, "nelowin"));
         EXPECT_TRUE(Shown(top, "upgradeimage")) << "the diner's new floor";
         EXPECT_EQ(Label(top, "upgradetext"), "Well done! The diner is open for business.");
         EXPECT_NE(Label(top, "levelscore").find("300"), std::string::npos)
             << "the goal's score" << Label(top, "levelscore");
         auto* fade = FW51::window_cast<TScreenFade>(GameWindow()->GetScreenFade());
         ASSERT_NE(fade, nullptr);
         EXPECT_EQ(fade->GetFade(), 0.5f) << "the restaurant half dark under the level's end";
       },
       [](TWindow* top) { Tap(top, "continue"); }},
      // The next level's intro.
      {"levelintro_next", [](TWindow* top) { return FindKind<TLevelIntro>(top) != nullptr; },
       [](TWindow* top, const kxtest::TImage& image) {
         EXPECT_EQ(TGameSession::GetInstance()->GetCurrentLevel(), 1);
         EXPECT_NE(Label(top, "level").find(">2<"), std::string::npos) << Label(top, "level");
         EXPECT_NE(Label(top, "careerintroside").find("a third table"), std::string::npos)
             << Label(top, "careerintroside");
         // The restaurant half dark beside the board.
         auto* fade = FW51::window_cast<TScreenFade>(GameWindow()->GetScreenFade());
         ASSERT_NE(fade, nullptr);
         EXPECT_EQ(fade->GetFade(), 0.5f);
         EXPECT_LT(Rgb(image, 10, 24)[0], 0xc0) << "the wall, darkened";
       },
       nullptr},
  };

  gRoad = &road;
  int status = -1;
  {
    FW51::TSystem::TDebugOutHook hook([&](std::string_view line) {
      if (IsRunFaultLine(line)) road.errors.emplace_back(line);
    });
    status = app_test::RunGame(&GameInitCallback, &GameEventCallback, &Draw, &Update);
  }
  gRoad = nullptr;

  EXPECT_EQ(status, 0);
  if (road.gaveUp) {
    ADD_FAILURE() << "stopped before \"" << road.stops[road.current].name << "\" at frame "
                  << road.frames;
  }
  for (const std::string& error : road.errors) ADD_FAILURE() << error;
  EXPECT_EQ(road.kinds,
            (std::vector<std::string>{
                TPreLoader::kTypeName, TMainMenu::kTypeName, TChooseRestaurant::kTypeName,
                TGameLoader::kTypeName, TLevelIntro::kTypeName, TGame::kTypeName,
                TLevelOver::kTypeName, TGame::kTypeName, TLevelIntro::kTypeName}));
}

}  // namespace
