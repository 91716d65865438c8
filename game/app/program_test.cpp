// The program itself, started as a child process on the content bundle: its window's title,
// a click that ends it, and its picture when the desktop resizes or uncovers its window, under a
// real X server; and a clean run that ends with status 0 under the sanitizers.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <thread>

#include "game/app/game_init.h"
#include "testing/child_process.h"
#include "testing/test_support.h"
#include "testing/x_client.h"
#include "testing/x_server.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kXvfb = kxtest::TXServer::kProgram;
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

// The program on the bundle as built, under an X server of its own. SDL's X11 driver leaves
// libdbus's connection to the process's end; the clean run below checks the program's own leaks.
struct TProgramOnX {
  kxtest::TXServer server;
  kxtest::TChildProcess program;
  std::string log;

  // Empty once both run on the assets; else what failed.
  std::string Start(const std::string& logName, const fs::path& assets = BundleAssets()) {
    for (const char* file : {"scripts/mainloop.lua", "settings.xml"}) {
      if (!fs::exists(assets / file)) return "the bundle has no " + std::string(file);
    }
    log = kxtest::ArtifactDir() + "/" + logName;
    if (!server.Start("1280x1024x24", log + ".xvfb")) return "no X server would start";
    const char* asan = std::getenv("ASAN_OPTIONS");
    if (!program.Start({KX_PROGRAM},
                       {{"DISPLAY", server.Display()},
                        {"SDL_VIDEODRIVER", "x11"},
                        {"KX_ASSET_DIR", assets.string()},
                        {"ASAN_OPTIONS", std::string(asan ? asan : "") + ":detect_leaks=0"}},
                       log)) {
      return "the program would not start";
    }
    return "";
  }

  // The pointer tool on the server, its messages dropped; what it printed.
  std::string Pointer(const std::string& arguments) const {
    return Output("DISPLAY=" + server.Display() + " " + kPointer + " " + arguments +
                  " 2>/dev/null");
  }
};

