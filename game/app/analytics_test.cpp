/*
 * Calls the analytics' Lua globals in a started game and compares the status blocks they write
 * with the expected lines. The fixture starts the game, then drops the states and trace lines the
 * start left, so a test sees just its own output. The clock is held at one second, which makes the
 * time stamp in a block predictable. Values takes the one block of a name out of the recorded
 * states, so a test that reports the same event twice clears the states in between.
 */
#include "game/app/analytics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/session/lua_helpers.h"
#include "game/testing/app_test_support.h"

namespace {

using app_test::GameTest;

class AnalyticsTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    StartGame();
    states->clear();
    lines.clear();
  }

  // The values of the one block of that name, after begin-status and before end-status.
  std::vector<std::string> Values(const std::string& name) {
    // A missing or repeated block fails the check but lets the test go on, so the early return
    // below keeps blocks[0] from being read when there is none.
    const std::vector<std::vector<std::string>> blocks = Blocks(name);
    EXPECT_EQ(blocks.size(), 1u) << name;
    if (blocks.size() != 1) return {};
    std::vector<std::string> values;
    // Index 0 is the begin line and the last index the end line; a block of four lines gives the
    // values at 1 and 2.
    for (size_t i = 1; i + 1 < blocks[0].size(); ++i) values.push_back(blocks[0][i]);
    return values;
  }
  std::string Stamp() const { return std::string("add-value=") + GetCurrentTimeStamp().c_str(); }

  // Built with the fixture, before SetUp, so the game also starts at this time.
  TCurrentTimeHook time{1700000000};
};

// The second argument goes before the dot: 5 and 2 give "2.5". The kind must match exactly, so a
// capital, a trailing space or the output word "congadance" itself adds nothing.
TEST_F(AnalyticsTest, TheLevelTextIsSecondDotFirstWithTheCeremonyAndCongaKinds) {
  const struct {
    const char* kind;
    const char* text;
  } cases[] = {{"", "2.5"},
               {"ceremony", "2.5.ceremony"},
               {"conga", "2.5.congadance"},
               {"Ceremony", "2.5"},
               {"congadance", "2.5"},
               {"ceremony ", "2.5"}};
  for (const auto& c : cases) {
    EXPECT_EQ(TAnalytics::LevelText(5, 2, c.kind), FW51::str(c.text)) << c.kind;
  }
  EXPECT_EQ(TAnalytics::LevelText(-1, 0, ""), FW51::str("0.-1"));
}

TEST_F(AnalyticsTest, AStartedLevelIsReportedWithTheTimeAndTheLevel) {
  Call("LogStartLevelEvent", {5.0, 2.0, std::string()});
  EXPECT_EQ(Values("Start_Level"), (std::vector<std::string>{Stamp(), "add-value=2.5"}));
  EXPECT_EQ(lines, std::vector<std::string>{"Log start level"});
  // Without this the second call would leave two Start_Level blocks and Values would fail.
  states->clear();
  Call("LogStartLevelEvent", {5.0, 2.0, std::string("conga")});
  EXPECT_EQ(Values("Start_Level"), (std::vector<std::string>{Stamp(), "add-value=2.5.congadance"}));
}

TEST_F(AnalyticsTest, ACompletedLevelAddsItsTwoFigures) {
  // Lua numbers arrive as doubles, yet 1520.0 is reported as "1520", without a fraction.
  Call("LogCompleteLevelEvent", {7.0, 3.0, std::string(), 1520.0, 1.0});
  EXPECT_EQ(Values("Complete_Level"), (std::vector<std::string>{Stamp(), "add-value=3.7",
                                                                "add-value=1520", "add-value=1"}));
  EXPECT_EQ(lines, std::vector<std::string>{"Log complete level"});
}

TEST_F(AnalyticsTest, FractionsAreCutTowardZeroAndMissingArgumentsReadAsNothing) {
  // 2.9 becomes 2 and -1.5 becomes -1, not -2, hence "-1.2.ceremony". The fifth argument is left
  // out and is reported as 0.
  Call("LogCompleteLevelEvent", {2.9, -1.5, std::string("ceremony"), 10.99});
  EXPECT_EQ(Values("Complete_Level"),
            (std::vector<std::string>{Stamp(), "add-value=-1.2.ceremony", "add-value=10",
                                      "add-value=0"}));
}

TEST_F(AnalyticsTest, TheRatingCarriesTheLastLocation) {
  // No location has been logged yet, so the first value of the block is empty.
  Call("LogAppRatingEvent", {std::string("yes")});
  EXPECT_EQ(Values("App_Rating"),
            (std::vector<std::string>{Stamp(), "add-value=", "add-value=yes"}));
  EXPECT_EQ(lines, std::vector<std::string>{"Log app rating"});
  states->clear();
  Call("LogCurrentLocation", {std::string("mainmenu")});
  Call("LogCurrentLocation", {std::string("map")});
  // Logging a location writes no state; it just replaces the remembered one, so "map" wins over
  // "mainmenu".
  EXPECT_TRUE(states->empty());
  Call("LogAppRatingEvent", {std::string("later")});
  EXPECT_EQ(Values("App_Rating"),
            (std::vector<std::string>{Stamp(), "add-value=map", "add-value=later"}));
  EXPECT_EQ(TAnalytics::GetInstance()->GetCurrentLocation(), FW51::str("map"));
}

TEST_F(AnalyticsTest, AfterTheObjectIsGoneTheGlobalsOnlyTrace) {
  // The Lua global outlives the object and must still be callable without an error. TearDown calls
  // Destroy again, so a second call has to be harmless.
  TAnalytics::Destroy();
  lines.clear();
  Call("LogStartLevelEvent", {1.0, 1.0, std::string()});
  EXPECT_TRUE(Blocks("Start_Level").empty());
  EXPECT_EQ(lines,
            std::vector<std::string>{"LogStartLevelEvent: called after its owner was destroyed"});
}

}  // namespace
