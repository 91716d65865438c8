// The climb's table of days: its rows read back from the lines the bench prints, and the check
// of the climb's rules over them, on rows made up for each rule.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/testing/climb_table_test_support.h"

namespace {

using app_test::ClimbCheck;
using app_test::TClimbDayRow;
using app_test::TClimbScores;

// A day on which every player won every seed, the slowed one reached the expert score on 5 of
// them and the quick one on all: within every rule.
TClimbDayRow Day(const std::string& restaurant, int day, int seeds = 20) {
  TClimbDayRow row;
  row.restaurant = restaurant;
  row.day = day;
  row.guests = 10 + day;
  row.arrivalSeconds = 300;
  row.goal = 1000;
  row.expert = 3000;
  row.players["quick"] = {seeds, seeds, seeds, 3200};
  row.players["slowed"] = {seeds, seeds, seeds / 4, 2000};
  row.players["novice"] = {seeds, seeds, 0, 1500};
  return row;
}

// Every day of the story and the bonus day, each restaurant's guests a minute (at least 12 %)
// and goals above the one before's.
std::vector<TClimbDayRow> Story(int seeds = 20) {
  std::vector<TClimbDayRow> rows;
  double seconds = 400;
  int goal = 1000;
  for (const char* restaurant : app_test::kClimbRestaurants) {
    for (int day = 1; day <= 10; ++day) {
      rows.push_back(Day(restaurant, day, seeds));
      rows.back().arrivalSeconds = seconds;
      rows.back().goal = goal;
    }
    seconds -= 50;
    goal += 100;
  }
  rows.push_back(Day(app_test::kBonusDay, 0, seeds));
  return rows;
}

TClimbDayRow& Find(std::vector<TClimbDayRow>& rows, const std::string& name) {
  for (TClimbDayRow& row : rows) {
    if (row.Name() == name) return row;
  }
  ADD_FAILURE() << "no " << name;
  return rows.front();
}

// The check's lines that do not hold; each says whether it broke, as its line says.
std::vector<std::string> Broken(const std::vector<TClimbDayRow>& rows) {
  std::vector<std::string> broken;
  for (const app_test::TClimbRule& rule : ClimbCheck(rows)) {
    EXPECT_EQ(rule.broken, rule.line.find("breaks on ") != std::string::npos) << rule.line;
    if (rule.line.find(": holds") == std::string::npos) broken.push_back(rule.line);
  }
  return broken;
}

TEST(ClimbTable, ARowReadsBackAsPrinted) {
  TClimbDayRow row = Day("museum", 9);
  row.arrivalSeconds = 252.5;
  row.players["slowed"].median = 4751.5;
  const std::optional<TClimbDayRow> read = app_test::ParseClimbRowLine(ClimbRowLine(row));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->Name(), "museum 9");
  EXPECT_EQ(read->guests, row.guests);
  EXPECT_DOUBLE_EQ(read->arrivalSeconds, 252.5);
  EXPECT_EQ(read->goal, row.goal);
  EXPECT_EQ(read->expert, row.expert);
  ASSERT_EQ(read->players.size(), 3u);
  EXPECT_EQ(read->players.at("slowed").experts, 5);
  EXPECT_DOUBLE_EQ(read->players.at("slowed").median, 4751.5);
  const std::vector<std::string> unread = {
      "quick museum 9 seed 3: 5000 of 1500", "climb day: museum",
      "climb day: museum 9 guests 20 arrivals 200 goal 1 expert 2 | x",
      "  " + ClimbRowLine(row), ClimbRowLine(row) + " | quick 20 20 20 3200"};
  for (const std::string& line : unread) EXPECT_FALSE(app_test::ParseClimbRowLine(line)) << line;
}

