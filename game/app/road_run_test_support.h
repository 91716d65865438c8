#pragma once
// Test support of the road tests: the program run headless as ./run.sh starts it (its own
// start-up and first screen, the assembled bundle, fresh user folders), its platform time moving
// 20 ms a frame so that a run comes out alike on a fast or a loaded machine, and a walker that
// goes the player's road through it with pointer events only: No to the reminder question over
// the first menu, Play on the main menu, OK on the name entry of the first Play (the guest's
// name), the plate of the level to play and Play on the restaurant map, "Let's play!" on the
// level intro, the level played by the road player, Continue (or Try again) on the level's end,
// OK on what the level unlocked, Continue on a comic.
// The walker looks at a frame only after it has been drawn; the frames between its looks are
// neither drawn nor presented, and a frame it asks to see is marked for drawing. The screens it meets are kept in build/<preset>/artifacts/<folder>/.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform.h"
#include "core/system.h"
#include "core/wall_clock.h"
#include "game/app/app_test_support.h"
#include "game/app/game_init.h"
#include "game/app/game_main.h"
#include "game/app/road_player_test_support.h"
#include "game/app/screen_run_test_support.h"
#include "game/screens/choose_restaurant.h"
#include "game/screens/comic.h"
#include "game/screens/enter_name.h"
#include "game/screens/game_loader.h"
#include "game/screens/level_intro.h"
#include "game/screens/level_over.h"
#include "game/screens/main_menu.h"
#include "game/screens/pre_loader.h"
#include "game/session/game_session.h"
#include "game/sim/game.h"
#include "game/sim/game_floor.h"
#include "game/sim/game_post_ui_layer.h"
#include "game/sim/level_manager.h"
#include "game/sim/party.h"
#include "game/sim/party_state.h"
#include "game/sim/score_manager.h"
#include "game/stations/bar.h"
#include "game/stations/eating_station.h"
#include "script/clock.h"
#include "sprites/text_graphic.h"
#include "testing/image_compare.h"
#include "windows/event.h"

namespace road_test {

using FW51::TWindow;
using screen_run::FindKind;

// Platform milliseconds a frame: the game's step, and more than the screens' 16 ms tasks and
// the display's period, so the frame pacer never waits for a frame that is already late.
inline constexpr uint32_t kFrameMs = 20;
inline constexpr int kFramesPerSecond = 1000 / static_cast<int>(kFrameMs);

// Which screen the top modal window is, by the window types it holds; empty for none of them.
inline std::string ScreenKind(TWindow* top) {
  // The game screen first: only it holds a game window, and it is on top the longest.
  if (FindKind<TGame>(top)) return TGame::kTypeName;
  if (FindKind<TLevelOver>(top)) return TLevelOver::kTypeName;
  if (FindKind<TLevelIntro>(top)) return TLevelIntro::kTypeName;
  if (FindKind<TGameLoader>(top)) return TGameLoader::kTypeName;
  if (FindKind<TPreLoader>(top)) return TPreLoader::kTypeName;
  if (FindKind<TChooseRestaurant>(top)) return TChooseRestaurant::kTypeName;
  if (FindKind<TMainMenu>(top)) return TMainMenu::kTypeName;
  if (FindKind<TComic>(top)) return TComic::kTypeName;
  return "";
}

// One run of the program. Its callbacks are the game's own around the run's frame count, its
// pointer and its looks; one run at a time.
class TProgramRun {
 public:
  // Frames are counted from the program's start; the run ends itself after maxFrames.
  TProgramRun(std::string folder, int maxFrames)
      : folder(std::move(folder)), maxFrames(maxFrames), pointer(&screen_run::SendPointer) {}

  // Called every few frames with the top modal window and whether the frame has been drawn;
  // true asks for the next frame to be drawn and looked at.
  std::function<bool(TWindow* top, bool seen)> look;
  // Called with each trace line of the program.
  std::function<void(std::string_view line)> onTrace;

