/*
 * Opens a level of the built game as a player would, lets a simulated player work through it, and
 * turns what happened into lines and tables. The session and both random generators are set first,
 * then the game screen is pushed by script and its intro tapped away. PlayClimbDay then runs
 * frames through PlayToLevelOver, where gestures enter as touches while TLossWatch reads the floor
 * after each frame and adds to the same TClimbRun. The printing functions below work only on
 * finished runs, grouped by player, day and seed in the order first met.
 */
#include "game/testing/bundle_play_test_support.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <utility>

#include "game/sim/party.h"
#include "game/sim/score_manager.h"
#include "game/stations/eating_station.h"
#include "platform/platform_data.h"

namespace app_test {

void SendTouch(screen_run::EPointer kind, const FW51::TPoint& point) {
  // A finger that touches nothing sends no event, so a hover is dropped here, while SendMouse
  // passes it on as a pointer query.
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
  // A touch event carries a list, even for one finger; a new list is made for each event, so no
  // touch of an earlier event is carried along.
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
  // PushModal puts the screen on the modal stack at once as far as the search below is concerned:
  // the stack is read right after this call, with no frame in between.
  script.DoLuaString("PushModal('scripts/game.lua') ReadFile('scripts/game.lua')", -1, 0);
  TGame* game = nullptr;
  for (FW51::TWindow* modal : windows.GetModalStack()) {
    if (FW51::TWindow* found = modal->FindChild("maingamewindow", -1))
      game = FW51::window_cast<TGame>(found);
  }
  if (!game) return nullptr;
  // The intro's "Let's play!", tapped at its middle once it shows, as a player taps it.
  FW51::TWindow* intro = windows.GetTopModal();
  // Waits at most 50 steps of 20 ms, one second of game time, for the button. If it does not show,
  // the tap is left out and the code goes on.
  for (int frame = 0; frame < 50 && !road_test::ShownButton(intro, "letsplay"); ++frame) {
    now.Advance(20);
    windows.Update();
  }
  if (FW51::TButton* letsPlay = road_test::ShownButton(intro, "letsplay")) {
    const FW51::TPoint at = screen_run::Centre(letsPlay->GetClippedRect());
    // Press and release fall on the same point, and messages are dispatched after each, so the
    // press has been handled before the release comes in.
    SendTouch(screen_run::EPointer::kDown, at);
    windows.DispatchMessages();
    SendTouch(screen_run::EPointer::kUp, at);
    windows.DispatchMessages();
  }
  // Up to 50 steps of 100 ms, five seconds, for play to begin. The game is returned even when the
  // phase was not reached, so a caller that needs play checks the phase itself, as PlayClimbDay
  // does.
  for (int frame = 0; frame < 50 && game->GetFloor()->GetLevelPhase() != ePhasePlaying; ++frame) {
    now.Advance(100);
    game->Animate();
  }
  return game;
}

namespace {

// Opens the game screen as the session stands, with its generator seeded, and lets the intro
// slide away. The platform's generator, which the wall clock seeds at start-up and from which the
// floor seeds its cosmetic generator, takes the seed too: a day opens alike alone, after other
// days and in any process.
TGame* OpenSeeded(FW51::TWindowManager& windows, FW51::TWindowScript& script,
                  FW51::TClock::TPlatformTimeHook& now, std::uint32_t seed) {
  // Both generators are seeded before the screen opens, since opening the level already draws on
  // them; seeding afterwards would leave the start of the day to chance.
  TGameSession::GetInstance()->GetRandom().Seed(seed);
  if (FW51::TPlatform* platform = FW51::TPlatform::GetInstance(); platform && platform->GetData())
    platform->GetData()->random.Seed(seed);
  TGame* game = OpenGameScreen(windows, script, now);
  // Runs the window manager alone, without animating the game, for at most 100 steps of 20 ms,
  // until the game screen is the top modal again.
  for (int frame = 0; frame < 100 && windows.GetTopModal()->GetName() != "scripts/game.lua";
       ++frame) {
    now.Advance(20);
    windows.Update();
  }
  return game;
}

// Follows the floor through a day for the guests who came and what went wrong: the parties that
// walk out of the line and those that walk out from a table, by what they waited for; and the
// parties seated at a table other than the one the player's last drop of them fell on.
class TLossWatch {
 public:
  // Keeps references to the run it fills and the player whose drops it reads, so both must outlive
  // the watch.
  TLossWatch(TClimbRun& run, const road_test::TRoadPlayer& player) : run(run), player(player) {}

