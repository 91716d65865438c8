#pragma once
// What happened in the day being played, in named counts: what an end card may say is earned by
// them. A card's line carries a condition over these names ("criticsLost=0 criticsServed>0"),
// and is shown only when it holds. The score keeper counts the events as they happen; the
// game window adds what the floor shows at the day's end (spills, dishes and busts left, the
// phone's helper, the served and lost groups of both players, the tips, the full jar).
#include <cstdint>

#include "core/str.h"

class TParty;

struct TDayStats {
  // A group of this many guests or more is a big one (it needs the table for six).
  static constexpr int kBigGroup = 5;
  // A group that pays with this many hearts or more is a happy one: its guests wave goodbye (as
  // TCustomer::PlayPaying shows them) and its tip is near the most its size gives.
  static constexpr int kHappyHearts = 8;
  // A chair's colour chain that reaches this multiplier ("Colour match x2": three like-coloured
  // guests in a row) is counted as a chain.
  static constexpr int kChainLength = 2;

  // Counted as they happen.
  std::int32_t seated = 0;           // groups seated at a table or the bar
  std::int32_t lostInLine = 0;       // groups that walked out of the line
  std::int32_t lostHungry = 0;       // groups that walked out before their dish came
  std::int32_t criticsServed = 0;    // critics who paid
  std::int32_t criticsLost = 0;      // critics who walked out
  std::int32_t criticsHappy = 0;     // critics who paid with kHappyHearts or more
  std::int32_t bigGroupsServed = 0;  // groups of kBigGroup or more who paid
  std::int32_t bigGroupsLost = 0;    // ... who walked out
  std::int32_t bigGroupsHappy = 0;   // ... who paid with kHappyHearts or more
  std::int32_t drinksGiven = 0;      // trays of drinks given to seated groups
  std::int32_t groupsWithoutDrinks = 0;  // seated groups that left without a drink
  std::int32_t colourMatches = 0;    // guests seated on a chair of their colour, run continued
  std::int32_t colourChains = 0;     // chairs' colour chains that reached kChainLength
  std::int32_t seatedOffColour = 0;  // coloured guests on a chair of another colour (not grey)
  std::int32_t podiumUses = 0;       // times the podium cheered the line
  std::int32_t spills = 0;           // tables spilled during play
  std::int32_t spillsMopped = 0;
  std::int32_t spillsVanished = 0;   // spills gone unmopped with the bar seat group they lay on
  std::int32_t shakes = 0;           // times the floor shook
  // Filled at the day's end.
  std::int32_t served = 0;         // groups that paid, whoever took the check
  std::int32_t lost = 0;           // groups that walked out, from the line or a table
  std::int32_t tips = 0;           // tip points
  std::int32_t spillsLeft = 0;     // tables still spilled
  std::int32_t dirtyLeft = 0;      // tables still holding dishes
  std::int32_t bustsLeft = 0;      // busts landed and not brought to the dish cart
  std::int32_t helpersCalled = 0;  // helpers the phone brought
  std::int32_t jarFull = 0;        // 1 when the money jar is full: the expert score reached

  // A group leaves the floor: paid (served), or walked out of the line or from its table.
  void CountLeft(const TParty& party, bool paid, bool fromLine);

  // The count of the name (as the fields are called above); null for an unknown name.
  const std::int32_t* Count(const FW51::str& name) const;
  std::int32_t* Count(const FW51::str& name);
  // Whether every clause of the condition holds: clauses "<name><op><number>" with op one of
  // =, !=, <, <=, >, >=, apart by spaces or commas; an empty condition holds. A clause that
  // cannot be read (or names no count) makes *readable false (when given) and the whole false.
  bool Holds(const FW51::str& condition, bool* readable = nullptr) const;

  bool operator==(const TDayStats&) const = default;
};
