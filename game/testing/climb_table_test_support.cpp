/*
 * Carries the climb's day rows from text to verdict. ClimbRowLine writes a row and
 * ParseClimbRowLine reads it back, checking only its form; ClimbRowFault then judges whether its
 * names and counts belong to the climb. MissingFromClimb lists the gaps in a set of rows,
 * PrintClimbDays shows them, and ClimbCheck applies the rules. Every rule ends in RuleLine, which
 * treats a rule that no row could test as unmeasured rather than broken, so gaps have to be found
 * through MissingFromClimb.
 */
#include "game/testing/climb_table_test_support.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iterator>
#include <sstream>

namespace app_test {

namespace {

// These three pick players by position, so a new order in kClimbPlayerNames would silently apply
// the rules to other players.
constexpr const char* kQuick = kClimbPlayerNames[0];
constexpr const char* kSlowed = kClimbPlayerNames[1];
constexpr const char* kNovice = kClimbPlayerNames[2];
// The rules' counts are of this many seeds.
constexpr int kRuleSeeds = 20;
// Bounds the days in ClimbRowFault and MissingFromClimb. RestaurantLines writes out days 1-3 and
// 8-10 itself and does not follow a change here.
constexpr int kClimbStoryDays = 10;

// Two decimals, so 38 / 30 reads "1.27". snprintf cuts a text too long for the buffer instead of
// running past it.
std::string Fixed(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// Null stands both for a player not in the row and for one with no runs, so callers treat both as
// not played. The pointer is into the row's own map and lasts only as long as the row.
const TClimbScores* ScoresOf(const TClimbDayRow& row, const std::string& player) {
  const auto found = row.players.find(player);
  return found == row.players.end() || found->second.runs == 0 ? nullptr : &found->second;
}

std::string Count(const TClimbDayRow& row, const char* player, bool experts) {
  const TClimbScores* scores = ScoresOf(row, player);
  if (!scores) return "-";
  return std::to_string(experts ? scores->experts : scores->wins) + " of " +
         std::to_string(scores->runs);
}

bool DinerOrBonus(const TClimbDayRow& row) {
  return row.restaurant == kClimbRestaurants[0] || row.restaurant == kBonusDay;
}
// The days of the three restaurants after the diner.
bool Later(const TClimbDayRow& row) { return !DinerOrBonus(row); }
// The bonus day comes after the diner's last day.
bool FromDinerThree(const TClimbDayRow& row) {
  // Leaves out only diner 1 and diner 2. The day number counts for the diner alone, so karmas 1
  // and the bonus day, which is day 0, are covered.
  return row.restaurant != kClimbRestaurants[0] || row.day >= 3;
}

// A rule on a count of a player's runs on each day it covers: wins, or runs at the expert
// score, within least to most of kRuleSeeds.
struct TCountRule {
  const char* player;
  bool experts;
  int least;
  // With kRuleSeeds here there is no upper limit in effect, as wins and expert runs cannot exceed
  // the runs in a row that passed ClimbRowFault. CountLine then words the rule as "at least".
  int most;
  // Only the wording of the rule; covers makes the choice, so the two must be changed together.
  const char* days;
  bool (*covers)(const TClimbDayRow&);
};

// The order here is the order of ClimbCheck's first lines. Only the slowed player's expert rule
// has a true upper limit: 2 to 10 of 20.
constexpr TCountRule kCountRules[] = {
    {kNovice, false, 14, kRuleSeeds, "the diner's days and the bonus day", DinerOrBonus},
    {kSlowed, false, 16, kRuleSeeds, "every later day", Later},
    {kNovice, false, 8, kRuleSeeds, "every later day", Later},
    {kSlowed, true, 2, 10, "from diner day 3 on", FromDinerThree},
    {kQuick, true, 12, kRuleSeeds, "from diner day 3 on", FromDinerThree},
};

// The rule's line: its text, then "holds", "not measured" or what breaks it.
TClimbRule RuleLine(const std::string& rule, int measured, const std::vector<std::string>& broken) {
  std::string line = rule + ": ";
  // Tested before broken, since with nothing measured the empty list would read as "holds".
  if (measured == 0) return {line + "not measured", false};
  if (broken.empty()) return {line + "holds", false};
  line += "breaks on ";
  for (size_t i = 0; i < broken.size(); ++i) line += (i ? ", " : "") + broken[i];
  return {line, true};
}

TClimbRule CountLine(const TCountRule& rule, const std::vector<TClimbDayRow>& rows) {
  std::string text =
      std::string(rule.player) + (rule.experts ? " reaches the expert score on " : " wins ") +
      (rule.most < kRuleSeeds ? std::to_string(rule.least) + " to " + std::to_string(rule.most)
                              : "at least " + std::to_string(rule.least)) +
      " of " + std::to_string(kRuleSeeds) + ", " + rule.days;
  int measured = 0;
  std::vector<std::string> broken;
  for (const TClimbDayRow& row : rows) {
    const TClimbScores* scores = ScoresOf(row, rule.player);
    // Days outside the rule and days the player did not play are not counted as measured, so they
    // neither hold nor break it.
    if (!rule.covers(row) || !scores) continue;
    ++measured;
    const int count = rule.experts ? scores->experts : scores->wins;
    // Both sides are multiplied out to compare shares in whole numbers. For 14 of 20, 7 wins in 10
    // runs give 140 against 140 and hold, while 6 give 120 and break. For at most 10 of 20, 6 of
    // 10 gives 120 against 100 and breaks.
    if (count * kRuleSeeds < rule.least * scores->runs ||
        count * kRuleSeeds > rule.most * scores->runs)
      broken.push_back(row.Name() + " (" + Count(row, rule.player, rule.experts) + ")");
  }
  return RuleLine(text, measured, broken);
}

TClimbRule GoalLine(const std::vector<TClimbDayRow>& rows) {
  int measured = 0;
  std::vector<std::string> broken;
  for (const TClimbDayRow& row : rows) {
    const TClimbScores* slowed = ScoresOf(row, kSlowed);
    if (!Later(row) || !slowed) continue;
    ++measured;
    // Exactly half holds: goal 500 passes a median of 1000. The comparison keeps a median's half
    // point, but the text drops it, so 1000.5 breaks the rule and is shown as 1000.
    if (2.0 * row.goal < slowed->median) {
      broken.push_back(row.Name() + " (goal " + std::to_string(row.goal) + ", median " +
                       std::to_string(static_cast<int>(slowed->median)) + ")");
    }
  }
  return RuleLine("the goal is at least half the slowed player's median score, every later day",
                  measured, broken);
}

// A restaurant's guests, arrival seconds and goals over its days from first to last, when every
// one of them is in the rows.
struct TDays {
  int guests = 0;
  double seconds = 0;
  // Counts the days found, which is what MeanGoal divides by.
  int days = 0;
  int goals = 0;
  bool whole = true;
  double GuestsAMinute() const { return seconds > 0 ? guests * 60.0 / seconds : 0; }
  // The 1.0 keeps the fraction: goals of 1000 over 3 days give 333.33, not 333.
  double MeanGoal() const { return days > 0 ? 1.0 * goals / days : 0; }
};
TDays DaysOf(const std::vector<TClimbDayRow>& rows, const std::string& restaurant, int first,
             int last) {
  TDays days;
  for (int day = first; day <= last; ++day) {
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const TClimbDayRow& r) {
      return r.restaurant == restaurant && r.day == day;
    });
    if (row == rows.end()) {
      // The sums go on without the missing day, so they are comparable only while whole is true.
      // RestaurantLines tests it before using them.
      days.whole = false;
      continue;
    }
    days.guests += row->guests;
    days.seconds += row->arrivalSeconds;
    days.goals += row->goal;
    ++days.days;
  }
  return days;
}

// A later restaurant's last three days bring at least this much more guests a minute than the
// previous restaurant's.
constexpr double kPaceStep = 1.05;

std::vector<TClimbRule> RestaurantLines(const std::vector<TClimbDayRow>& rows) {
  // climbs counts restaurants compared with their own first days, steps those compared with the
  // one before. They are the measured counts for RuleLine and can differ when days are missing.
  int climbs = 0;
  int steps = 0;
  std::vector<std::string> fewGuests;
  std::vector<std::string> slowPace;
  std::vector<std::string> lowGoal;
  const char* before = nullptr;
  TDays beforeLast;
  for (const char* restaurant : kClimbRestaurants) {
    const TDays first = DaysOf(rows, restaurant, 1, 3);
    const TDays last = DaysOf(rows, restaurant, 8, 10);
    if (first.whole && last.whole) {
      ++climbs;
      // This is the 1.3 in whole numbers, so the limit is exact: from 30 guests, 39 gives 390
      // against 390 and holds, while 38 gives 380 and breaks.
      if (last.guests * 10 < first.guests * 13) {
        fewGuests.push_back(std::string(restaurant) + " (" + std::to_string(last.guests) +
                            " against " + std::to_string(first.guests) + ": " +
                            Fixed(first.guests ? 1.0 * last.guests / first.guests : 0) + " x)");
      }
    }
    if (!last.whole || last.seconds <= 0) {
      // Forgetting the predecessor keeps the next restaurant from being compared across the gap.
      // If karmas lacks day 9, neither karmas nor museum gets a step.
      before = nullptr;
      continue;
    }
    if (before) {
      ++steps;
      const double rate = last.GuestsAMinute();
      const double beforeRate = beforeLast.GuestsAMinute();
      // At 10 guests a minute before, 10.4 is under 10.5 and breaks, shown as 4.00 %. A previous
      // rate of 0 cannot get in here, so the division below is by a positive number.
      if (rate < kPaceStep * beforeRate) {
        slowPace.push_back(std::string(restaurant) + " (" + Fixed(rate) + " against " + before +
                           "'s " + Fixed(beforeRate) + ": " + Fixed(100 * (rate / beforeRate - 1)) +
                           " %)");
      }
      // An equal mean breaks the rule too, as the goal has to rise.
      if (last.MeanGoal() <= beforeLast.MeanGoal()) {
        lowGoal.push_back(std::string(restaurant) + " (" + Fixed(last.MeanGoal()) + " against " +
                          before + "'s " + Fixed(beforeLast.MeanGoal()) + ")");
      }
    }
    before = restaurant;
    beforeLast = last;
  }
  return {RuleLine("each restaurant's days 8-10 bring at least 1.3 times the guests of its days "
                   "1-3",
                   climbs, fewGuests),
          RuleLine("each restaurant's last three days bring at least 5 % more guests a minute "
                   "than the previous restaurant's",
                   steps, slowPace),
          RuleLine("each restaurant's last three days ask a higher mean goal than the previous "
                   "restaurant's",
                   steps, lowGoal)};
}

}  // namespace

