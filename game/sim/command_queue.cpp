/*
 * Keeps the pending commands sorted as they arrive and hands the due ones to the floor. Push finds
 * a command's place by due time, then player. ApplyDue relies on that order: it takes commands off
 * the front and stops at the first one that is not due yet.
 */
#include "game/sim/command_queue.h"

#include <algorithm>

#include "game/session/game_session.h"
#include "game/sim/game_floor.h"
#include "script/clock.h"

namespace {

std::uint32_t GameClockTime() {
  const TGameSession* session = TGameSession::GetInstance();
  return session ? session->GetGameClock()->GetTime() : 0;
}

}  // namespace

std::uint32_t TCommandQueue::CommandDueTime() { return GameClockTime() + kStepMs; }

void TCommandQueue::Push(const TCommand& command) {
  // Both comparisons are strict, so the search passes equal commands and the new one goes behind
  // them: player 0 at 20 pushed onto player 0 at 20 and player 1 at 20 lands between the two.
  const auto after = std::find_if(pending.begin(), pending.end(), [&command](const TCommand& c) {
    return c.dueTime > command.dueTime ||
           (c.dueTime == command.dueTime && c.player > command.player);
  });
  pending.insert(after, command);
}

void TCommandQueue::ApplyDue(TGameFloor& floor) {
  const std::uint32_t now = GameClockTime();
  while (!pending.empty() && pending.front().dueTime <= now) {
    // Taken off first: seating may lay out the line, sending may reach back into the queue.
    const TCommand command = pending.front();
    pending.pop_front();
    switch (command.kind) {
      case eSeatParty:
        floor.SeatParty(command.player, command.partyId,
                        static_cast<IStation::TStationId>(command.target), command.seat);
        break;
      case eGoToStation:
        floor.SendHeroineToStation(
            command.player, static_cast<IStation::TStationId>(command.target), command.useArgument);
        break;
      default:
        break;
    }
  }
}

bool TCommandQueue::HasPendingSeat(std::int32_t partyId) const {
  return std::any_of(pending.begin(), pending.end(), [partyId](const TCommand& c) {
    return c.kind == eSeatParty && c.partyId == partyId;
  });
}
