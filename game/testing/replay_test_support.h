#pragma once
// The whole-level replay: the fixture restaurant of testdata/replay (levels 3 and 4 of the
// bistro with fixed schedules, one-step dishes, the intro and level-over screens as small
// scripts) over the headless harness, and a text log of commands, one a line: "<step> seat
// <party> <station> <seat>" or "<step> goto <station> <part>", each pushed just before its step
// (steps counted from 1 over the whole run). A run opens the game screen from a window file as
// the game does, leaves the intros as "letsplay" does, plays level 3, goes on to level 4 from its
// level-over screen and plays it to its end, in frames of the given lengths; after every step a
// trace line is kept. The recorder plays the same run choosing commands as it goes (the way the
// log was made). Used by the replay test and the level benchmark.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "game/stations/dish.h"
#include "game/stations/dish_cart.h"
#include "game/stations/food_station.h"
#include "game/stations/oven.h"
#include "game/stations/ticket_station.h"
#include "game/testing/sim_test_support.h"
#include "testing/test_support.h"
#include "windows/modal_window.h"

namespace replay_test {

inline constexpr const char* kFixture = "game/sim/testdata/replay";
inline constexpr const char* kLog = "commands.txt";
inline constexpr const char* kExpected = "expected.txt";
// The first level played (level 3, from 0) and the last.
inline constexpr int kFirstLevel = 2;
inline constexpr int kLastLevel = 3;
inline constexpr std::uint32_t kGameSeed = 2026;
inline constexpr std::uint32_t kCosmeticSeed = 5;
// No run takes this many frames.
inline constexpr int kFrameLimit = 200000;

struct TLogCommand {
  int step = 0;
  bool seat = false;
  int party = 0;
  std::int32_t station = 0;
  int argument = 0;  // the seat or the part
};

// The log's lines; false for a line that is not a command.
inline bool ParseLog(const std::string& text, std::vector<TLogCommand>& out) {
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    TLogCommand command;
    std::string word;
    if (!(fields >> command.step >> word)) return false;
    command.seat = word == "seat";
    if (command.seat) {
      if (!(fields >> command.party >> command.station >> command.argument)) return false;
    } else if (word == "goto") {
      if (!(fields >> command.station >> command.argument)) return false;
    } else {
      return false;
    }
    out.push_back(command);
  }
  return true;
}

inline std::string LogLine(const TLogCommand& command) {
  std::ostringstream line;
  line << command.step << (command.seat ? " seat " : " goto ");
  if (command.seat) line << command.party << " ";
  line << command.station << " " << command.argument;
  return line.str();
}

// 64-bit FNV-1a over the lines, each ended by a newline, as hex.
inline std::string TraceHash(const std::vector<std::string>& lines) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const std::string& line : lines) {
    for (const char c : line + "\n") {
      hash ^= static_cast<unsigned char>(c);
      hash *= 1099511628211ull;
    }
  }
  std::ostringstream text;
  text << std::hex << hash;
  return text.str();
}

inline std::string Hex(const std::vector<std::uint8_t>& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string text;
  for (const std::uint8_t b : bytes) {
    text += digits[b >> 4];
    text += digits[b & 15];
  }
  return text;
}

// What a run leaves.
struct TRun {
  std::vector<std::string> trace;
  // Per level played: the saved statistics, as stored.
  std::vector<std::string> stats;
  std::vector<int> endPhases;
  int steps = 0;
  int frames = 0;
  // The commands the recorder chose.
  std::vector<TLogCommand> recorded;
};

// The game window of the run, made by the window file.
inline FW51::TWindow* MakeHarnessGame() { return new sim_test::THarnessGame(); }

