#pragma once
// The climb's table of days: a row a story day (and the bonus day) with what its level file
// brings and how each player of the climb bench did over the seeds, as a line of text that the
// bench prints and a later step reads back (the bench runs a process a restaurant), printed as a
// Markdown table, and checked against the climb's rules.
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace app_test {

// The restaurants of the story in their order, and the name of the bonus day, which the diner's
// last day opens.
inline const char* const kClimbRestaurants[] = {"diner", "toshiros", "karmas", "museum"};
inline constexpr const char* kBonusDay = "bonus";
// The players of the climb bench, by name.
inline constexpr const char* kClimbPlayerNames[] = {"quick", "slowed", "novice"};

// How a player did on a day over the seeds.
struct TClimbScores {
  int runs = 0;
  int wins = 0;
  // Runs that reached the expert score.
  int experts = 0;
  // The median score (the mean of the two middle ones of an even count).
  double median = 0;
};

struct TClimbDayRow {
  // "diner", ..., or "bonus"; the day from 1 (0 for the bonus day).
  std::string restaurant;
  int day = 0;
  // The members of the day's groups, and the sum of the groups' arrival times in seconds.
  int guests = 0;
  double arrivalSeconds = 0;
  int goal = 0;
  int expert = 0;
  // By player name.
  std::map<std::string, TClimbScores> players;

  // "diner 3"; "bonus".
  std::string Name() const;
  // Guests over the arrival times' minutes; 0 without arrival times.
  double GuestsAMinute() const;
};

// The row as one line of text, starting with kClimbRowTag, and read back; none for a line that is
// not such a row as written (a player given twice included).
inline constexpr const char* kClimbRowTag = "climb day:";
std::string ClimbRowLine(const TClimbDayRow& row);
std::optional<TClimbDayRow> ParseClimbRowLine(const std::string& line);
// The line names a row of days, in any case and anywhere in it ("Climb day:", an indented row): a
// row, or a broken one where ParseClimbRowLine reads none.
bool IsClimbRowLine(const std::string& line);

// Why a row read is no row of the climb: a restaurant or player unknown, a story day outside 1 to
// 10 or a bonus day other than 0, no player's scores, a count beyond its runs. Empty for a row of
// the climb.
std::string ClimbRowFault(const TClimbDayRow& row);

// What the whole story's table lacks: each story day of every restaurant and the bonus day with
// the three players' scores; "karmas 4", "museum 9 (no slowed)". Empty for a whole table.
std::vector<std::string> MissingFromClimb(const std::vector<TClimbDayRow>& rows);

// The rows as a Markdown table: guests, guests a minute, goal, expert score, the wins of each
// player, the slowed player's median score, the runs at the expert score of the slowed and the
// quick player ("-" where a player did not play the day).
void PrintClimbDays(const std::vector<TClimbDayRow>& rows);

// A rule of the climb checked over the rows: its line (the rule and "holds", or the days or
// restaurants that break it with their figures, or "not measured" when no row tells) and
// whether it broke.
struct TClimbRule {
  std::string line;
  bool broken = false;
};

// The climb's rules over the rows. The counts of 20 scale with the runs of the day: a rule of 14
// of 20 wants 7 of 10.
std::vector<TClimbRule> ClimbCheck(const std::vector<TClimbDayRow>& rows);

}  // namespace app_test
