#include "game/testing/bundle_play_test_support.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace app_test {

void SendTouch(screen_run::EPointer kind, const FW51::TPoint& point) {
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

void SendMouse(screen_run::EPointer kind, const FW51::TPoint& point) {
  FW51::TEvent event;
  switch (kind) {
    case screen_run::EPointer::kDown:
      event.type = FW51::TEvent::kPointerDown;
      break;
    case screen_run::EPointer::kMove:
      event.type = FW51::TEvent::kPointerMove;
      break;
    case screen_run::EPointer::kUp:
      event.type = FW51::TEvent::kPointerUp;
      break;
    case screen_run::EPointer::kHover:
      event.type = FW51::TEvent::kPointerQuery;
      break;
  }
  event.x = point.x;
  event.y = point.y;
  GameEventCallback(&event);
}

TGame* OpenGameScreen(FW51::TWindowManager& windows, FW51::TWindowScript& script,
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

TGame* OpenStoryLevel(FW51::TWindowManager& windows, FW51::TWindowScript& script,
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

bool PlayToLevelOver(FW51::TWindowManager& windows, TGame& game, road_test::TRoadPlayer& player,
                     road_test::TPointer& pointer, FW51::TClock::TPlatformTimeHook& now,
                     int maxMinutes, const std::function<void()>& watch) {
  TGameFloor& floor = *game.GetFloor();
  for (int frame = 0; frame < maxMinutes * 60 * road_test::kFramesPerSecond; ++frame) {
    if (frame % road_test::kLookFrames == 0) player.Look(game, frame, true);
    pointer.Send(frame);
    now.Advance(road_test::kFrameMs);
    windows.Update();
    game.Animate();
    if (watch) watch();
    if (floor.GetLevelPhase() == ePhaseLevelOver) return true;
  }
  return false;
}

void PrintClimbTable(const std::vector<TClimbRun>& runs) {
  std::vector<std::uint32_t> seeds;
  std::vector<std::pair<std::string, int>> rows;
  for (const TClimbRun& run : runs) {
    if (std::find(seeds.begin(), seeds.end(), run.seed) == seeds.end()) seeds.push_back(run.seed);
    const std::pair<std::string, int> row{run.player, run.result.level};
    if (std::find(rows.begin(), rows.end(), row) == rows.end()) rows.push_back(row);
  }
  std::printf("%-8s %5s", "player", "level");
  for (const std::uint32_t seed : seeds)
    std::printf(" %16s", ("seed " + std::to_string(seed)).c_str());
  std::printf("  won\n");
  for (const std::pair<std::string, int>& row : rows) {
    const std::string& player = row.first;
    const int level = row.second;
    std::printf("%-8s %5d", player.c_str(), level);
    int won = 0;
    int played = 0;
    for (const std::uint32_t seed : seeds) {
      const auto run = std::find_if(runs.begin(), runs.end(), [&](const TClimbRun& r) {
        return r.player == player && r.result.level == level && r.seed == seed;
      });
      if (run == runs.end()) {
        std::printf(" %16s", "");
        continue;
      }
      ++played;
      const bool levelWon = run->over && run->result.won;
      won += levelWon;
      const std::string cell = std::to_string(run->result.score) + "/" +
                               std::to_string(run->result.goal) + "/" +
                               std::to_string(run->result.expert) + " " +
                               (!run->over ? "-"
                                : levelWon ? "W"
                                           : "L");
      std::printf(" %16s", cell.c_str());
    }
    std::printf("  %d of %d\n", won, played);
  }
  std::fflush(stdout);
}

TBundleFaultWatch::TBundleFaultWatch()
    : hook([this](std::string_view line) {
        if (screen_run::IsRunFaultLine(line)) lines.emplace_back(line);
      }) {}

TBundleFaultWatch::~TBundleFaultWatch() {
  for (const std::string& line : lines) ADD_FAILURE() << line;
}

void BundlePlayTest::SetUp() {
  GameTest::SetUp();
  ASSERT_TRUE(session_test::UseBuiltBundle("scripts/game.lua"));
  platform->GetStringTable()->Load("strings.xml");
  windows->SetTranslateLabels(true);
  // Before the start-up, so that the pictures it asks for have their sizes.
  context.emplace(kScreenWidth, kScreenHeight);
  ASSERT_TRUE(context->IsValid());
  StartGame();
}

TClimbRun BundlePlayTest::PlayStoryLevel(const std::string& restaurant, int level,
                                         std::uint32_t seed, const TClimbPlayer& player,
                                         FW51::TClock::TPlatformTimeHook& now, int maxMinutes) {
  TClimbRun run{player.name, seed, {}, false};
  run.result.restaurant = restaurant;
  run.result.level = level + 1;
  TGame* game = OpenStoryLevel(*windows, *script, now, restaurant, level, seed);
  if (game && game->GetFloor()->GetLevelPhase() == ePhasePlaying) {
    const TNelo& heroine = *game->GetFloor()->GetHeroine(0);
    int frame = 0;
    int lastRelease = -1;
    road_test::TPointer pointer([&](screen_run::EPointer kind, const FW51::TPoint& point) {
      if (kind == screen_run::EPointer::kDown) {
        ++run.presses;
        const int rest = frame - lastRelease;
        if (lastRelease >= 0 && (run.shortestRest < 0 || rest < run.shortestRest))
          run.shortestRest = rest;
        run.pressesWhileHeroineBusy += heroine.GetVisits().empty() ? 0 : 1;
      } else if (kind == screen_run::EPointer::kUp) {
        lastRelease = frame;
      }
      SendTouch(kind, point);
    });
    road_test::TPlayerOptions options = player.options;
    options.paceSeed = seed;
    road_test::TRoadPlayer roadPlayer(pointer, options);
    run.over = PlayToLevelOver(*windows, *game, roadPlayer, pointer, now, maxMinutes,
                               [&frame] { ++frame; });
    run.result = road_test::ReadLevelResult(*game->GetFloor());
  } else {
    ADD_FAILURE() << restaurant << " level " << level + 1 << " did not open into play";
  }
  CloseGameScreen();
  return run;
}

void BundlePlayTest::CloseGameScreen() {
  for (const char* screen : {"scripts/levelover.lua", "scripts/levelintro.lua", "scripts/game.lua"})
    script->DoLuaString(("PopModal('" + std::string(screen) + "')").c_str(), -1, 0);
}

void BundlePlayTest::TearDown() {
  GameTest::TearDown();
  context.reset();
}

}  // namespace app_test
