/*
 * Checks the analytics handler from end to end: the tests feed state lines to the game-state
 * store, which drives the handler, and then read back the JSON lines the client wrote to the user
 * folder. FindEvent is also tested directly, without the store. The fixture gives the tests a file
 * system and a platform object, and the helpers at the top turn the log into short strings that
 * can be compared whole. The last test lets a process die to see that its exception was logged.
 */
#include "platform/analytics_game_state_handler.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/file.h"
#include "core/file_test_fixture.h"
#include "core/platform.h"
#include "platform/analytics_client.h"
#include "platform/engine_platform.h"
#include "platform/platform_data.h"
#include "windows/game_state.h"

namespace {

using FW51::str;
using FW51::TGameState;

// The analytics file's lines, parsed.
std::vector<Json::Value> AnalyticsLines() {
  std::vector<Json::Value> out;
  std::string text;
  // A log that was never written counts as no lines, which the test for missing keys relies on.
  if (!kxtest::ReadFile(kxtest::UserDir() + "/analytics.jsonl", text)) return out;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    Json::Value value;
    std::istringstream in(line);
    in >> value;
    out.push_back(value);
  }
  return out;
}

// "name {parameter=value, ...}" of an event line.
std::string Event(const Json::Value& line) {
  std::string out = line["name"].asString() + " {";
  bool first = true;
  // jsoncpp gives member names in sorted order, so the expected strings list the parameters
  // alphabetically, whatever order they were sent in.
  for (const std::string& key : line["parameters"].getMemberNames()) {
    out += (first ? "" : ", ") + key + "=" + line["parameters"][key].asString();
    first = false;
  }
  return out + "}";
}

std::vector<std::string> Events() {
  std::vector<std::string> out;
  for (const Json::Value& line : AnalyticsLines()) {
    if (line["type"].asString() == "event") out.push_back(Event(line));
  }
  return out;
}

class AnalyticsHandlerTest : public FW51::testing::FileSystemTest {
 protected:
  // The game-state store lives only while the platform object does.
  void SetUp() override {
    FW51::testing::FileSystemTest::SetUp();
    platform =
        std::make_unique<FW51::TEnginePlatform>(new FW51::TPlatformData(nullptr, nullptr, nullptr));
  }
  void TearDown() override {
    // The store goes before the platform it depends on. Ending it can also make a handler write
    // its held session blocks, so the file system is taken down last.
    TGameState::DestroyInstance();
    platform.reset();
    FW51::testing::FileSystemTest::TearDown();
  }

  // Writes the events file into the assets and scans them.
  static void WriteEventsFile(const std::string& xml) {
    // A failed ASSERT here leaves only this helper; the calling test still goes on.
    ASSERT_TRUE(kxtest::WriteFile(Asset("analytics_events.xml"), xml));
    FW51::BuildFileMap();
  }

  // Order matters: a block is built from the lines between its begin and its end, and "add-state"
  // refers to a state set earlier.
  static void Send(const std::vector<std::pair<const char*, const char*>>& lines) {
    for (const auto& [name, value] : lines) TGameState::GetInstance()->SetState(name, value);
  }

  std::unique_ptr<FW51::TPlatform> platform;
};

TEST_F(AnalyticsHandlerTest, AStatusBlockOfAnEventIsAppendedWithItsParameters) {
  WriteEventsFile(R"(<analytics>
      <gameid>KEY-123</gameid>
      <event name="Level Won"><parameter name="level"/><parameter name=""/><parameter name="score"/></event>
      <event name=""><parameter name="dropped"/></event>
      <event name="Shop*"><parameter name="item"/></event>
    </analytics>)");
  std::unique_ptr<TAnalyticsGameStateHandler> handler =
      TAnalyticsGameStateHandler::CreateFromEventsFile();
  ASSERT_TRUE(handler);
  // The handler is handed over to the store, so the test must not delete it.
  TGameState::AddHandler(handler.release());
  // "Level Won" collects the values 4, 1200 and surplus. Its event has two names left, level and
  // score, as the empty one was skipped, so the third value finds no name and is dropped.
  Send({{"level", "4"},
        {"begin-status", "Level Won"},
        {"add-state", "level"},
        {"add-value", "1200"},
        {"add-value", "surplus"},
        {"end-status", ""},
        {"begin-status", "Shop: hat"},
        {"add-value", "hat"},
        {"end-status", ""},
        {"begin-status", "Unlisted"},
        {"add-value", "x"},
        {"end-status", ""}});
  const std::vector<Json::Value> lines = AnalyticsLines();
  // One session line from the constructor and two events; the block "Unlisted" matches no pattern
  // and adds nothing.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["type"].asString(), "session");
  EXPECT_EQ(lines[0]["session"].asString(), "KEY-123");
  EXPECT_EQ(Events(),
            (std::vector<std::string>{"Level Won {level=4, score=1200}", "Shop: hat {item=hat}"}));
  EXPECT_EQ(lines[1]["session"].asString(), "KEY-123");
  EXPECT_TRUE(lines[1]["time"].isInt64());
}

