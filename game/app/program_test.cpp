// The program itself, started as a child process on the content bundle: its window's title
// under a real X server, and a clean run that ends with status 0 under the sanitizers.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "game/app/game_init.h"
#include "testing/child_process.h"
#include "testing/test_support.h"

namespace {

namespace fs = std::filesystem;

constexpr const char kXvfb[] = "/usr/bin/Xvfb";
constexpr const char kWindowInfo[] = "/usr/bin/xwininfo";
constexpr const char kPointer[] = "/usr/bin/xdotool";
// The title of the bundle's settings, as an X window lists it.
constexpr const char kTitle[] = "\"Nelo's Table\"";

// The bundle as the build assembled it.
fs::path BundleAssets() { return fs::path(kxtest::ArtifactDir()).parent_path() / "assets"; }

std::string ReadLog(const std::string& path) {
  std::string text;
  kxtest::ReadFile(path, text);
  return text;
}

// Runs a command and answers what it printed.
std::string Output(const std::string& command) {
  std::string text;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return text;
  char buffer[4096];
  size_t read = 0;
  while ((read = fread(buffer, 1, sizeof buffer, pipe.get())) > 0) text.append(buffer, read);
  return text;
}

// Polls until done answers true or the time runs out.
template <class TDone>
bool WaitUntil(TDone done, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

// An X server of its own on a display number nobody uses; none when none would start.
struct TXServer {
  kxtest::TChildProcess process;
  std::string display;

  bool Start() {
    for (int number = 71; number < 120; ++number) {
      const std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
      const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
      if (fs::exists(lock) || fs::exists(socket)) continue;
      display = ":" + std::to_string(number);
      const std::string log = kxtest::ArtifactDir() + "/xvfb" + display.substr(1) + ".log";
      if (!process.Start({kXvfb, display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, {},
                         log)) {
        return false;
      }
      // Up once its socket is there; gone at once when another server took the number.
      bool ended = false;
      const bool up = WaitUntil(
          [&] {
            ended = process.Wait(0).has_value();
            return ended || fs::exists(socket);
          },
          10000);
      if (up && !ended) return true;
      process.Kill(SIGKILL);
    }
    return false;
  }
  ~TXServer() { process.Kill(SIGTERM); }
};

TEST(Program, TheWindowIsTitledFromTheBundlesSettingsUnderARealXServer) {
  if (!fs::exists(kXvfb)) GTEST_SKIP() << kXvfb << " is missing (scripts/install-deps installs it)";
  if (!fs::exists(kWindowInfo)) GTEST_SKIP() << kWindowInfo << " is missing";
  ASSERT_TRUE(fs::exists(BundleAssets() / "settings.xml"));
  TXServer server;
  ASSERT_TRUE(server.Start()) << "no X server would start";

  const std::string log = kxtest::ArtifactDir() + "/program_on_x.log";
  kxtest::TChildProcess program;
  ASSERT_TRUE(program.Start({KX_PROGRAM},
                            {{"DISPLAY", server.display},
                             {"SDL_VIDEODRIVER", "x11"},
                             {"KX_ASSET_DIR", BundleAssets().string()}},
                            log));
  // Another client of the server lists its windows with their names.
  const std::string listWindows =
      std::string(kWindowInfo) + " -display " + server.display + " -root -tree 2>/dev/null";
  std::string windows;
  const bool titled = WaitUntil(
      [&] {
        windows = Output(listWindows);
        return windows.find(kTitle) != std::string::npos || !program.IsRunning() ||
               program.Wait(0).has_value();
      },
      60000);
  const bool running = program.IsRunning();
  program.Kill(SIGKILL);
  EXPECT_TRUE(titled && running) << "the program's windows:\n"
                                 << windows << "\nits log:\n"
                                 << ReadLog(log);
  EXPECT_NE(windows.find(kTitle), std::string::npos) << windows;
}

// The game as it ships: the bundle's main loop opens the main menu, and a click on its Quit
// button (the centre of its 120 x 48 face at (884, 20) of the 1024 x 768 window) ends the
// program with status 0. The first start's reminder question, the game's own panel over the
// menu, is answered with a click on "No, thanks" (the centre of its face at (292, 484)).
TEST(Program, AClickOnTheMainMenusQuitButtonEndsItWithStatusZero) {
  if (!fs::exists(kXvfb)) GTEST_SKIP() << kXvfb << " is missing (scripts/install-deps installs it)";
  if (!fs::exists(kPointer)) GTEST_SKIP() << kPointer << " is missing";
  const fs::path assets = BundleAssets();
  ASSERT_TRUE(fs::exists(assets / "scripts/mainloop.lua"));
  TXServer server;
  ASSERT_TRUE(server.Start()) << "no X server would start";

  const std::string log = kxtest::ArtifactDir() + "/program_quit_click.log";
  // SDL's X11 driver leaves libdbus's connection to the process's end; the clean run below
  // checks the program's own leaks.
  const char* asan = std::getenv("ASAN_OPTIONS");
  kxtest::TChildProcess program;
  ASSERT_TRUE(program.Start({KX_PROGRAM},
                            {{"DISPLAY", server.display},
                             {"SDL_VIDEODRIVER", "x11"},
                             {"KX_ASSET_DIR", assets.string()},
                             {"ASAN_OPTIONS", std::string(asan ? asan : "") + ":detect_leaks=0"}},
                            log));
  // The pointer tool on the server, its messages dropped.
  const auto pointer = [&](const std::string& arguments) {
    return Output("DISPLAY=" + server.display + " " + kPointer + " " + arguments + " 2>/dev/null");
  };
  // Clicks until the program ends: a click before the button is up hits nothing.
  std::optional<int> status;
  std::string window;
  int clicks = 0;
  const bool ended = WaitUntil(
      [&] {
        if (window.empty()) {
          window = pointer(std::string("search --name ") + kTitle);
          window = window.substr(0, window.find('\n'));
        }
        if (!window.empty()) {
          pointer("mousemove --window " + window + " 392 516 click 1");
          pointer("mousemove --window " + window + " 944 44 click 1");
          ++clicks;
        }
        status = program.Wait(400);
        return status.has_value();
      },
      90000);
  EXPECT_TRUE(ended) << "still running after the clicks; its window: '" << window << "', its log:\n"
                     << ReadLog(log);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 0) << ReadLog(log);
  EXPECT_GT(clicks, 0) << "it ended before a click";
}

TEST(Program, ACleanRunEndsWithStatusZeroUnderTheSanitizers) {
  // The bundle, with a first screen that shows itself for a second and then quits.
  const fs::path assets = fs::path(kxtest::TempRoot()) / "bundle";
  fs::copy(BundleAssets(), assets, fs::copy_options::recursive);
  const fs::path script = assets / kMainLoopScript;
  fs::remove(script);
  ASSERT_TRUE(kxtest::WriteFile(script.string(),
                                "return function()\n"
                                "  PushModal('firstscreen')\n"
                                "  MakeDialog{ Bitmap{ name = 'backdrop', x = 0, y = 0,\n"
                                "                      image = 'images/firstscreen' } }\n"
                                "  Pause(1000)\n"
                                "  PostMessage(CreateNamedMessage(kQuitNow, 'quit'))\n"
                                "end\n"));
  const std::string log = kxtest::ArtifactDir() + "/program_clean_run.log";
  kxtest::TChildProcess program;
  ASSERT_TRUE(program.Start({KX_PROGRAM}, {{"KX_ASSET_DIR", assets.string()}}, log));
  const std::optional<int> status = program.Wait(90000);
  ASSERT_TRUE(status.has_value()) << "still running after 90 s:\n" << ReadLog(log);
  EXPECT_EQ(*status, 0) << ReadLog(log);
}

}  // namespace