std::string TClimbDayRow::Name() const {
  return restaurant == kBonusDay ? restaurant : restaurant + " " + std::to_string(day);
}

double TClimbDayRow::GuestsAMinute() const {
  return arrivalSeconds > 0 ? guests * 60.0 / arrivalSeconds : 0;
}

// The words and their order must match what ParseClimbRowLine reads, and names must hold no
// spaces. The stream writes six significant digits, so 1234.567 seconds read back as 1234.57.
// Players come out in the map's order: novice, quick, slowed.
std::string ClimbRowLine(const TClimbDayRow& row) {
  std::ostringstream line;
  line << kClimbRowTag << ' ' << row.restaurant << ' ' << row.day << " guests " << row.guests
       << " arrivals " << row.arrivalSeconds << " goal " << row.goal << " expert " << row.expert;
  for (const auto& [player, scores] : row.players) {
    line << " | " << player << ' ' << scores.runs << ' ' << scores.wins << ' ' << scores.experts
         << ' ' << scores.median;
  }
  return line.str();
}

bool IsClimbRowLine(const std::string& line) {
  // The tag's words without its colon, so that a row written by hand with a slip still counts.
  const std::string words = "climb day";
  std::string lower = line;
  // tolower is defined only for unsigned char values and EOF, so the parameter type keeps a byte
  // above 127 from arriving as a negative number.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower.find(words) != std::string::npos;
}

