#pragma once
// Test support of the bundle's play tests: the trace lines that tell of something missing or
// wrong, and the game screen opened on the session's restaurant, mode and level and led into
// play.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/string_table.h"
#include "core/system.h"
#include "game/app/app_test_support.h"
#include "game/app/game_main.h"
#include "game/app/road_player_test_support.h"
#include "game/app/screen_run_test_support.h"
#include "game/session/game_session.h"
#include "game/session/session_test_support.h"

#include "game/sim/game.h"
#include "game/sim/game_floor.h"
#include "platform/gl_view_controller.h"
#include "script/clock.h"
#include "testing/gl_context.h"
#include "windows/button.h"
#include "windows/window_manager.h"
#include "windows/window_script.h"

namespace app_test {

// The finger of the bundle's plays.
inline constexpr int kFingerId = 1;

// A pointer event as the shell delivers a touch screen's finger: a touch at the point, through
// the game's event entry.
inline void SendTouch(screen_run::EPointer kind, const FW51::TPoint& point) {
  if (kind == screen_run::EPointer::kHover) return;
  using TTouch = FW51::TEvent::TTouchInfo;
  TTouch touch;
  touch.id = kFingerId;
  touch.time = FW51::TClock::GetPlatformTime();
  touch.phase = kind == screen_run::EPointer::kDown   ? TTouch::kBegan
                : kind == screen_run::EPointer::kMove ? TTouch::kMoved
                                                      : TTouch::kEnded;
  touch.x = point.x;
  touch.y = point.y;
  FW51::TEvent event;
  event.type = FW51::TEvent::kTouches;
  event.touches = std::make_shared<FW51::TTouchList>();
  event.touches->PushBack(touch);
  GameEventCallback(&event);
}

// While it lives, collects the trace lines that fail a run; each fails the test when it goes.
class TBundleFaultWatch {
 public:
  TBundleFaultWatch()
      : hook([this](std::string_view line) {
          if (screen_run::IsRunFaultLine(line)) lines.emplace_back(line);
        }) {}
  ~TBundleFaultWatch() {
    for (const std::string& line : lines) ADD_FAILURE() << line;
  }
  TBundleFaultWatch(const TBundleFaultWatch&) = delete;
  TBundleFaultWatch& operator=(const TBundleFaultWatch&) = delete;

 private:
  std::vector<std::string> lines;
  FW51::TSystem::TDebugOutHook hook;
};

// The program's start-up on the assembled bundle with its texts (and so its dishes), as the
// bundle's play tests open it.
class BundlePlayTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    ASSERT_TRUE(session_test::UseBuiltBundle("scripts/game.lua"));
    platform->GetStringTable()->Load("strings.xml");
    windows->SetTranslateLabels(true);
    // Before the start-up, so that the pictures it asks for have their sizes.
    context.emplace(kScreenWidth, kScreenHeight);
    ASSERT_TRUE(context->IsValid());
    StartGame();
  }
  void TearDown() override {
    GameTest::TearDown();
    context.reset();
  }

  std::optional<kxtest::TScopedGLContext> context;
};

// Opens "scripts/game.lua" as the session stands (harness: the game's scripts open it so once the
// map or the loader has set the session); the level intro opens over the game, paused behind it,
// until its "letsplay" is tapped through the game's event entry; then frames run until play
// begins. Null when the screen has no game window.
inline TGame* OpenGameScreen(FW51::TWindowManager& windows, FW51::TWindowScript& script,
                             FW51::TClock::TPlatformTimeHook& now) {
  script.DoLuaString("PushModal('scripts/game.lua') ReadFile('scripts/game.lua')", -1, 0);
  TGame* game = nullptr;
  for (FW51::TWindow* modal : windows.GetModalStack()) {
    if (FW51::TWindow* found = modal->FindChild("maingamewindow", -1))
      game = FW51::window_cast<TGame>(found);
  }
  if (!game) return nullptr;
  // The intro's "Let's play!", tapped at its middle once it shows, as a player taps it.
  FW51::TWindow* intro = windows.GetTopModal();
  for (int frame = 0; frame < 50 && !road_test::ShownButton(intro, "letsplay"); ++frame) {
    now.Advance(20);
    windows.Update();
  }
  if (FW51::TButton* letsPlay = road_test::ShownButton(intro, "letsplay")) {
    const FW51::TPoint at = screen_run::Centre(letsPlay->GetClippedRect());
    SendTouch(screen_run::EPointer::kDown, at);
    windows.DispatchMessages();
    SendTouch(screen_run::EPointer::kUp, at);
    windows.DispatchMessages();
  }
  for (int frame = 0; frame < 50 && game->GetFloor()->GetLevelPhase() != ePhasePlaying; ++frame) {
    now.Advance(100);
    game->Animate();
  }
  return game;
}

// Opens the game screen on a story level (0-9) of the restaurant with the session's generator
// seeded, leads it into play and lets the intro slide away in the window manager's tasks, which
// leaves the game screen on top, where the phone opens its panels. Null without a game window.
inline TGame* OpenStoryLevel(FW51::TWindowManager& windows, FW51::TWindowScript& script,
                             FW51::TClock::TPlatformTimeHook& now, const std::string& restaurant,
                             int level, std::uint32_t seed) {
  TGameSession& session = *TGameSession::GetInstance();
  session.SetCurrentGameMode(TGameSession::kStoryMode);
  session.SetCurrentRestaurant(restaurant.c_str());
  session.SetCurrentLevel(level);
  session.GetRandom().Seed(seed);
  TGame* game = OpenGameScreen(windows, script, now);
  for (int frame = 0; frame < 100 && windows.GetTopModal()->GetName() != "scripts/game.lua";
       ++frame) {
    now.Advance(20);
    windows.Update();
  }
  return game;
}

}  // namespace app_test
