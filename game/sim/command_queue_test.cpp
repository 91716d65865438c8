/*
 * Checks the queue's order and its seat lookup on bare queues, then runs commands through a
 * started level by stepping the game. The fixture writes a restaurant and a level file before a
 * test calls StartLevel. The level tests push commands with fixed due times, then look at what is
 * left in the queue and what happened on the floor.
 */
#include "game/sim/command_queue.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/stations/ticket_station.h"
#include "game/testing/sim_test_support.h"

namespace {

using sim_test::CareerLevel;
using sim_test::LayoutText;

TCommand Command(std::uint32_t due, int player, int target) {
  TCommand command;
  command.kind = eGoToStation;
  command.dueTime = due;
  command.player = player;
  command.target = target;
  return command;
}

std::vector<int> Targets(const TCommandQueue& queue) {
  std::vector<int> targets;
  for (const TCommand& command : queue.GetPending()) targets.push_back(command.target);
  return targets;
}

TEST(CommandQueue, CommandsLineUpByDueTimeThenPlayerThenPushOrder) {
  struct TCase {
    std::vector<TCommand> pushed;
    std::vector<int> order;
  };
  // In the fourth case the commands due at 20 come first: player 0's (3), then player 1's two in
  // push order (1, 4); the one due at 40 (2) is last although its player is lower.
  const TCase cases[] = {
      {{Command(40, 0, 1), Command(20, 0, 2)}, {2, 1}},
      {{Command(20, 1, 1), Command(20, 0, 2)}, {2, 1}},
      {{Command(20, 0, 1), Command(20, 0, 2), Command(20, 0, 3)}, {1, 2, 3}},
      {{Command(20, 1, 1), Command(40, 0, 2), Command(20, 0, 3), Command(20, 1, 4)}, {3, 1, 4, 2}},
      // Due times compare unsigned: a time past 2^31 is late, not early.
      {{Command(0x80000000u, 0, 1), Command(20, 0, 2)}, {2, 1}},
  };
  for (const TCase& c : cases) {
    TCommandQueue queue;
    for (const TCommand& command : c.pushed) queue.Push(command);
    EXPECT_EQ(Targets(queue), c.order);
  }
}

TEST(CommandQueue, APendingSeatingNamesItsPartyUntilCleared) {
  TCommandQueue queue;
  TCommand seat;
  seat.kind = eSeatParty;
  seat.partyId = 4;
  // The go-to's target and the seating's party are both 4, so a lookup that read the target
  // instead of the party id would show up here.
  queue.Push(Command(20, 0, 4));
  EXPECT_FALSE(queue.HasPendingSeat(4)) << "a go-to names a station, not a party";
  queue.Push(seat);
  EXPECT_TRUE(queue.HasPendingSeat(4));
  EXPECT_FALSE(queue.HasPendingSeat(5));
  queue.Clear();
  EXPECT_FALSE(queue.HasPendingSeat(4));
  EXPECT_TRUE(queue.GetPending().empty());
}

class CommandQueueTest : public sim_test::SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    WriteRestaurant();
    Put(std::string(sim_test::kFolder) + "levels/level_001.xml",
        CareerLevel(100, LayoutText({"", "", "....r2b"}), {}));
  }
};

TEST_F(CommandQueueTest, OnlyDueCommandsApplyAndAnUnknownKindIsDropped) {
  StartLevel(0);
  const auto station = static_cast<std::int32_t>(floor->GetTicketStation()->GetStationId());
  TCommandQueue& queue = game->GetCommandQueue();
  TCommand unknown = Command(20, 0, station);
  unknown.kind = 7;
  queue.Push(unknown);
  queue.Push(Command(60, 0, station));
  EXPECT_EQ(TCommandQueue::CommandDueTime(), 20u) << "one step after the clock's 0";
  // The clock goes to 20, which makes the unknown kind due; it leaves the queue without a visit.
  // The go-to waits through 40 and applies in the third step, at 60.
  Step();
  EXPECT_EQ(queue.GetPending().size(), 1u);
  EXPECT_TRUE(floor->GetHeroine(0)->GetVisits().empty());
  Step();
  EXPECT_EQ(queue.GetPending().size(), 1u) << "due at 60";
  Step();
  EXPECT_TRUE(queue.GetPending().empty());
  EXPECT_EQ(floor->GetHeroine(0)->GetVisits().size(), 1u);
}

TEST_F(CommandQueueTest, ASeatingOfAPartyOrTableThatWentOnlyLaysTheLineOut) {
  StartLevel(0);
  game->GetCommandQueue().Push([] {
    TCommand seat;
    seat.kind = eSeatParty;
    seat.dueTime = 20;
    seat.partyId = 99;
    seat.target = 12;
    return seat;
  }());
  Step();
  // ApplyDue takes the command off before it calls the floor, so the queue empties whether or not
  // anyone could be seated.
  EXPECT_TRUE(game->GetCommandQueue().GetPending().empty());
  EXPECT_EQ(Table(0)->GetSeatedParty(), nullptr);
}

}  // namespace