  // Runs the program to its end in fresh folders; the wall clock reads the time given, which
  // seeds the game's generators. The platform main's status.
  int Run(std::time_t wallClock) {
    screen_run::PrepareFreshRun(folder.c_str());
    // No desktop to show a message box on: a question the program asks that way is answered
    // "cancel" by the program itself, as on a machine where no box can be shown.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    FW51::TWallClock::THook clock(wallClock);
    FW51::TClock::TPlatformTimeHook platformTime(1000);
    // The run keeps its own time: the frame loop's waits between ticks pass at once.
    FW51::TSystem::TSleepSkip noWaits;
    time = &platformTime;
    current = this;
    int status = -1;
    {
      FW51::TSystem::TDebugOutHook hook([this](std::string_view line) {
        if (screen_run::IsRunFaultLine(line)) faults.emplace_back(line);
        if (onTrace) onTrace(line);
      });
      status = app_test::RunGame(&GameInitCallback, &Event, &Draw, &Update);
    }
    current = nullptr;
    time = nullptr;
    return status;
  }

  // Ends the program after this frame.
  void Stop() { stopped = true; }

  int GetFrame() const { return frames; }
  // Frames drawn.
  int GetDrawnFrames() const { return drawn; }
  TPointer& GetPointer() { return pointer; }
  // The frame of the last pointer event sent.
  int GetLastInputFrame() const { return lastInput; }
  bool HasGivenUp() const { return frames >= maxFrames && !stopped; }
  // The trace lines that fail a run: errors, Lua errors, something missing.
  const std::vector<std::string>& GetFaults() const { return faults; }
  // The screens met, in order, each once per arrival.
  const std::vector<std::string>& GetScreens() const { return screens; }
  // The events of the type that the shell has handed the game so far.
  int GetEvents(int type) const {
    const auto it = events.find(type);
    return it == events.end() ? 0 : it->second;
  }

  // Reads back the frame just drawn and keeps it as "NN_name.png", NN counting from 1.
  kxtest::TImage Keep(const std::string& name) {
    return screen_run::KeepScreen(folder.c_str(), kept++, name);
  }

 private:
  static void Update(float seconds) {
    GameUpdateCallback(seconds);
    TProgramRun& run = *current;
    ++run.frames;
    run.time->Advance(kFrameMs);
    if (run.pointer.Send(run.frames)) run.lastInput = run.frames;
    if (run.stopped || run.frames >= run.maxFrames) {
      FW51::TPlatform::GetInstance()->RequestExit();
      return;
    }
    TWindow* top = screen_run::Top();
    const std::string kind = ScreenKind(top);
    if (!kind.empty() && (run.screens.empty() || run.screens.back() != kind))
      run.screens.push_back(kind);
    if (top && run.look && run.frames % kLookFrames == 0) run.drawNext = run.look(top, false);
    if (run.drawNext) {
      app_test::DrawNextFrame();
    } else {
      app_test::SkipNextFrame();
    }
  }

  static int Event(const FW51::TEvent* event) {
    if (current && event) ++current->events[event->type];
    return GameEventCallback(event);
  }

  // Only the frames the walker asked to see are drawn.
  static void Draw() {
    TProgramRun& run = *current;
    if (!run.drawNext || run.stopped) return;
    run.drawNext = false;
    ++run.drawn;
    GameDrawCallback();
    TWindow* top = screen_run::Top();
    if (top && run.look) run.drawNext = run.look(top, true);
  }

  static inline TProgramRun* current = nullptr;

