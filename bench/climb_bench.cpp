// The climb over the whole story and many seeds: every story day of the restaurants and the bonus
// day, each opened on a seed of the session's generator and played from its intro to its end,
// through touches only, by the road player as it plays ("quick"), slowed to a person's pace
// ("slowed": it rests a second and a half, give or take half a second drawn from its own stream
// of the seed, after each thing it does, and does nothing while the heroine still walks to what
// she was sent for) and as a person new to the game ("novice": it decides as one does the first
// time, rests three seconds before each thing it does and slips as a person does, its slips
// drawn from its own streams of the seed). Every player aims at what is drawn; where the game
// gives the press to something else, it goes there. Prints a line a run, then the table of
// player x day x seed -> score, goal, expert score, W (won) or L (lost), with each row's wins,
// then a row a day as a line (which bench/climb_check reads back) and as a Markdown table
// (guests, guests a minute, goal and expert score, each player's wins, the slowed player's median
// score, the runs at the expert score), the check of the climb's rules, each player's slips and
// missed aims, and what the novice's lost days lost. A run of the bundle's play harness, so
// it needs the test support and the assembled bundle (see docs/climb.md for the commands, and
// bench/climb_table for the whole table in parallel processes); its first seed of a few days is
// the test DinerClimb of game_app_tests.
// Settings: KX_CLIMB_RESTAURANTS the restaurants, comma-separated, "bonus" for the bonus day
// (default all four and the bonus day); KX_CLIMB_FIRST and KX_CLIMB_LAST the first and last day
// (1-10, default 1 and 10); KX_CLIMB_SEEDS the seeds, "n" for 1 to n or "a-b" (default 1-20);
// KX_CLIMB_PLAYERS the players by name, comma-separated (default all three); KX_CLIMB_PACE the
// slowed player's rest in 20 ms frames (default 75; its spread is a third of it); KX_CLIMB_TRACE
// the seconds between lines that show the floor as it stands (the line's parties, the tables,
// what the heroine holds), to see what goes wrong on a day.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "bench/seed_range.h"
#include "game/sim/party.h"
#include "game/sim/score_manager.h"
#include "game/stations/carried_item.h"
#include "game/stations/eating_station.h"
#include "game/stations/nelo.h"
#include "game/testing/bundle_play_test_support.h"
#include "script/clock.h"