class ReplayTest : public sim_test::SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    WriteRestaurant("<closingTimeMS>4000</closingTimeMS>");
    PutFixture();
    Publish();
    windows->RegisterWindowClass(TGame::kTypeName, &MakeHarnessGame);
    // The one-step dishes.
    ASSERT_TRUE(TDish::LoadDishTables());
  }

  // Every file of the fixture folder, at its place under the asset folder.
  static void PutFixture() {
    const std::filesystem::path root = kxtest::SourcePath(std::string(kFixture) + "/assets");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      if (!entry.is_regular_file()) continue;
      std::string text;
      ASSERT_TRUE(kxtest::ReadFile(entry.path().string(), text));
      Put(std::filesystem::relative(entry.path(), root).generic_string(), text);
    }
  }
  static std::string FixtureText(const char* name) {
    std::string text;
    EXPECT_TRUE(kxtest::ReadFile(kxtest::SourcePath(std::string(kFixture) + "/" + name), text))
        << name;
    return text;
  }

  // The replay's trace line: the harness's, the level phase, every eating station (id, seated
  // party, dirty, pending visits), the food counters (id and table of the food) and the oven's
  // chains (the tables of each, front first).
  std::string ReplayTraceLine() const {
    std::string text =
        TraceLine() + " phase=" + std::to_string(floor->GetLevelPhase()) + " tables=";
    for (const TEatingStation* station : floor->GetEatingStations()) {
      const TParty* party = station->GetSeatedParty();
      text += std::to_string(station->GetStationId()) + ":" +
              (party ? std::to_string(party->GetPartyId()) : std::string("-")) +
              (station->IsDirty() ? "d" : "") + "/" + std::to_string(station->GetPendingVisits()) +
              ",";
    }
    text += " counters=";
    for (const TFoodStation* counter : floor->GetFoodCounters()) {
      text += std::to_string(counter->GetStationId()) + ":" +
              (counter->HasFood() ? std::to_string(counter->GetTableId()) : std::string("-")) + ",";
    }
    const TOven& oven = const_cast<TGameFloor*>(floor)->GetOven();
    text += " oven=" + std::string(oven.IsCooking() ? "c" : "") +
            std::to_string(oven.GetCookedOrderCount()) + "/";
    for (const auto& chain : oven.GetWaitingChains()) {
      for (const TKitchenOrder* order = chain.get(); order; order = order->next.get())
        text += std::to_string(order->tableId) + ".";
      text += ",";
    }
    return text;
  }

  // The commands the recorder sends before a step: the first waiting party to the first table
  // that takes it, and the idle heroine to what needs her most.
  void ChooseCommands(int step, std::vector<TLogCommand>& out) {
    TCommandQueue& queue = game->GetCommandQueue();
    for (TParty* party : floor->GetWaitingLine()) {
      if (queue.HasPendingSeat(party->GetPartyId())) continue;
      for (TEatingStation* table : floor->GetEatingStations()) {
        if (!floor->CanSeatParty(party, table, true)) continue;
        out.push_back(
            {step, true, party->GetPartyId(), static_cast<std::int32_t>(table->GetStationId()), 0});
        break;
      }
      break;
    }
    const TNelo& nelo = *floor->GetHeroine(0);
    if (nelo.IsWalking() || !queue.GetPending().empty()) return;
    const auto go = [&](const IStation* station) {
      out.push_back({step, false, 0, static_cast<std::int32_t>(station->GetStationId()), 0});
    };
    if (nelo.HasItem(eOrderTicket, -1)) return go(floor->GetTicketStation());
    if (nelo.HasItem(eDirtyDishes, -1)) return go(floor->GetDishCart());
    int carried = 0;
    for (int hand = 0; hand < nelo.GetHandsInUse(); ++hand)
      carried += nelo.GetHand(hand).kind != eNoItem;
    for (const TFoodStation* counter : floor->GetFoodCounters()) {
      if (counter->HasFood() && carried < 2) return go(counter);
    }
    // An order or a check takes a free hand.
    const bool freeHand = carried < nelo.GetHandsInUse();
    for (const TEatingStation* table : floor->GetEatingStations()) {
      const TParty* party = table->GetSeatedParty();
      const bool wanted =
          party &&
          (((party->GetState() == eReady || party->GetState() == eCheck) && freeHand) ||
           (party->GetState() == eOrdered && nelo.HasItem(eFood, table->GetTableId())));
      if (wanted || (!party && table->IsDirty())) return go(table);
    }
  }

  // One whole run. frameMs gives each frame's length in turn; draw draws the screen after each
  // frame; without a log the recorder chooses the commands.
  TRun Play(const std::vector<std::uint32_t>& frameMs, std::uint32_t cosmeticSeed,
            const std::vector<TLogCommand>* log, const std::function<void()>& draw = nullptr) {
    TRun run;
    CloseGame();
    Session().SetCurrentGameMode(TGameSession::kStoryMode);
    Session().SetCurrentRestaurant(restaurant.c_str());
    Session().SetCurrentLevel(kFirstLevel);
    TCosmeticRandom::Seed(cosmeticSeed);
    Session().GetRandom().Seed(kGameSeed);
    HoldTime();
    script->DoLuaString(
        "MakeDialog{ Window{ name = 'screenfade', w = 1024, h = 768 },"
        "  GameWindow{ name = 'maingamewindow', w = 1024, h = 768 } }",
        -1, 0);
    game = static_cast<sim_test::THarnessGame*>(
        FW51::window_cast<TGame>(dialog->FindChild("maingamewindow", -1)));
    if (!game) {
      ADD_FAILURE() << "no game window";
      return run;
    }
    floor = game->GetFloor();
    size_t next = 0;
    game->beforeStep = [&] {
      ++run.steps;
      if (!log) {
        ChooseCommands(run.steps, run.recorded);
        for (const TLogCommand& command : run.recorded) {
          if (command.step == run.steps) Push(command);
        }
        return;
      }
      for (; next < log->size() && (*log)[next].step <= run.steps; ++next) Push((*log)[next]);
    };
    game->afterStep = [&] { run.trace.push_back(ReplayTraceLine()); };
    for (; run.frames < kFrameLimit; ++run.frames) {
      LeaveIntro();
      if (floor->GetLevelPhase() == ePhaseLevelOver && LeaveLevelOver(run)) break;
      Frame(frameMs[static_cast<size_t>(run.frames) % frameMs.size()]);
      if (draw) draw();
    }
    return run;
  }

 private:
  void Push(const TLogCommand& logged) {
    TCommand command;
    command.kind = logged.seat ? eSeatParty : eGoToStation;
    command.dueTime = TCommandQueue::CommandDueTime();
    command.target = logged.station;
    if (logged.seat) {
      command.partyId = logged.party;
      command.seat = logged.argument;
    } else {
      command.useArgument = logged.argument;
    }
    game->GetCommandQueue().Push(command);
  }

  // The level is over: its statistics are kept; the level-over screen closes and the next level
  // comes, as its button does. True after the last level.
  bool LeaveLevelOver(TRun& run) {
    const int level = Session().GetCurrentLevel();
    TLevelStats stats = Session().GetLevelStats(restaurant.c_str(), level);
    std::vector<std::uint8_t> bytes(TLevelStats::kStoredSize);
    stats.ToBytes(bytes.data());
    run.stats.push_back(Hex(bytes));
    run.endPhases.push_back(floor->GetLevelPhase());
    if (FW51::TWindow* top = windows->GetTopModal();
        top && top->GetName() == FW51::str("scripts/levelover.lua"))
      windows->DoPopModal(top->GetIdString());
    if (level >= kLastLevel) return true;
    Call("GoToNextLevel");
    return false;
  }
};

}  // namespace replay_test