  std::string folder;
  int maxFrames;
  TPointer pointer;
  FW51::TClock::TPlatformTimeHook* time = nullptr;
  int frames = 0;
  int drawn = 0;
  int lastInput = 0;
  bool drawNext = false;
  bool stopped = false;
  size_t kept = 0;
  std::vector<std::string> faults;
  std::vector<std::string> screens;
  std::map<int, int> events;
};

// A level's end as the walker met it.
struct TLevelResult {
  std::string restaurant;
  int level = 0;  // 1-based
  int score = 0;
  int goal = 0;
  int served = 0;
  int lost = 0;
  bool won = false;
  // Every group of the level's schedule came, and every party that came has walked out.
  bool scheduleDone = false;
  bool allGone = false;
  // The level has a bar, and a party sat at it.
  bool hasBar = false;
  bool barUsed = false;
  bool tutorialOn = false;
};

// Every party that came has walked out: none waits in line or sits at a table (one that lost
// its patience in line left it without changing its state).
inline bool AllGone(TGameFloor& floor) {
  for (const TParty* party : floor.GetWaitingLine()) {
    if (party->GetState() < eLeaving) return false;
  }
  for (const TEatingStation* table : floor.GetEatingStations()) {
    if (table->GetSeatedParty() && table->GetSeatedParty()->GetState() < eLeaving) return false;
  }
  return true;
}

// A party sits at the bar.
inline bool BarInUse(TGameFloor& floor) {
  const TBar* bar = floor.GetBar();
  if (!bar) return false;
  for (const auto& stools : bar->GetSeatGroups()) {
    if (stools->GetSeatedParty()) return true;
  }
  return false;
}

// A banner of the game drawn in the frame at its place for the time t it has shown: its letters,
// in its colour, in the middle of the screen, over a twentieth of its box.
inline void ExpectBannerDrawn(TGame& game, int which, float t, const kxtest::TImage& image,
                              const std::array<int, 3>& colour) {
  FW51::TTextGraphic* banner = game.GetBannerGraphic(which);
  ASSERT_NE(banner, nullptr);
  const FW51::TRect bounds = banner->GetTextBounds(1.0f);
  const int w = bounds.right - bounds.left;
  const int h = bounds.bottom - bounds.top;
  ASSERT_GT(w, 100) << "the banner has its text";
  const int cy = TGamePostUILayer::BannerCentreY(t, kScreenHeight / 2);
  int letters = 0;
  for (int y = std::max(0, cy - h / 2); y < std::min(kScreenHeight, cy + h / 2); ++y) {
    for (int x = kScreenWidth / 2 - w / 2; x < kScreenWidth / 2 + w / 2; ++x) {
      const auto rgb = app_test::Rgb(image, x, y);
      bool near = true;
      for (size_t i = 0; i < 3; ++i) near = near && std::abs(rgb[i] - colour[i]) < 40;
      letters += near;
    }
  }
  EXPECT_GT(letters, w * h / 20) << "the banner's letters over the room";
}

// Goes the player's road through a run: on each screen, once it is ready, the test's check and
// a kept picture, then what a player does there; the levels are played by the road player.
class TRoadWalker {
 public:
  // Frames a screen has to settle before it is kept and left.
  static constexpr int kSettleFrames = 25;
  // A screen that waits longer than this for the walker ends the run.
  static constexpr int kStuckFrames = 60 * kFramesPerSecond;
  // A level not over after this many minutes of play ends the run.
  static constexpr int kLevelMinutes = 10;
  // The button that closes the unlock announcement.
  static constexpr const char* kUnlockOk = "ok";

  TRoadWalker(TProgramRun& run, TPlayerOptions options = {})
      : run(run), player(run.GetPointer(), options) {
    run.look = [this](TWindow* top, bool seen) { return Look(top, seen); };
  }

  // Called once per arrival on a screen, when it is ready and kept: the screen's kind, the top
  // modal window and its picture.
  std::function<void(const std::string& kind, TWindow* top, const kxtest::TImage& image)> onScreen;
  // Called at each level's end, before the walker leaves it.
  std::function<void(const TLevelResult& result, TWindow* top)> onLevelOver;
  // Called at each look at a level in play, before the player's turn, with whether the frame
  // has been drawn; true asks to see the frame.
  std::function<bool(TGame& game, bool seen)> onPlay;
  // Called on a ready screen, once kept, at each look until something was pressed there: the
  // test's own way off the screen. Nothing leaves the screen the walker's way; otherwise it
  // answers whether it pressed something (false: looks again at the next drawn frame).
  std::function<std::optional<bool>(const std::string& kind, TWindow* top)> onLeave;

  TRoadPlayer& GetPlayer() { return player; }
  // Taps the middle of the shown button of that name under the window; false when it is not
  // shown.
  bool Press(TWindow* window, const char* name) {
    FW51::TButton* button = ShownButton(window, name);
    if (!button) return false;
    Tap(screen_run::Centre(button->GetClippedRect()));
    return true;
  }
  void Tap(const FW51::TPoint& point) { run.GetPointer().Tap(run.GetFrame(), point); }
  const std::vector<TLevelResult>& GetResults() const { return results; }
  // Keeps the frame just drawn under the name, numbered with the screens.
  kxtest::TImage Keep(const std::string& name) { return run.Keep(name); }