  // Must be called after every frame, since losses are found by comparing with the frame before.
  // Tables are looked at before the line, because the test for a party lost from the line relies
  // on the seated set being up to date.
  void Look(TGameFloor& floor) {
    for (const TEatingStation* table : floor.GetEatingStations()) {
      const TParty* party = table->GetSeatedParty();
      if (!party) continue;
      const int id = party->GetPartyId();
      // Only the first sight of a party at a table is judged, so a party that stays seated for
      // many frames is counted at most once.
      if (seated.insert(id).second) {
        const std::vector<road_test::TRoadPlayer::TDrop>& drops = player.GetDrops();
        // Searches the drops from the newest back, as a party may have been dropped more than once
        // before it sat down. A party with no drop on record is not counted as seated elsewhere.
        const auto last = std::find_if(drops.rbegin(), drops.rend(),
                                       [id](const auto& drop) { return drop.picked == id; });
        if (last != drops.rend() && last->droppedTable != table->GetTableId())
          ++run.seatedAwayFromDrop;
      }
      if (party->GetState() != eDitching) {
        // Overwritten every frame until the party ditches, so it ends as the last state before
        // leaving. A party seen as eOrdered and then as eDitching adds one to
        // lostAtTable[eOrdered], which the run's line shows under food.
        waitedFor[id] = party->GetState();
      } else if (ditched.insert(id).second) {
        // A party whose first sight at a table is already eDitching has no earlier state and is
        // counted under eDitching, which the reports show as other.
        ++run.lostAtTable[waitedFor.count(id) ? waitedFor[id] : eDitching];
      }
    }
    std::set<int> line;
    for (const TParty* party : floor.GetWaitingLine()) {
      line.insert(party->GetPartyId());
      // Members are added the first time a party's id is seen in the line, so guests counts
      // people, not parties: a group of four adds 4 once, however long it waits.
      if (came.insert(party->GetPartyId()).second) run.guests += party->GetMemberCount();
    }
    for (const int id : inLine) {
      // A party that stood in the line a frame ago and is neither there now nor ever seen at a
      // table has walked out. One that was seated since is in the seated set already and is passed
      // over.
      if (!line.count(id) && !seated.count(id)) ++run.lostInLine;
    }
    inLine = std::move(line);
    const TScoreManager::TState& scores = floor.GetScoreManager()->GetState();
    // Points are measured from the score the day began with: a score of 5300 over a floor of 5000
    // is a peak of 300. The peak starts at 0, so it does not go negative.
    run.peakScore = std::max(run.peakScore, scores.score[0] - scores.scoreFloor[0]);
  }

