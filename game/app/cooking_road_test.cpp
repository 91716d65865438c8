// The kitchen as a player meets it on the diner's second day, heard and seen: the program started
// as ./run.sh starts it (its own start-up, the assembled bundle, fresh folders) and played with
// pointer events only, in a process of its own whose audio device is OpenAL Soft's wave back
// end, which writes what the device plays to a file. On the menu the player switches the music
// off in the Options, so that only the game's sound effects play; the road player wins the first
// day and plays the second, where the tutorial has it open the cooking window. Later a
// minestrone's pan comes to the kitchen and the test plays it: opens the window, holds the pan,
// the window loses the focus and gets it back (the game shows its pause screen), Resume, the
// pause button and Resume, a drag of the window by its handle to the other half of the screen,
// and the dish cooked to its end, which closes the window. At each moment worth hearing the
// recorder holds the program still (no frame runs meanwhile) and marks where the file stood.
// The recording's loudness in each stretch is printed and checked: sound while a step is shown
// and louder while the pan is held, silence while the window has no focus, while the game is
// paused and once the window has closed. Seen on the way: the tutorial's Skip beside the open
// window, not over it; the window dimmed with the paused floor under both pause screens; the
// handle under the pointer that dropped the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "game/sim/game.h"
#include "game/sim/game_floor.h"
#include "game/stations/cooking_gesture_ingredient.h"
#include "game/stations/cooking_gesture_window.h"
#include "game/stations/cooking_step.h"
#include "game/stations/dish.h"
#include "game/stations/oven.h"
#include "game/testing/road_player_test_support.h"
#include "game/testing/road_run_test_support.h"
#include "testing/gl_context.h"
#include "testing/test_support.h"
#include "testing/wave_recording.h"
#include "windows/button.h"
#include "windows/event.h"

namespace {

using FW51::TPoint;
using FW51::TRect;
using FW51::TWindow;
using road_test::TProgramRun;
using road_test::TRoadWalker;

constexpr const char* kRecordingVariable = "KX_COOKING_RECORDING";
constexpr const char* kRecordingTest = "CookingRoadRecording.TheSecondDayPlayedWithTheRecorder";
constexpr int kRate = 22050;
constexpr std::time_t kWallClock = 1700000000;
constexpr int kMaxFrames = 20 * 60 * road_test::kFramesPerSecond;
// The stretch of a silent moment may be this loud (-50 dBFS); a step's loop is at least this
// loud (-34 dBFS); the held pan's sizzle louder than its shown crackle by this much.
constexpr float kSilence = 0.00316f;
constexpr float kSound = 0.02f;
constexpr float kHeldOverShown = 1.5f;
// The paused floor lies under a black fade of half: the window with it.
constexpr double kDimmedAtMost = 0.7;
// Where the window is dropped, on the left half of the screen.
constexpr TPoint kDrop(300, 420);

// A moment the recorder holds the program still. A timed one is held for its seconds and
// measured from its settle (the file's buffer, and a click of just before dying away) to the
// hold's end. Sounds the game started before a moment play on in real time while the program
// is held, and the road's frames run unpaced: the diner's second day opens with a jingle of
// 2.5 s, and a fast build has the first order in the kitchen a quarter of a second of real time
// later, where a player gets there ten seconds on. So a silent moment that follows such sounds
// is held until its last kStretch seconds are silent, at most its seconds (beyond the longest
// sound the game plays once, a restaurant's opening jingle of about 3 s), and the next kStretch
// seconds are measured: what still sounds then is the moment's own, however fast the frames
// before it ran.
struct TPhase {
  const char* name;
  bool loud;
  double hold;
  double settle;
  bool untilSilent = false;
};
constexpr double kStretch = 0.6;
constexpr double kPlayOutAtMost = 5.0;
constexpr TPhase kPhases[] = {
    {"before the window opens", false, kPlayOutAtMost, 0, true},
    {"a step shown", true, 1.2, 0.4},
    {"the pan shown", true, 1.2, 0.4},
    {"the pan held", true, 1.2, 0.4},
    {"no focus", false, 1.2, 0.4},
    {"paused, the focus back", false, kPlayOutAtMost, 0, true},
    {"resumed", true, 1.2, 0.4},
    {"paused by the button", false, 1.6, 0.8},
    {"the second step", true, 1.2, 0.4},
    {"the window closed", false, kPlayOutAtMost, 0, true},
};

const TPhase* FindPhase(const std::string& name) {
  for (const TPhase& phase : kPhases) {
    if (name == phase.name) return &phase;
  }
  return nullptr;
}

std::string WavPath(const std::string& folder) { return folder + "/kitchen.wav"; }
std::string MarksPath(const std::string& folder) { return folder + "/marks.txt"; }

// Holds the program still for a phase (nothing else runs: the hold is a callback of its frame or
// of its event entry) and keeps the stretch of the recording to measure.
class TRecorder {
 public:
  explicit TRecorder(std::string folder) : folder(std::move(folder)) {}