namespace {

// The seeds measured unless KX_CLIMB_SEEDS says otherwise.
constexpr int kDefaultSeeds = 20;

int Setting(const char* name, int fallback) {
  const char* text = std::getenv(name);
  return text ? std::max(1, std::atoi(text)) : fallback;
}

// The comma-separated names of the setting, or the fallback's.
std::vector<std::string> Names(const char* name, std::vector<std::string> fallback) {
  const char* text = std::getenv(name);
  if (!text) return fallback;
  std::vector<std::string> names;
  std::stringstream list(text);
  for (std::string one; std::getline(list, one, ',');) {
    if (!one.empty()) names.push_back(one);
  }
  return names;
}

// A line of the floor as it stands: the seconds played and the score; the parties in line (size,
// state, hearts, how far their patience has run); each table (id, "b" for the bar's stools,
// seats, its party's size, state, hearts, progress and what it asks for, or "dirty"/"spill");
// what the heroine holds (item kind: table) and her visits queued.
void TraceFloor(TGameFloor& floor, int frame) {
  static const char* const kStates[] = {"wait",  "menu",    "order", "food", "eat", "dessert",
                                        "eatD",  "check",   "pay",   "leave", "ditch"};
  const auto party = [](const TParty& p) {
    char text[64];
    std::snprintf(text, sizeof text, "%d %s h%d %.0f%%%s%s", p.GetMemberCount(),
                  kStates[std::clamp<int>(p.GetState(), 0, ePartyStateCount - 1)], p.GetHearts(),
                  100.0 * p.GetStateProgress(), p.GetSnackRequest() >= 0 ? " snack" : "",
                  p.WantsPhoto() ? " photo" : "");
    return std::string(text);
  };
  const TScoreManager::TState& scores = floor.GetScoreManager()->GetState();
  std::string line = "  t " + std::to_string(frame / road_test::kFramesPerSecond) + " score " +
                     std::to_string(scores.score[0] - scores.scoreFloor[0]) + " | line:";
  for (const TParty* p : floor.GetWaitingLine()) line += " [" + party(*p) + "]";
  line += " |";
  for (const TEatingStation* table : floor.GetEatingStations()) {
    line += " T" + std::to_string(table->GetTableId()) + (table->IsTable() ? "/" : "b/") +
            std::to_string(table->GetSeatCount());
    if (const TParty* p = table->GetSeatedParty()) line += "[" + party(*p) + "]";
    if (table->IsDirty()) line += "dirty";
    if (table->IsSpilled()) line += "spill";
  }
  TNelo& nelo = *floor.GetHeroine(0);
  line += " | holds";
  for (int hand = 0; hand < nelo.GetHandsInUse(); ++hand) {
    const TCarriedItem& item = nelo.GetHand(hand);
    line += " " + std::to_string(item.kind) + ":" + std::to_string(item.id);
  }
  line += " visits " + std::to_string(nelo.GetVisits().size());
  if (!nelo.GetVisits().empty()) line += " to " + std::to_string(nelo.GetVisits().front().station);
  line += " at " + std::to_string(static_cast<int>(nelo.GetPosition().x)) + "," +
          std::to_string(static_cast<int>(nelo.GetPosition().y)) +
          (nelo.IsOnPodium() ? " podium" : "") + (nelo.IsOnPhone() ? " phone" : "");
  std::printf("%s\n", line.c_str());
}

constexpr const char* kRulesBroken = "climb_bench: a rule of the climb breaks";

class ClimbBench : public app_test::BundlePlayTest {};

TEST_F(ClimbBench, StoryDaysOverSeeds) {
  std::vector<std::string> restaurants(std::begin(app_test::kClimbRestaurants),
                                       std::end(app_test::kClimbRestaurants));
  restaurants.push_back(app_test::kBonusDay);
  restaurants = Names("KX_CLIMB_RESTAURANTS", restaurants);
  const int first = Setting("KX_CLIMB_FIRST", 1);
  const int last = Setting("KX_CLIMB_LAST", app_test::kStoryDays);
  const auto [firstSeed, lastSeed] = bench::SeedRange("KX_CLIMB_SEEDS", kDefaultSeeds);
  std::vector<app_test::TClimbPlayer> all(std::begin(app_test::kClimbPlayers),
                                          std::end(app_test::kClimbPlayers));
  all.push_back(app_test::kClimbNovice);
  if (const char* pace = std::getenv("KX_CLIMB_PACE")) {
    road_test::TPlayerOptions& slowed = all[1].options;
    slowed.paceFrames = std::max(1, std::atoi(pace));
    slowed.paceSpreadFrames = slowed.paceFrames / 3;
  }
  std::vector<std::string> allNames;
  for (const app_test::TClimbPlayer& player : all) allNames.push_back(player.name);
  const std::vector<std::string> chosen = Names("KX_CLIMB_PLAYERS", allNames);

  const int traceFrames = Setting("KX_CLIMB_TRACE", 0) * road_test::kFramesPerSecond;
  std::function<void(TGameFloor&, int)> watch;
  if (std::getenv("KX_CLIMB_TRACE")) {
    watch = [traceFrames](TGameFloor& floor, int frame) {
      if (frame % traceFrames == 0) TraceFloor(floor, frame);
    };
  }
  FW51::TClock::TPlatformTimeHook now(5000);
  std::vector<app_test::TClimbRun> runs;
  for (const std::string& restaurant : restaurants) {
    for (const app_test::TClimbDay& day : app_test::ClimbDays(restaurant, first, last)) {
      for (const app_test::TClimbPlayer& player : all) {
        if (std::find(chosen.begin(), chosen.end(), player.name) == chosen.end()) continue;
        for (int seed = firstSeed; seed <= lastSeed; ++seed) {
          runs.push_back(PlayClimbDay(day, static_cast<std::uint32_t>(seed), player, now,
                                      app_test::kClimbMinutes, watch));
          std::printf("%s\n", app_test::ClimbRunLine(runs.back()).c_str());
          std::fflush(stdout);
        }
      }
    }
  }
  app_test::PrintClimbTable(runs);
  const int broken = app_test::PrintClimbSummary(runs);
  // The one failure a broken rule makes; bench/climb_table tells it from a run that failed.
  EXPECT_EQ(broken, 0) << kRulesBroken;
}

}  // namespace
