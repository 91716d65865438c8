/*
 * Runs the game in tests in two ways. RunGame drives the whole program through the platform main
 * with the callbacks it is given, while GameTest builds a platform by hand and starts the game on
 * it with StartGame. Both end the process-wide services afterwards, so that one test's analytics,
 * play time and modules do not reach the next. The remaining helpers steer which frames are drawn
 * and compare pixels.
 */
#include "game/testing/app_test_support.h"

namespace app_test {

void EndProcessServices() {
  TModuleBootstrap::Destroy();
  TAnalytics::Destroy();
  TPlayTimeTracker::Destroy();
}

int RunGame(bool (*init)(const char*), int (*event)(const FW51::TEvent*), void (*draw)(),
            void (*update)(float), std::unique_ptr<kxtest::TTestDisplay> display) {
  // Declared first so that it is destroyed last: TinyXML's option is put back after everything
  // below has run.
  TCondenseGuard condense;
  { kxtest::TScopedGLContext pinDriver(8, 8); }
  // The program's start-up keeps a display made before it.
  if (display) kxtest::TTestDisplay::Install(std::move(display));
  PrepareGameMain();
  // The argument vector needs writable characters, so the name is copied into a string that
  // outlives the platform main.
  std::string program = KX_GAME_NAME;
  char* argv[] = {program.data()};
  // Kept in a variable because the platform main's state and the services must still be ended
  // before returning.
  const int status =
      FW51::PlatformMain(1, argv, init, event, draw, update, &GameShutdownCallback, 1);
  FW51::ResetPlatformMain();
  EndProcessServices();
  return status;
}

// Either object may not exist yet; each is marked on its own when it does.
void DrawNextFrame() {
  if (FW51::TWindowManager* manager = FW51::TWindowManager::GetInstance()) manager->Invalidate();
  if (TIPhoneDisplay* display = TIPhoneDisplay::GetInstance()) display->RequestRedraw();
}

void SkipNextFrame() {
  if (FW51::TWindowManager* manager = FW51::TWindowManager::GetInstance()) manager->SkipFrame();
}

std::filesystem::path BuiltAssets() {
  return std::filesystem::path(kxtest::ArtifactDir()).parent_path() / "assets";
}

// Four bytes a pixel, row by row: in an image 1024 wide, (2, 1) starts at byte (1024 + 2) * 4 =
// 4104. The point must lie inside the image; alpha is left out.
std::array<int, 3> Rgb(const kxtest::TImage& image, int x, int y) {
  const uint8_t* p = &image.rgba[static_cast<size_t>((y * image.width + x) * 4)];
  return {p[0], p[1], p[2]};
}

void ExpectNear(const std::array<int, 3>& got, const std::array<int, 3>& want, const char* what,
                int tolerance) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], tolerance) << what << " channel " << i;
}

// The settings and files are put in place before the platform is made and the string table loaded
// from them. The platform owns the window manager, so windows, root and script are only borrowed
// and must not be deleted here.
void GameTest::SetUp() {
  TextTest::SetUp();
  FW51::TPlatform::SetSetting("encryption", "qpndemoe37");
  FW51::TPlatform::SetSetting("encryptionkey", kKey);
  Write("strings.xml", kStrings);
  Write("non_localized_strings.xml", kNonLocalizedStrings);
  Write(kMainLoopScript, kMainLoop);
  platform = kxtest::MakePlatform(new FW51::TWindowManager, nullptr, new FW51::TStringTable);
  platform->GetStringTable()->Load("strings.xml");
  windows = platform->GetWindowManager();
  root = new FW51::TScreen();
  windows->SetRootWindow(root);
  root->SetSize(1024, 768);
  script = new FW51::TWindowScript();
  windows->SetScript(script);
  // The recorder shares the states vector with the fixture, which is where Blocks reads from.
  FW51::TGameState::AddHandler(new session_test::TStateRecorder(states));
  lines.clear();
}

// ShutdownGame still needs the platform, so the platform is released only after the game, the
// services and the game state are gone.
void GameTest::TearDown() {
  ShutdownGame(platform.get());
  EndProcessServices();
  FW51::TGameState::DestroyInstance();
  platform.reset();
  TextTest::TearDown();
}

void GameTest::StartGame() {
  InitGame(platform.get());
  // Eval, Call and IsFunction all use this state, so they may be called only after StartGame.
  main = FW51::GetMainLuaState(script->GetLuaState());
}

std::string GameTest::Eval(const std::string& text) { return session_test::EvalLua(main, text); }

std::string GameTest::Call(const char* function, const std::vector<TLuaArg>& args) {
  return session_test::CallLua(main, function, args);
}

bool GameTest::IsFunction(const char* name) {
  lua_getglobal(main, name);
  const bool function = lua_isfunction(main, -1);
  // Takes the looked-up global off again, so that the Lua stack is as deep as before.
  lua_pop(main, 1);
  return function;
}

std::vector<std::vector<std::string>> GameTest::Blocks(const std::string& name) const {
  return session_test::StatusBlocks(*states, name);
}

bool GameTest::Traced(const std::string& text) const {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

}  // namespace app_test