 private:
  TClimbRun& run;
  const road_test::TRoadPlayer& player;
  std::set<int> came;
  // The line as it stood at the previous call, replaced at the end of each one.
  std::set<int> inLine;
  std::set<int> seated;
  std::set<int> ditched;
  // Party id to the last state seen before eDitching.
  std::map<int, int> waitedFor;
};

}  // namespace

TGame* OpenStoryLevel(FW51::TWindowManager& windows, FW51::TWindowScript& script,
                      FW51::TClock::TPlatformTimeHook& now, const std::string& restaurant,
                      int level, std::uint32_t seed) {
  TGameSession& session = *TGameSession::GetInstance();
  // The session is set in full before the screen opens, because the script opens whatever level
  // the session names at that moment.
  session.SetCurrentGameMode(TGameSession::kStoryMode);
  session.SetLevelMode(0);
  session.SetCurrentRestaurant(restaurant.c_str());
  session.SetCurrentLevel(level);
  return OpenSeeded(windows, script, now, seed);
}

TGame* OpenExtraLevel(FW51::TWindowManager& windows, FW51::TWindowScript& script,
                      FW51::TClock::TPlatformTimeHook& now, const std::string& file,
                      std::uint32_t seed) {
  TGameSession& session = *TGameSession::GetInstance();
  session.SetCurrentGameMode(TGameSession::kStoryMode);
  // A file that gives no level ends the call before any screen is pushed, so there is nothing to
  // close; the session's game mode has been set by then.
  if (!session.SetLevelFile(file.c_str())) return nullptr;
  session.SetLevelMode(1);
  return OpenSeeded(windows, script, now, seed);
}

std::string TClimbDay::Name() const {
  return IsBonus() ? restaurant : restaurant + " " + std::to_string(level + 1);
}

// The place counts from 1 and is multiplied by 100, so the first restaurant's level 3 gives 103
// and the second's gives 203. Levels must stay below 100 for keys not to meet. A name that is not
// in the list takes the place after the last one.
std::uint32_t TClimbDay::Key() const {
  const auto place = std::find_if(std::begin(kClimbRestaurants), std::end(kClimbRestaurants),
                                  [this](const char* name) { return restaurant == name; });
  constexpr std::uint32_t kLevels = 100;
  return static_cast<std::uint32_t>(place - std::begin(kClimbRestaurants) + 1) * kLevels +
         static_cast<std::uint32_t>(level);
}

std::vector<TClimbDay> ClimbDays(const std::string& restaurant, int first, int last) {
  // The bonus day is a single day, so first and last are ignored for it.
  if (restaurant == kBonusDay) return {{kBonusDay, 0}};
  std::vector<TClimbDay> days;
  // The range is cut to the days there are: 0 to 12 gives days 1 to 10, and a first day after the
  // last gives an empty list. Days count from 1 here but levels from 0, hence the minus one.
  for (int level = std::max(first, 1); level <= std::min(last, kStoryDays); ++level)
    days.push_back({restaurant, level - 1});
  return days;
}

bool PlayToLevelOver(FW51::TWindowManager& windows, TGame& game, road_test::TRoadPlayer& player,
                     road_test::TPointer& pointer, FW51::TClock::TPlatformTimeHook& now,
                     int maxMinutes, const std::function<void()>& watch) {
  TGameFloor& floor = *game.GetFloor();
  // The limit is in frames of game time, not wall time: at 20 ms a frame, 15 minutes come to 45000
  // frames.
  for (int frame = 0; frame < maxMinutes * 60 * road_test::kFramesPerSecond; ++frame) {
    if (frame % road_test::kLookFrames == 0) player.Look(game, frame, true);
    // Gestures go in before the clock moves on, so the windows and the game handle this frame's
    // input in the same frame.
    pointer.Send(frame);
    now.Advance(road_test::kFrameMs);
    windows.Update();
    game.Animate();
    // The watch runs before the phase is checked, so it sees the last frame of the level too.
    if (watch) watch();
    if (floor.GetLevelPhase() == ePhaseLevelOver) return true;
  }
  return false;
}

std::string ClimbRunLine(const TClimbRun& run) {
  const road_test::TLevelResult& r = run.result;
  const int* at = run.lostAtTable;
  // What is left after the named causes. With 6 lost, 2 from the line, 1 waiting to order and 2
  // for food, 1 is other.
  const int other = r.lost - run.lostInLine - at[eReady] - at[eOrdered] - at[eCheck];
  char line[320];
  std::snprintf(line, sizeof line,
                "%s %s seed %u: %d of %d (expert %d, peak %d), %d served, %d lost (line %d, "
                "order %d, food %d, check %d, other %d), %d s, %d presses, slips: %d of %d drags, "
                "%d of %d taps, %d missed aims%s",
                run.player.c_str(), run.day.Name().c_str(), run.seed, r.score, r.goal, r.expert,
                run.peakScore, r.served, r.lost, run.lostInLine, at[eReady], at[eOrdered],
                at[eCheck], other, run.seconds, run.presses, run.slippedDrops, run.dragChances,
                run.slippedTaps, run.tapChances, run.missedAims, run.over ? "" : ", not over");
  return line;
}

namespace {

// The players and the days of the runs, each in the order first met.
template <typename T, typename F>
std::vector<T> Distinct(const std::vector<TClimbRun>& runs, F key) {
  std::vector<T> found;
  for (const TClimbRun& run : runs) {
    T value = key(run);
    // Needs only equality, not an order or a hash, and keeps the first-met order that the tables
    // print in.
    if (std::find(found.begin(), found.end(), value) == found.end()) found.push_back(value);
  }
  return found;
}

// The pointers lead into the caller's vector and hold only while it is neither changed nor
// destroyed.
std::vector<const TClimbRun*> RunsOf(const std::vector<TClimbRun>& runs, const std::string& player,
                                     const TClimbDay& day) {
  std::vector<const TClimbRun*> found;
  for (const TClimbRun& run : runs) {
    if (run.player == player && run.day == day) found.push_back(&run);
  }
  return found;
}

}  // namespace

std::string ClimbSlipsLine(const std::string& player, const std::vector<TClimbRun>& runs) {
  // In each pair the first number is what went wrong and the second how often it could have; for
  // aims that is every press. A player without runs gets zeros.
  int drags[2] = {}, taps[2] = {}, aims[2] = {};
  for (const TClimbRun& run : runs) {
    if (run.player != player) continue;
    drags[0] += run.slippedDrops;
    drags[1] += run.dragChances;
    taps[0] += run.slippedTaps;
    taps[1] += run.tapChances;
    aims[0] += run.missedAims;
    aims[1] += run.presses;
  }
  char line[160];
  std::snprintf(line, sizeof line, "%s %s drags %d %d taps %d %d aims %d %d", kClimbSlipsTag,
                player.c_str(), drags[0], drags[1], taps[0], taps[1], aims[0], aims[1]);
  return line;
}

void PrintClimbTable(const std::vector<TClimbRun>& runs) {
  const auto seeds = Distinct<std::uint32_t>(runs, [](const TClimbRun& r) { return r.seed; });
  const auto players = Distinct<std::string>(runs, [](const TClimbRun& r) { return r.player; });
  const auto days = Distinct<TClimbDay>(runs, [](const TClimbRun& r) { return r.day; });
  std::printf("%-8s %-11s", "player", "day");
  for (const std::uint32_t seed : seeds)
    std::printf(" %16s", ("seed " + std::to_string(seed)).c_str());
  std::printf("  won\n");
  for (const std::string& player : players) {
    for (const TClimbDay& day : days) {
      const std::vector<const TClimbRun*> row = RunsOf(runs, player, day);
      if (row.empty()) continue;
      std::printf("%-8s %-11s", player.c_str(), day.Name().c_str());
      int won = 0;
      for (const std::uint32_t seed : seeds) {
        // A cell shows the first run found for the seed, while the row's total counts all its
        // runs; the two agree when a player has one run per day and seed.
        const auto run = std::find_if(row.begin(), row.end(),
                                      [seed](const TClimbRun* r) { return r->seed == seed; });
        if (run == row.end()) {
          // A blank of the same width keeps later seeds under their headings.
          std::printf(" %16s", "");
          continue;
        }
        const TClimbRun& r = **run;
        won += r.Won();
        const std::string cell = std::to_string(r.result.score) + "/" +
                                 std::to_string(r.result.goal) + "/" +
                                 std::to_string(r.result.expert) + " " +
                                 (!r.over ? "-" : r.Won() ? "W" : "L");
        std::printf(" %16s", cell.c_str());
      }
      std::printf("  %d of %zu\n", won, row.size());
    }
  }
  std::fflush(stdout);
}

std::vector<TClimbDayRow> ClimbDayRows(const std::vector<TClimbRun>& runs) {
  std::vector<TClimbDayRow> rows;
  const auto players = Distinct<std::string>(runs, [](const TClimbRun& r) { return r.player; });
  for (const TClimbDay& day : Distinct<TClimbDay>(runs, [](const TClimbRun& r) { return r.day; })) {
    TClimbDayRow row;
    row.restaurant = day.restaurant;
    // Day 0 marks the bonus day, as story days are numbered from 1.
    row.day = day.IsBonus() ? 0 : day.level + 1;
    for (const std::string& player : players) {
      const std::vector<const TClimbRun*> played = RunsOf(runs, player, day);
      // A player who did not play the day gets no entry in the row; this also keeps the median
      // below from reading an empty list.
      if (played.empty()) continue;
      TClimbScores& scores = row.players[player];
      std::vector<int> points;
      for (const TClimbRun* r : played) {
        // Guests can differ between runs, for example when one was given up early, so the row
        // keeps the largest number seen by any player. The arrival seconds, goal and expert score
        // are simply taken from the last run looked at.
        row.guests = std::max(row.guests, r->guests);
        row.arrivalSeconds = r->arrivalSeconds;
        row.goal = r->result.goal;
        row.expert = r->result.expert;
        ++scores.runs;
        scores.wins += r->Won();
        scores.experts += r->Expert();
        points.push_back(r->result.score);
      }
      std::sort(points.begin(), points.end());
      const size_t middle = points.size() / 2;
      // The middle score of an odd number of runs, the mean of the two middle ones of an even
      // number: 900, 1000, 1300 and 1500 give 1150. Dividing by 2.0 keeps a half point.
      scores.median = points.size() % 2 ? points[middle] : (points[middle - 1] + points[middle]) / 2.0;
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

int PrintClimbSummary(const std::vector<TClimbRun>& runs) {
  const auto players = Distinct<std::string>(runs, [](const TClimbRun& r) { return r.player; });
  const auto days = Distinct<TClimbDay>(runs, [](const TClimbRun& r) { return r.day; });
  // Without runs there is no last player to report on, so nothing is printed and no rule counts as
  // broken.
  if (players.empty()) return 0;
  const std::vector<TClimbDayRow> rows = ClimbDayRows(runs);
  std::printf("\n");
  for (const TClimbDayRow& row : rows) std::printf("%s\n", ClimbRowLine(row).c_str());
  std::printf("\n");
  PrintClimbDays(rows);
  std::printf("\nThe climb's rules:\n");
  int broken = 0;
  for (const TClimbRule& rule : ClimbCheck(rows)) {
    std::printf("- %s\n", rule.line.c_str());
    broken += rule.broken ? 1 : 0;
  }
  std::printf("\n");
  for (const std::string& player : players)
    std::printf("%s\n", ClimbSlipsLine(player, runs).c_str());
  // What the last player's lost days lost, on average over its lost runs.
  const std::string& last = players.back();
  std::printf("\n%s's lost days: runs lost; parties out of the line; out from a table waiting "
              "to order, for food, for the check, other; peak score (mean over the lost runs)\n",
              last.c_str());
  std::printf("| day | goal | lost | line | order | food | check | other | peak | score |\n");
  std::printf("| --- | --- | --- | --- | --- | --- | --- | --- | --- | --- |\n");
  for (const TClimbDay& day : days) {
    const std::vector<const TClimbRun*> row = RunsOf(runs, last, day);
    std::vector<const TClimbRun*> lost;
    for (const TClimbRun* r : row) {
      // A run whose level was not over counts as lost as well, since Won() needs both the end and
      // the goal.
      if (!r->Won()) lost.push_back(r);
    }
    if (lost.empty()) continue;
    double line = 0, order = 0, food = 0, check = 0, other = 0, peak = 0, score = 0;
    for (const TClimbRun* r : lost) {
      const int* at = r->lostAtTable;
      line += r->lostInLine;
      order += at[eReady];
      food += at[eOrdered];
      check += at[eCheck];
      other += r->result.lost - r->lostInLine - at[eReady] - at[eOrdered] - at[eCheck];
      peak += r->peakScore;
      score += r->result.score;
    }
    // Means are taken over the lost runs only, as fractions: 4 parties lost from the line in 3
    // lost runs print as 1.3. The list is not empty here, so the division holds.
    const double n = static_cast<double>(lost.size());
    std::printf("| %s | %d | %zu of %zu | %.1f | %.1f | %.1f | %.1f | %.1f | %.0f | %.0f |\n",
                day.Name().c_str(), lost.front()->result.goal, lost.size(), row.size(), line / n,
                order / n, food / n, check / n, other / n, peak / n, score / n);
  }
  std::fflush(stdout);
  return broken;
}

TBundleFaultWatch::TBundleFaultWatch()
    : hook([this](std::string_view line) {
        if (screen_run::IsRunFaultLine(line)) lines.emplace_back(line);
      }) {}

TBundleFaultWatch::~TBundleFaultWatch() {
  // Reports each line as a failure of its own without ending the test, so all of them are seen.
  for (const std::string& line : lines) ADD_FAILURE() << line;
}

void BundlePlayTest::SetUp() {
  GameTest::SetUp();
  // A failed ASSERT leaves SetUp at once: the game is not started without the bundle or a valid GL
  // context, and the test body is skipped.
  ASSERT_TRUE(session_test::UseBuiltBundle("scripts/game.lua"));
  platform->GetStringTable()->Load("strings.xml");
  windows->SetTranslateLabels(true);
  // Before the start-up, so that the pictures it asks for have their sizes.
  context.emplace(kScreenWidth, kScreenHeight);
  ASSERT_TRUE(context->IsValid());
  StartGame();
}

TClimbRun BundlePlayTest::PlayClimbDay(const TClimbDay& day, std::uint32_t seed,
                                       const TClimbPlayer& player,
                                       FW51::TClock::TPlatformTimeHook& now, int maxMinutes,
                                       const std::function<void(TGameFloor&, int)>& watch) {
  TClimbRun run;
  run.player = player.name;
  run.seed = seed;
  run.day = day;
  // Named ahead of play, so a day that does not open still tells which one it was.
  run.result.restaurant = day.restaurant;
  run.result.level = day.level + 1;
  TGame* game =
      day.IsBonus() ? OpenExtraLevel(*windows, *script, now, kBonusLevelFile, seed)
                    : OpenStoryLevel(*windows, *script, now, day.restaurant, day.level, seed);
  if (game && game->GetFloor()->GetLevelPhase() == ePhasePlaying) {
    TGameFloor& floor = *game->GetFloor();
    const TNelo& heroine = *floor.GetHeroine(0);
    int frame = 0;
    // -1 means no release yet, so the first press has no rest to measure.
    int lastRelease = -1;
    road_test::TPointer pointer([&](screen_run::EPointer kind, const FW51::TPoint& point) {
      if (kind == screen_run::EPointer::kDown) {
        ++run.presses;
        // A release in frame 120 and the next press in frame 145 make a rest of 25 frames; the
        // shortest of the day is kept.
        const int rest = frame - lastRelease;
        if (lastRelease >= 0 && (run.shortestRest < 0 || rest < run.shortestRest))
          run.shortestRest = rest;
        run.pressesWhileHeroineBusy += heroine.IsWalking() ? 1 : 0;
      } else if (kind == screen_run::EPointer::kUp) {
        lastRelease = frame;
      }
      SendTouch(kind, point);
    });
    // A copy, so the shared player's options stay as they are while seed and day give this run a
    // stream of its own.
    road_test::TPlayerOptions options = player.options;
    options.seed = seed;
    options.run = day.Key();
    road_test::TRoadPlayer roadPlayer(pointer, options);
    TLossWatch losses(run, roadPlayer);
    run.over = PlayToLevelOver(*windows, *game, roadPlayer, pointer, now, maxMinutes, [&] {
      // Counted after each frame, so the pointer's callback, which runs earlier in a frame, sees
      // the number of frames already finished.
      ++frame;
      losses.Look(floor);
      if (watch) watch(floor, frame);
    });
    // Whole seconds, with the rest cut off.
    run.seconds = frame / road_test::kFramesPerSecond;
    run.ticketsCombined = roadPlayer.GetTicketsCombined();
    run.arrivalSeconds = floor.GetLevelManager()->GetLevelLength();
    run.dragChances = roadPlayer.GetDragChances();
    run.slippedDrops = roadPlayer.GetSlippedDrags();
    run.tapChances = roadPlayer.GetTapChances();
    run.slippedTaps = roadPlayer.GetSlippedTaps();
    run.missedAims = roadPlayer.GetMissedAims();
    // Replaces the whole result, so the restaurant and level are written again after it. The floor
    // is read before the screens are closed.
    run.result = road_test::ReadLevelResult(floor);
    run.result.restaurant = day.restaurant;
    run.result.level = day.level + 1;
  } else {
    // The failure does not stop the test: the run goes back with over still false and counts as
    // not won.
    ADD_FAILURE() << day.Name() << " did not open into play";
  }
  // Reached whether the day was played or not, so the next day does not open on top of this one's
  // screens.
  CloseGameScreen();
  return run;
}

void BundlePlayTest::CloseGameScreen() {
  // From the top of the stack down: the level-over screen and the intro open over the game screen.
  for (const char* screen : {"scripts/levelover.lua", "scripts/levelintro.lua", "scripts/game.lua"})
    script->DoLuaString(("PopModal('" + std::string(screen) + "')").c_str(), -1, 0);
}

void BundlePlayTest::TearDown() {
  GameTest::TearDown();
  // The context goes last, so it is still there while GameTest takes the game down.
  context.reset();
}

}  // namespace app_test