  bool Done(const char* name) const { return marks.count(name) > 0; }
  void Hold(const char* name) {
    const TPhase* phase = FindPhase(name);
    ASSERT_NE(phase, nullptr) << name;
    if (Done(name)) return;
    const std::string wav = WavPath(folder);
    const size_t from = kxtest::WrittenSamples(wav);
    const auto start = std::chrono::steady_clock::now();
    if (!phase->untilSilent) {
      std::this_thread::sleep_for(std::chrono::duration<double>(phase->hold));
      marks[name] = {from + Samples(phase->settle), kxtest::WrittenSamples(wav)};
      return;
    }
    const size_t stretch = Samples(kStretch);
    size_t to = from;
    do {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      to = kxtest::WrittenSamples(wav);
    } while (std::chrono::steady_clock::now() - start < std::chrono::duration<double>(phase->hold) &&
             (to < from + stretch || !SilentBefore(wav, to, stretch)));
    // The stretch after the one that fell silent is measured, clear of a fading tail.
    std::this_thread::sleep_for(std::chrono::duration<double>(kStretch));
    marks[name] = {to, kxtest::WrittenSamples(wav)};
  }
  void Save() const {
    std::ofstream out(MarksPath(folder));
    for (const auto& [name, range] : marks)
      out << range.first << ' ' << range.second << ' ' << name << '\n';
  }

 private:
  static size_t Samples(double seconds) { return static_cast<size_t>(seconds * kRate); }
  // Whether the stretch of the recording that ends at sample to is silent.
  static bool SilentBefore(const std::string& wav, size_t to, size_t stretch) {
    std::vector<float> samples;
    int rate = 0;
    return kxtest::ReadWav(wav, samples, rate) && samples.size() >= to &&
           kxtest::Rms(samples, to - stretch, to) < kSilence;
  }

