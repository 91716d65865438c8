#pragma once
// What the player's input asks of the floor, kept until its time has come. Seating a party and
// sending the heroine to a station are commands with a due time in game-clock milliseconds; the
// simulation step applies the due ones right after it moves the game clock on, so a tap always
// takes effect inside a step, at a known game time, whatever the frame rate. There is no
// rollback. The game window embeds the queue; main thread only.
#include <cstdint>
#include <list>

class TGameFloor;

enum ECommandKind : std::int32_t {
  eSeatParty = 0,    // TGameFloor::SeatParty (player, party id, table id, seat)
  eGoToStation = 1,  // TGameFloor::SendHeroineToStation (player, station id, use argument)
};

// One command, a plain value.
struct TCommand {
  std::int32_t kind = eSeatParty;
  // Game-clock milliseconds.
  std::uint32_t dueTime = 0;
  // The station id of the table or bar seat group to seat at, or of the station to go to.
  std::int32_t target = 0;
  // The party to seat; 0 for a go-to.
  std::int32_t partyId = 0;
  // The part of the station its hit test reported; 0 for a seating.
  std::int32_t useArgument = 0;
  // The first seat the party took when it was dropped; 0 for a go-to.
  std::int32_t seat = 0;
  std::int32_t player = 0;
};

class TCommandQueue {
 public:
  // A step of the game clock; a command made now is due one step on.
  static constexpr std::uint32_t kStepMs = 20;

  // The due time of a command made now: the game clock's time plus one step (0 plus one step
  // without a session).
  static std::uint32_t CommandDueTime();

  // Keeps a copy, after every pending command due earlier, or due at the same time for the same
  // or a lower player, and before all others; so equal ones apply in the order pushed.
  void Push(const TCommand& command);
  // Applies and removes every command due by the game clock's time, in order; a kind it does
  // not know is dropped unapplied.
  void ApplyDue(TGameFloor& floor);
  // A pending seating names the party.
  bool HasPendingSeat(std::int32_t partyId) const;
  void Clear() { pending.clear(); }

  const std::list<TCommand>& GetPending() const { return pending; }

 private:
  std::list<TCommand> pending;
};