 private:
  // Answers whether the walker wants to see this frame.
  bool Look(TWindow* top, bool seen) {
    const std::string kind = ScreenKind(top);
    const int frame = run.GetFrame();
    if (top != screenTop || kind != screenKind) {
      screenTop = top;
      screenKind = kind;
      arrivedAt = frame;
      kept = false;
      pressed = false;
      platePressed = false;
    }
    if (frame - arrivedAt > kStuckFrames && kind != TGame::kTypeName) {
      ADD_FAILURE() << "stuck on \"" << kind << "\" (" << top->GetName().c_str() << ") at frame "
                    << frame;
      run.Stop();
      return false;
    }
    if (run.GetPointer().IsBusy() || frame < run.GetLastInputFrame() + 2) return false;
    if (kind == TGame::kTypeName || InShop(kind, top)) {
      if (frame - playFrom > kLevelMinutes * 60 * kFramesPerSecond) {
        ADD_FAILURE() << "level " << TGameSession::GetInstance()->GetCurrentLevel() + 1
                      << " not over after " << kLevelMinutes << " minutes of play";
        run.Stop();
        return false;
      }
      return Play(top, seen);
    }
    if (!kept) {
      if (!IsReady(kind, top, frame - arrivedAt)) return false;
      if (!seen) return true;
      kept = true;
      const kxtest::TImage image = run.Keep(kind.empty() ? "screen" : kind);
      if (onScreen) onScreen(kind, top, image);
      if (kind == TLevelOver::kTypeName) LevelOver(top);
    }
    if (!seen) return !pressed;
    Leave(kind, top);
    return false;
  }

  static bool IsReady(const std::string& kind, TWindow* top, int frames) {
    if (kind == TMainMenu::kTypeName) return frames >= 2 * kFramesPerSecond + 2;
    if (kind == TLevelIntro::kTypeName) return ShownButton(top, "letsplay") != nullptr;
    if (kind == TLevelOver::kTypeName) {
      auto* over = FindKind<TLevelOver>(top);
      return over && over->GetPhase() == TLevelOver::kDone;
    }
    if (kind == TGameLoader::kTypeName || kind == TPreLoader::kTypeName) return true;
    return frames >= kSettleFrames;
  }

  // What a player does on the screen: the button that leads on, pressed once.
  void Leave(const std::string& kind, TWindow* top) {
    if (pressed) return;
    if (onLeave) {
      if (const std::optional<bool> own = onLeave(kind, top)) {
        pressed = *own;
        return;
      }
    }
    const auto press = [&](const char* name) { return Press(top, name); };
    if (kind == TMainMenu::kTypeName) {
      pressed = press("play");
    } else if (kind == TChooseRestaurant::kTypeName) {
      // The last open plate of the restaurant shown, which is the level to play, then Play.
      // The plate is always picked: after a restaurant's end the map keeps the level last
      // played, so Play alone would open that level of the next restaurant.
      std::string plate;
      for (int n = 0; n < TChooseRestaurant::kLevelButtons; ++n) {
        const std::string name = "level" + std::to_string(n);
        if (ShownButton(top, name.c_str())) plate = name;
      }
      if (!platePressed && !plate.empty() && press(plate.c_str())) {
        platePressed = true;
      } else {
        pressed = press("play");
      }
    } else if (kind == TLevelIntro::kTypeName) {
      pressed = press("letsplay");
      playFrom = run.GetFrame();
      barUsed = false;
    } else if (kind == TLevelOver::kTypeName) {
      pressed = press("continue") || press("tryagain");
    } else if (kind == TComic::kTypeName) {
      pressed = press("continue");
    } else if (kind.empty()) {
      // A panel over a screen: the reminder question, the name entry, an unlock.
      pressed = press(TMainMenu::kRemindersNo) || press(TEnterName::kOkButton) ||
                press(kUnlockOk);
    }
  }