std::optional<TClimbDayRow> ParseClimbRowLine(const std::string& line) {
  const std::string tag = kClimbRowTag;
  // The tag must open the line exactly. An indented or differently cased row gives none here,
  // while IsClimbRowLine still finds it.
  if (line.compare(0, tag.size(), tag) != 0) return std::nullopt;
  std::istringstream in(line.substr(tag.size()));
  TClimbDayRow row;
  std::string guests, arrivals, goal, expert;
  in >> row.restaurant >> row.day >> guests >> row.guests >> arrivals >> row.arrivalSeconds >>
      goal >> row.goal >> expert >> row.expert;
  // A missing field or a word in place of a number fails the stream; the label checks catch fields
  // out of order.
  if (!in || guests != "guests" || arrivals != "arrivals" || goal != "goal" || expert != "expert")
    return std::nullopt;
  // Each round takes a bar, a name and four numbers. Running out of text before a bar ends the
  // loop normally, so a row without players parses and is left to ClimbRowFault.
  for (std::string bar; in >> bar;) {
    std::string player;
    TClimbScores scores;
    in >> player >> scores.runs >> scores.wins >> scores.experts >> scores.median;
    // Rejects a stray word where a bar belongs, a group cut short, and a repeated player, for whom
    // emplace reports that nothing was inserted.
    if (bar != "|" || !in || !row.players.emplace(player, scores).second) return std::nullopt;
  }
  return row;
}

