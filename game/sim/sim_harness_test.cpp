// The headless harness end to end: groups arrive on schedule, parties are seated by id, the
// heroine walks and takes their orders, and runs of the same seeds agree step by step whatever
// the cosmetic generator does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/testing/sim_test_support.h"

namespace {

using sim_test::CareerLevel;
using sim_test::LayoutText;

class SimHarnessTest : public sim_test::SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    WriteRestaurant();
    Put(std::string(sim_test::kFolder) + "levels/level_001.xml",
        CareerLevel(200, LayoutText({"", "", "....r2b.....r2b"}),
                    {{8000, "default", "rb"}, {2000, "default", "gy"}}));
  }

  static constexpr int kSteps = 800;

  struct TRun {
    std::vector<std::string> trace;
    std::vector<std::string> poses;
    int firstArrival = 0;
    int secondArrival = 0;
  };

  // The scripted level: each party is seated at a table as it arrives, the heroine takes each
  // table's order once its party is ready; 16 s of play. She idles before the first group.
  TRun Play(std::uint32_t cosmeticSeed) {
    StartLevel(0, TGameSession::kStoryMode, cosmeticSeed, 7);
    TRun run;
    std::vector<bool> seated(2, false);
    std::vector<bool> sent(2, false);
    for (int step = 1; step <= kSteps; ++step) {
      for (int id = 0; id < 2; ++id) {
        TParty* party = Party(id);
        if (party && !seated[static_cast<size_t>(id)]) {
          seated[static_cast<size_t>(id)] = true;
          (id == 0 ? run.firstArrival : run.secondArrival) = static_cast<int>(clock->GetTime());
          Seat(id, Table(id)->GetStationId());
        }
        if (party && party->GetState() == eReady && !sent[static_cast<size_t>(id)]) {
          sent[static_cast<size_t>(id)] = true;
          Send(Table(id)->GetStationId());
        }
      }
      Step();
      run.poses.push_back(floor->GetHeroine(0)->GetBodyAnimation().c_str());
    }
    run.trace = trace;
    return run;
  }
};

TEST_F(SimHarnessTest, GroupsArriveOnTimeArePlacedAndServed) {
  const TRun run = Play(5);
  EXPECT_EQ(run.firstArrival, 8020) << "the group came in the step that passed 8 s";
  EXPECT_EQ(run.secondArrival, 8020 + 2020);
  ASSERT_EQ(run.trace.size(), static_cast<size_t>(kSteps));
  EXPECT_EQ(run.trace[0].rfind("t=20 ", 0), 0u) << run.trace[0];

  TParty* first = Party(0);
  TParty* second = Party(1);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(IsSeated(first));
  EXPECT_TRUE(IsSeated(second));
  EXPECT_EQ(first->GetTableId(), 0);
  EXPECT_EQ(second->GetTableId(), 1);
  EXPECT_TRUE(floor->GetWaitingLine().empty());
  // The heroine took both orders: the tickets are in her hands and both scored.
  const TNelo& nelo = *floor->GetHeroine(0);
  EXPECT_TRUE(nelo.HasItem(eOrderTicket, 0));
  EXPECT_TRUE(nelo.HasItem(eOrderTicket, 1));
  EXPECT_EQ(first->GetState(), eOrdered);
  EXPECT_EQ(second->GetState(), eOrdered);
  EXPECT_GT(floor->GetScoreManager()->GetScore(0), 0);

  // She walked: her position changed on the way, and the trace shows her hands filling.
  int moves = 0;
  for (size_t i = 1; i < run.trace.size(); ++i) {
    const auto position = [](const std::string& line) {
      return line.substr(line.find("nelo="), line.find(" hands=") - line.find("nelo="));
    };
    moves += position(run.trace[i]) != position(run.trace[i - 1]);
  }
  // From her start to the first table's nearest side, then on to the second's.
  EXPECT_GT(moves, 10);
  EXPECT_NE(run.trace.back().find("hands=1:0,1:1,"), std::string::npos) << run.trace.back();
}

TEST_F(SimHarnessTest, RunsOfTheSameSeedsAgreeAndTheCosmeticSeedChangesOnlyLooks) {
  const TRun first = Play(5);
  const TRun again = Play(5);
  EXPECT_EQ(first.trace, again.trace);
  EXPECT_EQ(first.poses, again.poses);

  const TRun other = Play(99);
  EXPECT_EQ(first.trace, other.trace) << "states, hearts, positions and scores";
  EXPECT_NE(first.poses, other.poses) << "the idle poses she picked differ";
}

}  // namespace