  void LevelOver(TWindow* top) {
    TGame* game = screen_run::GameWindow();
    TGameFloor* floor = game ? game->GetFloor() : nullptr;
    if (!floor) return;
    TLevelResult result;
    TGameSession& session = *TGameSession::GetInstance();
    result.restaurant = session.GetCurrentRestaurant().c_str();
    result.level = session.GetCurrentLevel() + 1;
    const TScoreManager::TState& scores = floor->GetScoreManager()->GetState();
    result.score = scores.score[0] - scores.scoreFloor[0];
    result.served = scores.served[0];
    result.lost = scores.lost[0];
    result.goal = floor->GetLevelManager()->GetGoal();
    result.won = result.score >= result.goal;
    result.scheduleDone = floor->GetLevelManager()->IsScheduleDone();
    result.allGone = AllGone(*floor);
    result.hasBar = floor->GetBar() != nullptr;
    result.barUsed = barUsed;
    result.tutorialOn = floor->GetTutorial() && floor->GetTutorial()->IsEnabled();
    results.push_back(result);
    if (onLevelOver) onLevelOver(result, top);
  }

  // The endless shop, a screen of its own over the game, where the road player goes on.
  static bool InShop(const std::string& kind, TWindow* top) {
    return kind.empty() && top && top->FindChild(TRoadPlayer::kShop, -1);
  }

  bool Play(TWindow* top, bool seen) {
    TGame* game = FindKind<TGame>(top);
    if (!game && InShop(ScreenKind(top), top)) game = screen_run::GameWindow();
    if (!game || !game->GetFloor()) return false;
    barUsed = barUsed || BarInUse(*game->GetFloor());
    const bool wantsToSee = onPlay && onPlay(*game, seen);
    return player.Look(*game, run.GetFrame(), seen) || wantsToSee;
  }

  TProgramRun& run;
  TRoadPlayer player;
  std::vector<TLevelResult> results;
  TWindow* screenTop = nullptr;
  std::string screenKind;
  int arrivedAt = 0;
  // The frame the level's play began.
  int playFrom = 0;
  bool barUsed = false;
  bool kept = false;
  // What the walker pressed on this screen.
  bool pressed = false;
  bool platePressed = false;
};

// The endless game's road: Endless on the main menu, the restaurant's picture on the map, one of
// the buttons of the pop-up that the map opens over itself.
inline constexpr const char* kDifficultyScreen = "scripts/choosedifficulty.lua";
// The pop-up's Calm, Busy and Packed, which start levels 0, 1 and 2 of the restaurant's shift.
inline constexpr const char* kDifficultyButtons[] = {"easy", "medium", "hard"};

// The middle of the restaurant's picture on the map; none when the map shows no such restaurant.
inline std::optional<FW51::TPoint> RestaurantOnMap(TWindow* top, const std::string& restaurant) {
  auto* map = FindKind<TChooseRestaurant>(top);
  if (!map) return std::nullopt;
  for (const auto& area : map->GetRestaurants()) {
    if (area->name != FW51::str(restaurant.c_str())) continue;
    return FW51::TPoint(static_cast<int>(area->location.x + area->size.x / 2),
                        static_cast<int>(area->location.y + area->size.y / 2));
  }
  return std::nullopt;
}

// The walker's way from the main menu into an endless shift of the restaurant at the difficulty
// (0-2), as its onLeave answers: what it pressed on the menu, the map or the pop-up; none on the
// other screens.
inline std::optional<bool> LeaveForEndless(TRoadWalker& walker, const std::string& kind,
                                           TWindow* top, const std::string& restaurant,
                                           int difficulty) {
  if (kind == TMainMenu::kTypeName) return walker.Press(top, "endless");
  if (kind == TChooseRestaurant::kTypeName) {
    const std::optional<FW51::TPoint> at = RestaurantOnMap(top, restaurant);
    if (!at) {
      ADD_FAILURE() << "no " << restaurant << " on the endless map";
      return std::nullopt;
    }
    walker.Tap(*at);
    return true;
  }
  if (top && top->GetName() == FW51::str(kDifficultyScreen))
    return walker.Press(top, kDifficultyButtons[difficulty]);
  return std::nullopt;
}

}  // namespace road_test