// A row read but of no day of the climb is named for what it lacks or gets wrong; a row written
// with a slip is still a row of days, which the check then cannot read.
TEST(ClimbTable, ARowOfNoDayOfTheClimbIsNamed) {
  struct TCase {
    const char* what;
    void (*change)(TClimbDayRow&);
    const char* fault;
  };
  const TCase cases[] = {
      {"a day of the story", [](TClimbDayRow&) {}, ""},
      {"a misspelt restaurant", [](TClimbDayRow& row) { row.restaurant = "musuem"; },
       "no restaurant of the story is called musuem"},
      {"day 14", [](TClimbDayRow& row) { row.day = 14; },
       "day 14 of museum, whose days are 1 to 10"},
      {"day 0 of a restaurant", [](TClimbDayRow& row) { row.day = 0; },
       "day 0 of museum, whose days are 1 to 10"},
      {"the bonus day as day 1",
       [](TClimbDayRow& row) {
         row.restaurant = app_test::kBonusDay;
         row.day = 1;
       },
       "the bonus day is day 0, not 1"},
      {"no players", [](TClimbDayRow& row) { row.players.clear(); }, "no player's scores"},
      {"a misspelt player",
       [](TClimbDayRow& row) { row.players["slowd"] = row.players.at("slowed"); },
       "no player of the climb is called slowd"},
      {"more wins than runs", [](TClimbDayRow& row) { row.players["quick"].wins = 21; },
       "quick's 21 wins and 20 expert scores are not of its 20 runs"},
      {"no runs", [](TClimbDayRow& row) { row.players["novice"] = {0, 0, 0, 0}; },
       "novice's 0 wins and 0 expert scores are not of its 0 runs"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TClimbDayRow row = Day("museum", 9);
    c.change(row);
    EXPECT_EQ(app_test::ClimbRowFault(row), c.fault);
  }
  for (const std::string line : {"  climb day: museum 9", "Climb day: museum 9", "climb day museum"})
    EXPECT_TRUE(app_test::IsClimbRowLine(line)) << line;
  EXPECT_FALSE(app_test::IsClimbRowLine("climb slips: novice drags 1 2 taps 3 4 aims 5 6"));
}

TEST(ClimbTable, TheWholeStoryWithinEveryRuleHoldsThemAll) {
  EXPECT_EQ(ClimbCheck(Story()).size(), 9u);
  EXPECT_EQ(Broken(Story()), std::vector<std::string>{});
  // With no rows, nothing is measured, and nothing breaks.
  for (const app_test::TClimbRule& rule : ClimbCheck({})) {
    EXPECT_NE(rule.line.find("not measured"), std::string::npos) << rule.line;
    EXPECT_FALSE(rule.broken) << rule.line;
  }
}

// Each case moves the story out of one rule: the check names that rule and the day or
// restaurant, and no other.
TEST(ClimbTable, TheCheckNamesTheDayOrRestaurantThatBreaksARule) {
  struct TCase {
    const char* what;
    int seeds;
    void (*change)(std::vector<TClimbDayRow>&);
    const char* rule;
    const char* names;
  };
  const TCase cases[] = {
      {"a diner day the novice wins 13 of 20", 20,
       [](auto& rows) { Find(rows, "diner 3").players["novice"].wins = 13; },
       "novice wins at least 14", "diner 3 (13 of 20)"},
      {"the bonus day the novice wins 6 of 10", 10,
       [](auto& rows) { Find(rows, "bonus").players["novice"].wins = 6; },
       "novice wins at least 14", "bonus (6 of 10)"},
      {"a later day the slowed player wins 15 of 20", 20,
       [](auto& rows) { Find(rows, "karmas 4").players["slowed"].wins = 15; },
       "slowed wins at least 16", "karmas 4 (15 of 20)"},
      {"a later day the novice wins 7 of 20", 20,
       [](auto& rows) { Find(rows, "museum 10").players["novice"].wins = 7; },
       "novice wins at least 8", "museum 10 (7 of 20)"},
      {"the slowed player's expert score on 11 of 20", 20,
       [](auto& rows) { Find(rows, "diner 3").players["slowed"].experts = 11; },
       "slowed reaches the expert score on 2 to 10", "diner 3 (11 of 20)"},
      {"the slowed player's expert score on 1 of 20", 20,
       [](auto& rows) { Find(rows, "bonus").players["slowed"].experts = 1; },
       "slowed reaches the expert score on 2 to 10", "bonus (1 of 20)"},
      {"the quick player's expert score on 11 of 20", 20,
       [](auto& rows) { Find(rows, "toshiros 1").players["quick"].experts = 11; },
       "quick reaches the expert score on at least 12", "toshiros 1 (11 of 20)"},
      {"a goal under half the slowed player's median", 20,
       [](auto& rows) { Find(rows, "museum 9").players["slowed"].median = 2601; },
       "the goal is at least half", "museum 9 (goal 1300, median 2601)"},
      {"days 8-10 under 1.3 times days 1-3", 20,
       [](auto& rows) { Find(rows, "karmas 1").guests = 40; }, "1.3 times",
       "karmas (57 against 65: 0.88 x)"},
      {"a restaurant's last days no faster than the one before", 20,
       [](auto& rows) {
         for (const char* day : {"toshiros 8", "toshiros 9", "toshiros 10"})
           Find(rows, day).arrivalSeconds = 400;
       },
       "5 % more guests a minute", "toshiros (2.85 against diner's 2.85: 0.00 %)"},
      {"a restaurant's last days 4 % faster than the one before", 20,
       [](auto& rows) {
         // The last three days bring 57 guests: the diner's in 1,200 s, 2.85 a minute;
         // Toshiro's in 1,140 s, 3.00 (5.3 % more); Karma's 4 % more than that.
         for (const char* day : {"toshiros 8", "toshiros 9", "toshiros 10"})
           Find(rows, day).arrivalSeconds = 380;
         for (const char* day : {"karmas 8", "karmas 9", "karmas 10"})
           Find(rows, day).arrivalSeconds = 380 / 1.04;
       },
       "5 % more guests a minute", "karmas (3.12 against toshiros's 3.00: 4.00 %)"},
      {"a restaurant's last days asking the same mean goal as the one before", 20,
       [](auto& rows) {
         Find(rows, "museum 8").goal = 1100;
         Find(rows, "museum 9").goal = 1100;
         Find(rows, "museum 10").goal = 1400;
       },
       "a higher mean goal", "museum (1200.00 against karmas's 1200.00)"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<TClimbDayRow> rows = Story(c.seeds);
    EXPECT_EQ(Broken(rows), std::vector<std::string>{});
    c.change(rows);
    const std::vector<std::string> broken = Broken(rows);
    ASSERT_EQ(broken.size(), 1u);
    EXPECT_NE(broken[0].find(c.rule), std::string::npos) << broken[0];
    EXPECT_NE(broken[0].find(std::string("breaks on ") + c.names), std::string::npos) << broken[0];
  }
}

// The counts scale with the seeds: 14 of 20 is 7 of 10, and 2 to 10 of 20 is 1 to 5 of 10.
TEST(ClimbTable, TheRulesCountsScaleWithTheSeedsRun) {
  struct TCase {
    const char* player;
    bool experts;
    int count;
    bool holds;
  };
  const TCase cases[] = {{"novice", false, 7, true}, {"novice", false, 6, false},
                         {"slowed", true, 1, true},  {"slowed", true, 5, true},
                         {"slowed", true, 6, false}, {"slowed", true, 0, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.player) + " " + std::to_string(c.count) + " of 10");
    std::vector<TClimbDayRow> rows = Story(10);
    TClimbScores& scores = Find(rows, "diner 4").players[c.player];
    (c.experts ? scores.experts : scores.wins) = c.count;
    EXPECT_EQ(Broken(rows).empty(), c.holds);
  }
}

}  // namespace