TEST(Program, TheWindowIsTitledFromTheBundlesSettingsUnderARealXServer) {
  if (!fs::exists(kXvfb)) GTEST_SKIP() << kXvfb << " is missing (scripts/install-deps installs it)";
  if (!fs::exists(kWindowInfo)) GTEST_SKIP() << kWindowInfo << " is missing";
  TProgramOnX run;
  ASSERT_EQ(run.Start("program_on_x.log"), "");
  kxtest::TChildProcess& program = run.program;
  const std::string& log = run.log;
  // Another client of the server lists its windows with their names.
  const std::string listWindows =
      std::string(kWindowInfo) + " -display " + run.server.Display() + " -root -tree 2>/dev/null";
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
// menu, is answered with a click on "No, thanks" (the centre of its face, whose top left is at
// (292, 484)).
TEST(Program, AClickOnTheMainMenusQuitButtonEndsItWithStatusZero) {
  if (!fs::exists(kXvfb)) GTEST_SKIP() << kXvfb << " is missing (scripts/install-deps installs it)";
  if (!fs::exists(kPointer)) GTEST_SKIP() << kPointer << " is missing";
  TProgramOnX run;
  ASSERT_EQ(run.Start("program_quit_click.log"), "");
  kxtest::TChildProcess& program = run.program;
  const std::string& log = run.log;
  const auto pointer = [&run](const std::string& arguments) { return run.Pointer(arguments); };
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

// The picture scaled to width x height, each pixel the average of what it covers.
kxtest::TImage Scaled(const kxtest::TImage& image, int width, int height) {
  kxtest::TImage scaled(width, height);
  for (int y = 0; y < height; ++y) {
    const int top = y * image.height / height;
    const int bottom = std::max(top + 1, (y + 1) * image.height / height);
    for (int x = 0; x < width; ++x) {
      const int left = x * image.width / width;
      const int right = std::max(left + 1, (x + 1) * image.width / width);
      std::array<int, 3> sum{};
      for (int sy = top; sy < bottom; ++sy) {
        for (int sx = left; sx < right; ++sx) {
          const auto p = image.At(sx, sy);
          for (size_t c = 0; c < 3; ++c) sum[c] += p[c];
        }
      }
      const int count = (bottom - top) * (right - left);
      scaled.Set(x, y,
                 {static_cast<uint8_t>(sum[0] / count), static_cast<uint8_t>(sum[1] / count),
                  static_cast<uint8_t>(sum[2] / count), 255});
    }
  }
  return scaled;
}

// How far apart two pictures of one size are, as the largest difference of a channel's average
// over cells of 16 x 16 pixels: scaling filters differ a little at edges, a picture shifted, cut
// or of another screen differs a lot.
int CellDifference(const kxtest::TImage& a, const kxtest::TImage& b) {
  if (a.width != b.width || a.height != b.height || a.width == 0) return 255;
  constexpr int kCell = 16;
  int worst = 0;
  for (int top = 0; top < a.height; top += kCell) {
    for (int left = 0; left < a.width; left += kCell) {
      std::array<int, 3> sumA{};
      std::array<int, 3> sumB{};
      int count = 0;
      for (int y = top; y < std::min(top + kCell, a.height); ++y) {
        for (int x = left; x < std::min(left + kCell, a.width); ++x) {
          const auto pa = a.At(x, y);
          const auto pb = b.At(x, y);
          for (size_t c = 0; c < 3; ++c) {
            sumA[c] += pa[c];
            sumB[c] += pb[c];
          }
          ++count;
        }
      }
      for (size_t c = 0; c < 3; ++c) worst = std::max(worst, std::abs(sumA[c] - sumB[c]) / count);
    }
  }
  return worst;
}

// The rows of the picture from top, height rows, all black.
bool BlackRows(const kxtest::TImage& image, int top, int height) {
  for (int y = top; y < top + height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const auto p = image.At(x, y);
      if (p[0] > 8 || p[1] > 8 || p[2] > 8) return false;
    }
  }
  return true;
}

// Whether the pixel at (x, y) is the colour, each channel within 8.
bool PixelIs(const kxtest::TImage& image, int x, int y, std::array<uint8_t, 3> rgb) {
  if (x < 0 || y < 0 || x >= image.width || y >= image.height) return false;
  const auto p = image.At(x, y);
  for (size_t c = 0; c < 3; ++c) {
    if (std::abs(p[c] - rgb[c]) > 8) return false;
  }
  return true;
}

// The faces of the buttons on the way, and the level-end card's paper.
constexpr std::array<uint8_t, 3> kGreenButton = {46, 122, 60};
constexpr std::array<uint8_t, 3> kWoodButton = {154, 98, 50};
constexpr std::array<uint8_t, 3> kRedButton = {178, 58, 72};
constexpr std::array<uint8_t, 3> kPaper = {255, 250, 240};

// The game's window on a still screen, while another window has the focus or the game's own:
// resized to 800 x 600, 1280 x 1000 and back to 1024 x 768 it shows the whole picture each
// time, scaled with its shape kept and black bars beside it; and at 800 x 600 a click on a
// scaled button opens what it says. The player gets to each screen with clicks, as a person
// would. Each screen is a case of its own, so that they run side by side.
class TStillScreens {
 public:
  // Empty once the program's window is up at 1024 x 768 with the focus; else what failed. The
  // pictures kept are named after the case.
  std::string Start(const std::string& name, const fs::path& assets = BundleAssets()) {
    mName = name;
    const std::string started = mRun.Start("program_still_" + name + ".log", assets);
    if (!started.empty()) return started;
    mX = std::make_unique<kxtest::TXClient>(mRun.server.Display());
    if (!mX->IsOpen()) return "no connection to " + mRun.server.Display();
    if (!WaitUntil([&] { return (mWindow = mX->FindWindow("Nelo's Table")) != 0; }, 60000)) {
      return "no window:\n" + Log();
    }
    mX->Place(mWindow, 0, 0, 1024, 768);
    mX->Focus(mWindow);
    return "";
  }
  ~TStillScreens() { mRun.program.Kill(SIGKILL); }

  kxtest::TXClient& X() { return *mX; }
  unsigned long Window() const { return mWindow; }
  std::string Log() const { return ReadLog(mRun.log); }
  void Keep(const kxtest::TImage& image, const std::string& what) const {
    kxtest::SavePng(kxtest::ArtifactDir() + "/program_still_" + mName + "_" + what + ".png", image);
  }

  // The picture once two captures 700 ms apart are the same.
  bool Settle(kxtest::TImage& still, int timeoutMs) {
    return WaitUntil(
        [&] {
          const kxtest::TImage before = mX->Capture(mWindow);
          std::this_thread::sleep_for(std::chrono::milliseconds(700));
          still = mX->Capture(mWindow);
          return !before.rgba.empty() && before.rgba == still.rgba && !BlackRows(still, 300, 1);
        },
        timeoutMs);
  }

  // Whether the window shows the picture within the tolerance in 10 s (a loaded machine may
  // take a few seconds to draw); shown is its last capture.
  bool WaitFor(const kxtest::TImage& expected, int tolerance) {
    return WaitUntil(
        [&] {
          shown = mX->Capture(mWindow);
          return CellDifference(shown, expected) <= tolerance;
        },
        10000);
  }

  // The still picture at each size, then at 800 x 600 a click (as a window manager delivers
  // it: the window focused first) at the scaled place of a button of the 1024 x 768 screen,
  // which must change the picture.
  void ResizeAndClick(const kxtest::TImage& picture, const std::string& screen, int buttonX,
                      int buttonY) {
    SCOPED_TRACE(screen);
    const struct {
      int width;
      int height;
      // Where the picture lies: its top and height (it fills the width).
      int top;
      int pictureHeight;
    } sizes[] = {{800, 600, 0, 600}, {1280, 1000, 20, 960}, {1024, 768, 0, 768}};
    for (const auto& size : sizes) {
      SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
      mX->Place(mWindow, 0, 0, size.width, size.height);
      const kxtest::TImage expected = Scaled(picture, size.width, size.pictureHeight);
      const bool whole = WaitUntil(
          [&] {
            shown = mX->Capture(mWindow);
            return shown.width == size.width && shown.height == size.height &&
                   CellDifference(kxtest::Crop(shown, 0, size.top, size.width, size.pictureHeight),
                                  expected) <= 12;
          },
          10000);
      Keep(shown, screen + "_" + std::to_string(size.width) + "x" + std::to_string(size.height));
      EXPECT_TRUE(whole) << "the whole picture, scaled";
      if (size.top > 0) {
        EXPECT_TRUE(BlackRows(shown, 0, size.top)) << "a bar above";
        EXPECT_TRUE(BlackRows(shown, size.top + size.pictureHeight, size.top)) << "and below";
      }
    }
    EXPECT_LE(CellDifference(shown, picture), 2) << "back at its own size";

    mX->Place(mWindow, 0, 0, 800, 600);
    const kxtest::TImage small = Scaled(picture, 800, 600);
    EXPECT_TRUE(WaitFor(small, 12));
    mX->Focus(mWindow);
    Pointer("mousemove " + std::to_string(buttonX * 800 / 1024) + " " +
            std::to_string(buttonY * 600 / 768) + " click 1");
    const bool opened = WaitUntil(
        [&] {
          shown = mX->Capture(mWindow);
          return CellDifference(shown, small) > 40;
        },
        10000);
    Keep(shown, screen + "_clicked");
    EXPECT_TRUE(opened) << "the scaled button answered its click";
    mX->Place(mWindow, 0, 0, 1024, 768);
  }

  // A click at (x, y) once the button's face shows at (faceX, faceY), again until the face has
  // gone: a click during a fade may be lost.
  bool Press(const char* name, int x, int y, int faceX, int faceY, std::array<uint8_t, 3> face) {
    const bool shownUp = WaitUntil(
        [&] {
          shown = mX->Capture(mWindow);
          return PixelIs(shown, faceX, faceY, face);
        },
        90000);
    Keep(shown, std::string("before_") + name);
    if (!shownUp) return false;
    return WaitUntil(
        [&] {
          Pointer("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
          return WaitUntil([&] { return !PixelIs(mX->Capture(mWindow), faceX, faceY, face); },
                           5000);
        },
        60000);
  }

  // From the first start's question into the diner's first day: "No, thanks", Play, the name
  // kept, Play on the map, the story's comic, "Let's play!", Skip (the tutorial).
  bool IntoTheFirstDay() {
    return Press("no_thanks", 392, 516, 310, 532, kGreenButton) &&
           Press("play", 620, 282, 620, 300, kGreenButton) &&
           Press("name_ok", 512, 515, 512, 533, kGreenButton) &&
           Press("map_play", 900, 478, 900, 496, kGreenButton) &&
           Press("comic_go", 884, 701, 884, 719, kGreenButton) &&
           Press("lets_play", 300, 232, 300, 232, kWoodButton) &&
           Press("skip_tutorial", 948, 35, 920, 48, kRedButton);
  }

  // The last capture of a wait.
  kxtest::TImage shown;

 private:
  void Pointer(const std::string& arguments) const { mRun.Pointer(arguments); }

  TProgramOnX mRun;
  std::unique_ptr<kxtest::TXClient> mX;
  unsigned long mWindow = 0;
  std::string mName;
};

// Why the still screens' cases skip: the X server or the pointer tool missing; empty when both
// are there.
std::string StillScreensMissing() {
  for (const char* tool : {kXvfb, kPointer}) {
    if (!fs::exists(tool))
      return std::string(tool) + " is missing (scripts/install-deps installs it)";
  }
  return "";
}

// The first start's reminder question, which holds the menu still: a window put over the
// unfocused game's and taken away leaves no trace; resized, it shows its whole picture, and at
// 800 x 600 a click on the scaled "No, thanks" answers it.
TEST(Program, TheFirstStartsQuestionCoveredOrResizedShowsItsWholePictureAtOnce) {
  if (const std::string missing = StillScreensMissing(); !missing.empty()) GTEST_SKIP() << missing;
  TStillScreens game;
  ASSERT_EQ(game.Start("question"), "");
  kxtest::TImage still;
  const bool settled = game.Settle(still, 90000);
  game.Keep(still, "shown");
  ASSERT_TRUE(settled) << game.Log();
  // Another window takes the focus: the game's frames stop. Put over the game's and taken
  // away, it leaves the focus to nobody.
  const unsigned long cover = game.X().Cover(100, 100, 400, 300, 0xFF00FF);
  game.X().Focus(cover);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  game.Keep(game.X().Capture(game.Window()), "covered");
  game.X().Remove(cover);
  // The uncovered part is drawn again without any input.
  EXPECT_TRUE(game.WaitFor(still, 2)) << "the uncovered part is drawn again";
  game.Keep(game.shown, "uncovered");
  // "No, thanks" at (392, 516).
  game.ResizeAndClick(still, "question", 392, 516);
}

// The pause panel over the first day: resized, it shows its whole picture, and at 800 x 600 a
// click on the scaled Options (512, 439) opens over the panel; its Done closes it again and
// Resume goes back to the day.
TEST(Program, ThePausePanelResizedShowsItsWholePictureAtOnce) {
  if (const std::string missing = StillScreensMissing(); !missing.empty()) GTEST_SKIP() << missing;
  TStillScreens game;
  ASSERT_EQ(game.Start("pause"), "");
  ASSERT_TRUE(game.IntoTheFirstDay()) << game.Log();
  ASSERT_TRUE(game.Press("pause", 120, 145, 100, 150, kGreenButton)) << game.Log();
  kxtest::TImage still;
  ASSERT_TRUE(game.Settle(still, 30000));
  game.ResizeAndClick(still, "pause", 512, 439);
  ASSERT_TRUE(game.Press("options_done", 631, 515, 631, 533, kGreenButton)) << game.Log();
  ASSERT_TRUE(game.Press("resume", 512, 296, 512, 314, kGreenButton)) << game.Log();
}

// The bundle as built, copied, with guests who lose a heart every 1.5 s in the line (1 s,
// stretched by half for a party): an unserved day ends once its last group has come and gone,
// within half a minute rather than the two minutes and more of the bundle's patient guests.
// Empty when the copy has no waiting time to shorten.
fs::path BundleOfHastyGuests() {
  const fs::path assets = fs::path(kxtest::TempRoot()) / "hasty_bundle";
  fs::copy(BundleAssets(), assets, fs::copy_options::recursive);
  const fs::path types = assets / "config" / "customer.xml";
  std::string text;
  if (!kxtest::ReadFile(types.string(), text)) return {};
  const std::regex waiting("<waiting_MadMS>[0-9]+</waiting_MadMS>");
  if (!std::regex_search(text, waiting)) return {};
  text = std::regex_replace(text, waiting, "<waiting_MadMS>1000</waiting_MadMS>");
  fs::remove(types);
  if (!kxtest::WriteFile(types.string(), text)) return {};
  return assets;
}

// The level-end card: nobody serves the first day's guests, who lose their patience in the line
// within seconds; once they have gone, the card comes, shows its lines one by one and, with its
// buttons (Menu's face at (350, 646)), stands still. Resized, it shows its whole picture, and at
// 800 x 600 a click on the scaled Menu (350, 628) leaves it.
TEST(Program, TheLevelEndCardResizedShowsItsWholePictureAtOnce) {
  if (const std::string missing = StillScreensMissing(); !missing.empty()) GTEST_SKIP() << missing;
  const fs::path hasty = BundleOfHastyGuests();
  ASSERT_FALSE(hasty.empty()) << "no guest type's waiting time in the bundle's config/customer.xml";
  TStillScreens game;
  ASSERT_EQ(game.Start("card", hasty), "");
  ASSERT_TRUE(game.IntoTheFirstDay()) << game.Log();
  kxtest::TImage still;
  const bool card = WaitUntil(
      [&] {
        const kxtest::TImage now = game.X().Capture(game.Window());
        return PixelIs(now, 160, 384, kPaper) && PixelIs(now, 350, 646, kGreenButton) &&
               game.Settle(still, 1000);
      },
      300000);
  game.Keep(still, "shown");
  ASSERT_TRUE(card) << game.Log();
  game.ResizeAndClick(still, "card", 350, 628);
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
