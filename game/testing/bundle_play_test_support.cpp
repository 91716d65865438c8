#include "game/testing/bundle_play_test_support.h"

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

void BundlePlayTest::TearDown() {
  GameTest::TearDown();
  context.reset();
}

}  // namespace app_test