  std::string folder;
  std::map<std::string, std::pair<size_t, size_t>> marks;
};

TDish* CookingDish(TGame& game) {
  const TKitchenOrder* chain = game.GetFloor()->GetOven().GetCookingChain();
  return chain ? chain->dish.get() : nullptr;
}

TCookingGestureIngredient* FirstIngredient(TDish* dish) {
  TCookingStep* step = dish ? dish->GetCurrentStep() : nullptr;
  return step ? step->GetSlot(0) : nullptr;
}

TPoint Centre(const TRect& r) { return TPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

// A rectangle of the window's own coordinates on the screen.
TRect OnScreen(TWindow& window, const TRect& local) {
  const TRect frame = window.GetGlobalRect();
  return TRect(local.left + frame.left, local.top + frame.top, local.right + frame.left,
               local.bottom + frame.top);
}

bool Overlap(const TRect& a, const TRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool ToggleOn(TWindow* top, const char* name) {
  auto* button = FW51::window_cast<FW51::TButton>(top ? top->FindChild(name, -1) : nullptr);
  return button && button->GetToggleState();
}

// How bright the picture is over the rectangle: its mean channel value, every fourth pixel.
double Brightness(const kxtest::TImage& image, const TRect& area) {
  double sum = 0;
  int count = 0;
  for (int y = std::max(0, area.top); y < std::min(image.height, area.bottom); y += 4) {
    for (int x = std::max(0, area.left); x < std::min(image.width, area.right); x += 4) {
      const auto pixel = image.At(x, y);
      sum += (pixel[0] + pixel[1] + pixel[2]) / 3.0;
      ++count;
    }
  }
  return count > 0 ? sum / count : 0;
}

// Runs in the recording process only.
TEST(CookingRoadRecording, TheSecondDayPlayedWithTheRecorder) {
  const char* variable = std::getenv(kRecordingVariable);
  if (!variable) GTEST_SKIP() << "run by CookingRoad in a process of its own";
  const std::string folder = variable;
  kxtest::UseWaveBackEnd(folder + "/alsoft.conf");
  TRecorder recorder(folder);

  TProgramRun run("cooking_road", kMaxFrames);
  TRoadWalker walker(run);
  TCookingGestureWindow* window = nullptr;
  TFriedIngredient* pan = nullptr;
  bool musicOff = false;
  bool skipChecked = false;
  bool panPressed = false;
  bool dragged = false;
  bool dropChecked = false;
  std::optional<kxtest::TImage> playing;
  // The window's brightness under each pause screen, of its own while the game played.
  std::vector<double> dimmings;

  walker.onLeave = [&](const std::string& kind, TWindow* top) -> std::optional<bool> {
    // The menu's Options: the music switched off, then Done.
    if (kind == TMainMenu::kTypeName && !musicOff) return walker.Press(top, "options");
    if (top && top->FindChild("musicmute", -1)) {
      if (!ToggleOn(top, "musicmute")) {
        walker.Press(top, "musicmute");
        return false;
      }
      musicOff = true;
      return walker.Press(top, "done");
    }
    // The pause screen: heard, then left by Resume.
    if (road_test::ShownButton(top, "resume")) {
      recorder.Hold(recorder.Done("resumed") ? "paused by the button" : "paused, the focus back");
      return walker.Press(top, "resume");
    }
    return std::nullopt;
  };
  // Each pause screen over the open window (the focus back, the button): the window as dim as
  // the floor around it.
  walker.onScreen = [&](const std::string&, TWindow* top, const kxtest::TImage& image) {
    if (!playing || !window || !window->IsOpen() || !road_test::ShownButton(top, "resume")) return;
    const TRect area = window->GetGlobalRect();
    dimmings.push_back(Brightness(image, area) / std::max(1.0, Brightness(*playing, area)));
  };

  walker.onPlay = [&](TGame& game, bool seen) {
    if (TGameSession::GetInstance()->GetCurrentLevel() != 1) return false;
    window = game.GetFloor()->GetOven().GetWindow();
    if (!window) return false;
    // The minestrone done: the window closed with it.
    if (recorder.Done("the second step") && !window->IsOpen()) {
      recorder.Hold("the window closed");
      run.Stop();
      return false;
    }
    TDish* dish = CookingDish(game);
    if (!dish) return false;
    TWindow* top = screen_run::Top();
    const bool toggleShown = road_test::ShownButton(top, TOven::kToggleButton) != nullptr;
    // The tutorial's dish, before and after the road player opens the window on it; Skip beside
    // the window.
    if (!recorder.Done("a step shown")) {
      if (toggleShown && !window->IsOpen()) recorder.Hold("before the window opens");
      if (!window->IsOpen()) return false;
      recorder.Hold("a step shown");
      TWindow* skip = road_test::ShownButton(top, "skiptutorial");
      EXPECT_NE(skip, nullptr) << "the tutorial's Skip shows";
      if (skip) {
        EXPECT_FALSE(Overlap(skip->GetGlobalRect(), window->GetGlobalRect()))
            << "Skip at (" << skip->GetGlobalRect().left << ", " << skip->GetGlobalRect().top
            << ") lies over the cooking window";
      }
      skipChecked = true;
      return false;
    }
    // A minestrone's pan, from then on the test's own to play.
    auto* fried = dynamic_cast<TFriedIngredient*>(FirstIngredient(dish));
    if (!pan) {
      if (!fried || window->IsOpen() || !toggleShown) return false;
      pan = fried;
      walker.HoldPlayer(true);
      walker.Press(top, TOven::kToggleButton);
      return false;
    }
    if (!window->IsOpen()) return false;
    if (fried == pan && !panPressed) {
      // Seen first: the window as it shows while the game plays.
      if (!seen) return true;
      playing = walker.Keep("pan_shown");
      recorder.Hold("the pan shown");
      panPressed = true;
      run.GetPointer().Stroke(run.GetFrame(),
                              {Centre(OnScreen(*window, pan->GetBounds()))}, 50);
    } else if (recorder.Done("paused, the focus back") && !recorder.Done("resumed")) {
      recorder.Hold("resumed");
      walker.Press(top, "pause");
    } else if (recorder.Done("paused by the button") && dish->GetCurrentStepIndex() == 1 &&
               !dragged) {
      recorder.Hold("the second step");
      // The window by its handle to the other half of the screen.
      const TPoint from = Centre(OnScreen(*window, window->GetMoveButton().GetBounds()));
      std::vector<TPoint> path;
      for (int k = 0; k <= 4; ++k)
        path.emplace_back(from.x + (kDrop.x - from.x) * k / 4, from.y + (kDrop.y - from.y) * k / 4);
      run.GetPointer().Stroke(run.GetFrame(), path);
      dragged = true;
    } else if (dragged && !dropChecked) {
      dropChecked = true;
      EXPECT_EQ(window->GetDock(), eDockLeft);
      const TRect handle = OnScreen(*window, window->GetMoveButton().GetBounds());
      EXPECT_TRUE(handle.Contains(kDrop))
          << "the handle at (" << handle.left << ", " << handle.top << ")";
    }
    return false;
  };
  run.afterEvent = [&](const FW51::TEvent& event) {
    if (event.type == FW51::TEvent::kPointerDown && pan && pan->IsFrying() &&
        !recorder.Done("the pan held")) {
      recorder.Hold("the pan held");
      // The window loses the focus while the pan is held.
      kxtest::PushWindowFocus(false);
    } else if (event.type == FW51::TEvent::kActivation && event.code == 0 &&
               recorder.Done("the pan held") && !recorder.Done("no focus")) {
      recorder.Hold("no focus");
      kxtest::PushWindowFocus(true);
    }
  };

  EXPECT_EQ(run.Run(kWallClock), 0);
  recorder.Save();
  EXPECT_FALSE(run.HasGivenUp()) << "still running at frame " << run.GetFrame();
  for (const std::string& fault : run.GetFaults()) ADD_FAILURE() << fault;
  ASSERT_EQ(walker.GetResults().size(), 1u) << "the first day played to its end";
  EXPECT_TRUE(walker.GetResults().front().won);
  EXPECT_TRUE(musicOff);
  EXPECT_TRUE(skipChecked) << "the tutorial's window never opened";
  EXPECT_TRUE(dropChecked) << "the window was never dragged";
  ASSERT_EQ(dimmings.size(), 2u) << "the pause screens over the open window";
  for (const double dimming : dimmings)
    EXPECT_LT(dimming, kDimmedAtMost) << "the window's brightness under a pause, of its own";
}

TEST(CookingRoad, StepsAndAHeldPanSoundAndFocusLossPauseAndClosingSilenceThem) {
  const std::string folder = kxtest::TempRoot();
  ASSERT_TRUE(kxtest::WriteWaveConfig(folder + "/alsoft.conf", WavPath(folder), kRate));
  ASSERT_TRUE(kxtest::RunTestInChild(kRecordingTest, kRecordingVariable, folder))
      << "the recording run failed";

  std::vector<float> samples;
  int rate = 0;
  ASSERT_TRUE(kxtest::ReadWav(WavPath(folder), samples, rate));
  ASSERT_EQ(rate, kRate);
  std::map<std::string, std::pair<size_t, size_t>> marks;
  std::ifstream in(MarksPath(folder));
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    size_t from = 0;
    size_t to = 0;
    std::string name;
    fields >> from >> to >> std::ws;
    std::getline(fields, name);
    marks[name] = {from, to};
  }
  std::map<std::string, float> loudness;
  std::printf("%-26s %8s %8s %7s\n", "moment", "seconds", "RMS", "dBFS");
  for (const TPhase& phase : kPhases) {
    SCOPED_TRACE(phase.name);
    const auto mark = marks.find(phase.name);
    ASSERT_NE(mark, marks.end()) << "the road never got there";
    const size_t from = mark->second.first;
    const size_t to = std::min(mark->second.second, samples.size());
    ASSERT_GE(to, from + kRate / 4) << "too short a stretch to hear";
    const float rms = kxtest::Rms(samples, from, to);
    loudness[phase.name] = rms;
    std::printf("%-26s %8.2f %8.5f %7.1f\n", phase.name, static_cast<double>(to - from) / kRate,
                static_cast<double>(rms),
                20.0 * std::log10(std::max(1e-6, static_cast<double>(rms))));
    if (phase.loud) {
      EXPECT_GT(rms, kSound);
    } else {
      EXPECT_LT(rms, kSilence);
    }
  }
  EXPECT_GT(loudness["the pan held"], kHeldOverShown * loudness["the pan shown"])
      << "the held pan's sizzle, louder than its crackle";
}

}  // namespace