// Returns the first fault found. The restaurant is settled before the day, because the range of
// days depends on it.
std::string ClimbRowFault(const TClimbDayRow& row) {
  const bool bonus = row.restaurant == kBonusDay;
  if (!bonus && std::find(std::begin(kClimbRestaurants), std::end(kClimbRestaurants),
                          row.restaurant) == std::end(kClimbRestaurants))
    return "no restaurant of the story is called " + row.restaurant;
  if (bonus && row.day != 0) return "the bonus day is day 0, not " + std::to_string(row.day);
  if (!bonus && (row.day < 1 || row.day > kClimbStoryDays)) {
    return "day " + std::to_string(row.day) + " of " + row.restaurant + ", whose days are 1 to " +
           std::to_string(kClimbStoryDays);
  }
  if (row.players.empty()) return "no player's scores";
  for (const auto& [player, scores] : row.players) {
    if (std::find(std::begin(kClimbPlayerNames), std::end(kClimbPlayerNames), player) ==
        std::end(kClimbPlayerNames))
      return "no player of the climb is called " + player;
    // Zero runs are refused as well, since ScoresOf would take that player as not having played.
    if (scores.runs < 1 || scores.wins < 0 || scores.wins > scores.runs || scores.experts < 0 ||
        scores.experts > scores.runs) {
      return player + "'s " + std::to_string(scores.wins) + " wins and " +
             std::to_string(scores.experts) + " expert scores are not of its " +
             std::to_string(scores.runs) + " runs";
    }
  }
  return {};
}

std::vector<std::string> MissingFromClimb(const std::vector<TClimbDayRow>& rows) {
  // The wanted days in story order, 4 x 10 and the bonus day, 41 in all; the missing ones are
  // listed in this order.
  std::vector<std::pair<std::string, int>> days;
  for (const char* restaurant : kClimbRestaurants) {
    for (int day = 1; day <= kClimbStoryDays; ++day) days.emplace_back(restaurant, day);
  }
  days.emplace_back(kBonusDay, 0);
  std::vector<std::string> missing;
  for (const auto& wanted : days) {
    const std::string& restaurant = wanted.first;
    const int day = wanted.second;
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const TClimbDayRow& r) {
      return r.restaurant == restaurant && r.day == day;
    });
    const std::string name = day ? restaurant + " " + std::to_string(day) : restaurant;
    if (row == rows.end()) {
      missing.push_back(name);
      // A day without a row is named once, without a further entry for each player.
      continue;
    }
    for (const char* player : kClimbPlayerNames) {
      if (!ScoresOf(*row, player)) missing.push_back(name + " (no " + player + ")");
    }
  }
  return missing;
}

// The heading, the dashes and the row format each hold 11 columns, so a new column has to go into
// all three and into the arguments in the same place.
void PrintClimbDays(const std::vector<TClimbDayRow>& rows) {
  std::printf(
      "| day | guests | guests a minute | goal | expert | quick wins | slowed wins | "
      "slowed median | slowed expert | quick expert | novice wins |\n");
  std::printf("| --- | --- | --- | --- | --- | --- | --- | --- | --- | --- | --- |\n");
  for (const TClimbDayRow& row : rows) {
    const TClimbScores* slowed = ScoresOf(row, kSlowed);
    // The strings made in the arguments live until the printf call is over, so their c_str
    // pointers are good for its length.
    std::printf("| %s | %d | %s | %d | %d | %s | %s | %s | %s | %s | %s |\n", row.Name().c_str(),
                row.guests, Fixed(row.GuestsAMinute()).c_str(), row.goal, row.expert,
                Count(row, kQuick, false).c_str(), Count(row, kSlowed, false).c_str(),
                slowed ? std::to_string(static_cast<int>(slowed->median)).c_str() : "-",
                Count(row, kSlowed, true).c_str(), Count(row, kQuick, true).c_str(),
                Count(row, kNovice, false).c_str());
  }
  // Pushes the table out of stdio's buffer at once, so it keeps its place before output that
  // bypasses the buffer.
  std::fflush(stdout);
}

// Gives nine lines in a fixed order whatever the rows hold: five count rules, the goal rule and
// three between days or restaurants. With no rows, all read "not measured".
std::vector<TClimbRule> ClimbCheck(const std::vector<TClimbDayRow>& rows) {
  std::vector<TClimbRule> rules;
  for (const TCountRule& rule : kCountRules) rules.push_back(CountLine(rule, rows));
  rules.push_back(GoalLine(rows));
  for (TClimbRule& rule : RestaurantLines(rows)) rules.push_back(std::move(rule));
  return rules;
}

}  // namespace app_test