TEST_F(AnalyticsHandlerTest, SessionBlocksAreSentWhenTheStoreEnds) {
  TAnalyticsGameStateHandler* handler = new TAnalyticsGameStateHandler("k");
  handler->AddEvent("Help", {"page"});
  TGameState::AddHandler(handler);
  Send({{"begin-session", "Help"}, {"add-value", "3"}, {"end-session", "Help"}});
  // A session block is held back when it ends, unlike a status block. It is written only as the
  // store goes, through the handler's destructor.
  EXPECT_TRUE(Events().empty());
  TGameState::DestroyInstance();
  EXPECT_EQ(Events(), (std::vector<std::string>{"Help {page=3}"}));
}

TEST_F(AnalyticsHandlerTest, WithoutAKeyThereIsNoHandler) {
  EXPECT_FALSE(TAnalyticsGameStateHandler::CreateFromEventsFile());
  for (const char* xml : {"<analytics><event name='a'/></analytics>",
                          "<analytics><gameid></gameid></analytics>", "not xml"}) {
    WriteEventsFile(xml);
    EXPECT_FALSE(TAnalyticsGameStateHandler::CreateFromEventsFile()) << xml;
  }
  // Not even a session line may appear, which shows that no handler was constructed on the way to
  // the null result.
  EXPECT_TRUE(AnalyticsLines().empty());
}

TEST_F(AnalyticsHandlerTest, PatternsPickTheExactNameFirstThenTheFirstMatchingPrefix) {
  TAnalyticsGameStateHandler handler("k");
  handler.AddEvent("Level Won", {"exact"});
  handler.AddEvent("Level*", {"prefix"});
  handler.AddEvent("Lev*ignored", {"shorter"});  // "Lev*" sorts before "Level*"
  handler.AddEvent("Quiet", {});
  handler.AddEvent("Quiet", {"last"});
  // "Level Lost" fits both prefixes and takes the one sorted first, "Lev"; "Levitate" fits only
  // that one. "Le" is shorter than either prefix, and "Quieter" fails because "Quiet" has no star
  // and so matches only itself.
  const struct {
    const char* block;
    const char* first;  // first parameter name; null: no event
  } cases[] = {
      {"Level Won", "exact"}, {"Level Lost", "shorter"}, {"Levitate", "shorter"},
      {"Le", nullptr},        {"Quiet", "last"},         {"Quieter", nullptr},
  };
  for (const auto& c : cases) {
    const std::vector<str>* names = handler.FindEvent(c.block);
    ASSERT_EQ(names != nullptr, c.first != nullptr) << c.block;
    if (names) EXPECT_STREQ(names->at(0).c_str(), c.first) << c.block;
  }

  TAnalyticsGameStateHandler any("k");
  any.AddEvent("*", {"any"});
  any.AddEvent("!*", {"bang"});  // "!" sorts before "*"
  any.AddEvent("Shop", {"shop"});
  // For "Shopping" the pattern "!*" is tried first and fails on its first byte, then "*" matches.
  // "Shop" never gets that far, as the exact lookup comes before the patterns.
  const struct {
    const char* block;
    const char* first;
  } anyCases[] = {{"Shop", "shop"}, {"Shopping", "any"}, {"!x", "bang"}, {"", "any"}};
  for (const auto& c : anyCases) {
    const std::vector<str>* names = any.FindEvent(c.block);
    ASSERT_TRUE(names) << c.block;
    EXPECT_STREQ(names->at(0).c_str(), c.first) << c.block;
  }
}

// An empty list of names is not the same as no event: FindEvent returns a pointer to the empty
// list, so the event is still logged, with its value dropped.
TEST_F(AnalyticsHandlerTest, AnEventWithoutParameterNamesSendsNone) {
  TAnalyticsGameStateHandler* handler = new TAnalyticsGameStateHandler("k");
  handler->AddEvent("Tap", {});
  TGameState::AddHandler(handler);
  Send({{"begin-status", "Tap"}, {"add-value", "1"}, {"end-status", ""}});
  EXPECT_EQ(Events(), (std::vector<std::string>{"Tap {}"}));
}

void Throw() { throw std::runtime_error("boom"); }
// An exception that leaves a noexcept function calls std::terminate while it is still current, so
// the handler can read its text.
void ThrowPastNoexcept() noexcept { Throw(); }

TEST_F(AnalyticsHandlerTest, AnUncaughtExceptionIsLoggedBeforeTheProcessEnds) {
  // The statement runs in a child process, so the handler's installation and the crash stay out of
  // this one. The log file is what carries the result back.
  EXPECT_DEATH(
      {
        TAnalyticsGameStateHandler handler("k");
        ThrowPastNoexcept();
      },
      "");
  // Without this flag the test would pass on a log that holds no error line, since the loop would
  // check nothing.
  bool found = false;
  for (const Json::Value& line : AnalyticsLines()) {
    if (line["type"].asString() != "error") continue;
    found = true;
    EXPECT_EQ(line["name"].asString(), "Uncaught");
    EXPECT_EQ(line["message"].asString(), "Crash!");
    EXPECT_EQ(line["exception"].asString(), "boom");
  }
  EXPECT_TRUE(found);
}

}  // namespace
