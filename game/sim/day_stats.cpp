/*
 * Tallies groups as they leave the floor and evaluates text conditions over the named counts.
 * Holds cuts a condition into clauses, and ClauseHolds splits each one into a name, a comparison
 * and a number. Names are resolved through kCounts by Find, which also serves both Count
 * overloads, so a field without a row there is unknown to conditions and callers alike.
 */
#include "game/sim/day_stats.h"

#include <charconv>
#include <string_view>

#include "game/sim/party.h"

namespace {

// Compared with whole graphic names, so a group counts as a critic by its art and not by its type
// id.
constexpr const char* kCritic = "critic";

// The conditions' names of the counts.
constexpr struct {
  std::string_view name;
  // A pointer to member, so one constant table serves every TDayStats object.
  std::int32_t TDayStats::*field;
} kCounts[] = {
    {"seated", &TDayStats::seated},
    {"lostInLine", &TDayStats::lostInLine},
    {"lostHungry", &TDayStats::lostHungry},
    {"criticsServed", &TDayStats::criticsServed},
    {"criticsLost", &TDayStats::criticsLost},
    {"criticsHappy", &TDayStats::criticsHappy},
    {"bigGroupsServed", &TDayStats::bigGroupsServed},
    {"bigGroupsLost", &TDayStats::bigGroupsLost},
    {"bigGroupsHappy", &TDayStats::bigGroupsHappy},
    {"drinksGiven", &TDayStats::drinksGiven},
    {"groupsWithoutDrinks", &TDayStats::groupsWithoutDrinks},
    {"colourMatches", &TDayStats::colourMatches},
    {"colourChains", &TDayStats::colourChains},
    {"seatedOffColour", &TDayStats::seatedOffColour},
    {"podiumUses", &TDayStats::podiumUses},
    {"spills", &TDayStats::spills},
    {"spillsMopped", &TDayStats::spillsMopped},
    {"spillsVanished", &TDayStats::spillsVanished},
    {"shakes", &TDayStats::shakes},
    {"served", &TDayStats::served},
    {"lost", &TDayStats::lost},
    {"tips", &TDayStats::tips},
    {"spillsLeft", &TDayStats::spillsLeft},
    {"dirtyLeft", &TDayStats::dirtyLeft},
    {"bustsLeft", &TDayStats::bustsLeft},
    {"helpersCalled", &TDayStats::helpersCalled},
    {"jarFull", &TDayStats::jarFull},
};

// The comparisons, longest first so that "<=" is not read as "<".
constexpr struct {
  std::string_view op;
  // The first argument is the day's count, the second the number written in the condition.
  bool (*holds)(std::int32_t, std::int32_t);
} kComparisons[] = {
    {"!=", [](std::int32_t a, std::int32_t b) { return a != b; }},
    {"<=", [](std::int32_t a, std::int32_t b) { return a <= b; }},
    {">=", [](std::int32_t a, std::int32_t b) { return a >= b; }},
    {"=", [](std::int32_t a, std::int32_t b) { return a == b; }},
    {"<", [](std::int32_t a, std::int32_t b) { return a < b; }},
    {">", [](std::int32_t a, std::int32_t b) { return a > b; }},
};

// Blanks always end a clause, so "lost = 0" falls into three unreadable ones.
constexpr std::string_view kSeparators = " ,\t\r\n";

// Names must match exactly, case included. The result points into stats and is valid only as long
// as stats is.
const std::int32_t* Find(const TDayStats& stats, std::string_view name) {
  for (const auto& count : kCounts) {
    if (count.name == name) return &(stats.*count.field);
  }
  return nullptr;
}

// One clause: true when it holds; *readable false when it cannot be read.
bool ClauseHolds(const TDayStats& stats, std::string_view clause, bool* readable) {
  // In "criticsLost>=1" this finds index 11, leaving "criticsLost" before it and ">=1" after it.
  // Index 0 means there is no name, as in "=3".
  const size_t at = clause.find_first_of("=!<>");
  if (at == std::string_view::npos || at == 0) {
    *readable = false;
    return false;
  }
  const std::string_view rest = clause.substr(at);
  for (const auto& comparison : kComparisons) {
    if (rest.substr(0, comparison.op.size()) != comparison.op) continue;
    const std::string_view number = rest.substr(comparison.op.size());
    std::int32_t value = 0;
    // from_chars stops at the first character that does not fit, so "1x" ends early and is refused
    // by the end check; 99999999999 is refused as out of range. A minus sign is accepted.
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    const std::int32_t* count = Find(stats, clause.substr(0, at));
    if (number.empty() || error != std::errc() || end != number.data() + number.size() || !count) {
      *readable = false;
      return false;
    }
    return comparison.holds(*count, value);
  }
  *readable = false;
  // Reached when no comparison matches, as with the lone "!" of "lost!3".
  return false;
}

}  // namespace

// The tallies overlap: a critic's group of five or more counts both as a critic and as a big
// group.
void TDayStats::CountLeft(const TParty& party, bool paid, bool fromLine) {
  const bool critic = party.GetType().AnyGraphicIs(kCritic);
  const bool big = party.GetMemberCount() >= kBigGroup;
  if (paid) {
    const bool happy = party.GetHearts() >= kHappyHearts;
    criticsServed += critic ? 1 : 0;
    criticsHappy += critic && happy ? 1 : 0;
    bigGroupsServed += big ? 1 : 0;
    bigGroupsHappy += big && happy ? 1 : 0;
  } else {
    criticsLost += critic ? 1 : 0;
    bigGroupsLost += big ? 1 : 0;
    lostInLine += fromLine ? 1 : 0;
    // Independent of fromLine: a group that leaves the line without having eaten raises lostInLine
    // and lostHungry both.
    lostHungry += party.HasEaten() ? 0 : 1;
  }
  // Without this return, a group lost from the line would count as a seated one that got no
  // drinks.
  if (fromLine) return;
  drinksGiven += party.GetDrinksGiven();
  groupsWithoutDrinks += party.GetDrinksGiven() == 0 ? 1 : 0;
}

const std::int32_t* TDayStats::Count(const FW51::str& name) const {
  return Find(*this, name.c_str());
}

std::int32_t* TDayStats::Count(const FW51::str& name) {
  // The cast is valid because *this is not const in this overload.
  return const_cast<std::int32_t*>(Find(*this, name.c_str()));
}

bool TDayStats::Holds(const FW51::str& condition, bool* readable) const {
  bool read = true;
  bool holds = true;
  const std::string_view text = condition.c_str();
  // For an empty condition, or one of separators only, this is npos: the loop is skipped and the
  // condition holds.
  size_t start = text.find_first_not_of(kSeparators);
  while (start != std::string_view::npos) {
    const size_t end = text.find_first_of(kSeparators, start);
    // For the last clause end is npos, and substr cuts the oversized length down to the rest of
    // the text.
    const std::string_view clause = text.substr(start, end - start);
    // ClauseHolds stands left of && so that it runs even after a clause has failed; otherwise an
    // unreadable clause behind a false one would go unreported.
    holds = ClauseHolds(*this, clause, &read) && holds;
    start = end == std::string_view::npos ? end : text.find_first_not_of(kSeparators, end);
  }
  if (readable) *readable = read;
  return read && holds;
}
