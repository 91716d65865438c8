/*
 * Feeds name-value lines to the play-test handler, directly or through the game state, and reads
 * back the log and play-time files from the user folder. The platform time is hooked and moves
 * only when a test advances it, so play times and due times are exact, while the date and time
 * columns are matched by pattern. Destroying the handler or the game state is part of several
 * tests, because that is when the remaining output is written.
 */
#include "platform/first_peek_handler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "core/asset_manager.h"
#include "core/file_test_fixture.h"
#include "core/platform.h"
#include "core/string_table.h"
#include "platform/engine_platform.h"
#include "platform/platform_data.h"
#include "script/clock.h"
#include "windows/game_state.h"

namespace FW51 {
namespace {

constexpr const char kStamp[] = R"(\d\d\.\d\d\.\d{4},\d\d:\d\d:\d\d,)";
constexpr uint32_t kMinute = 60000;

// A missing file reads as empty text, so an empty result also covers a log that was never created.
std::string Contents(const std::string& path) {
  std::string text;
  return kxtest::ReadFile(path, text) ? text : "";
}

// The file is the four raw bytes of the number in the machine's own order: 4500 is 0x1194, stored
// as 94 11 00 00 on a little-endian machine.
std::string PlayTimeFile(int32_t ms) {
  return std::string(reinterpret_cast<const char*>(&ms), sizeof ms);
}

// The log's lines as "name,values" with the date, time and play-time columns taken out.
std::vector<std::string> LogLines(const std::string& path) {
  std::vector<std::string> out;
  const std::string text = Contents(path);
  // Group 1 is the name and group 2 the values; the play time between them is matched but not
  // kept. Its comma is optional because a block without values ends right after it.
  const std::regex line(std::string("([^,\\r]*),") + kStamp + R"(\d+,?([^\r]*)\r\n)");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator();
       ++it) {
    out.push_back((*it)[1].str() + "|" + (*it)[2].str());
  }
  return out;
}

class FirstPeekHandlerTest : public testing::FileSystemTest {
 protected:
  void SetUp() override {
    testing::FileSystemTest::SetUp();
    TGameState::DestroyInstance();
    TPlatform::ClearSettings();
  }
  void TearDown() override {
    // Handlers write to the user folder from their destructors, so the game state has to go before
    // the base fixture is torn down.
    TGameState::DestroyInstance();
    TPlatform::ClearSettings();
    testing::FileSystemTest::TearDown();
  }

  // Offers the name-value pairs in order.
  static void Offer(TGameStateHandler& handler,
                    const std::vector<std::pair<const char*, const char*>>& lines) {
    // The handler only listens: it is expected to answer false to each line and so never claims
    // one for itself.
    for (const auto& [name, value] : lines) EXPECT_FALSE(handler.OnState(name, value));
  }

  std::string Log() const { return User("metrics.txt"); }

  TClock::TPlatformTimeHook time{1000};
};

TEST_F(FirstPeekHandlerTest, AStatusBlockBecomesALogLineAtItsEnd) {
  TEnginePlatform platform(new TPlatformData(nullptr, nullptr, nullptr));
  TGameState::AddHandler(new TFirstPeekHandler);
  TGameState* state = TGameState::GetInstance();
  state->SetState("commondatadir", kxtest::CommonDir().c_str());
  state->SetState("userdatadir", kxtest::UserDir().c_str());
  // 3500 ms appear in the log as 3, since the play time is cut to whole seconds. The time file
  // keeps the milliseconds: 3500 plus the later 1000 gives 4500.
  time.Advance(3500);
  state->SetState("begin-status", "Games Played");
  state->SetState("add-value", "Story");
  EXPECT_EQ(Contents(Log()), "");
  state->SetState("end-status", "Games Played");
  EXPECT_TRUE(std::regex_match(
      Contents(Log()), std::regex(std::string("Games Played,") + kStamp + "3,\"Story\"\r\n")))
      << Contents(Log());

  time.Advance(1000);
  TGameState::DestroyInstance();
  EXPECT_EQ(Contents(User("time.dat")), PlayTimeFile(4500));
}

TEST_F(FirstPeekHandlerTest, BlockValuesAreReadWhenTheBlockIsWritten) {
  TFirstPeekHandler handler;
  Offer(handler, {{"userdatadir", kxtest::UserDir().c_str()},
                  {"score", "10"},
                  {"round", "on"},
                  {"begin-status", "Level Won"},
                  {"add-state", "score"},
                  {"add-timer", "round"},
                  {"add-state", "never set"},
                  {"add-value", "a,b"},
                  {"begin-status", "nested"},
                  {"score", "99"},
                  {"round", "0"}});
  // The stopwatch is read at the end line, so 2500 ms give 2. The score stays 10 because the 99
  // came inside the block, the nested begin line changes nothing, and a state that was never set
  // gives empty text.
  time.Advance(2500);
  Offer(handler, {{"end-status", "Level Won"}});
  EXPECT_EQ(LogLines(Log()), (std::vector<std::string>{"Level Won|10,2,\"\",\"a,b\""}));
  // Values inside the block moved no stopwatch and were not kept.
  EXPECT_STREQ(handler.GetLog().values["score"].c_str(), "10");
  EXPECT_EQ(handler.GetLog().GetStopwatchMs("round"), 2500);
  EXPECT_EQ(handler.GetParserState(), TMetricsGameStateHandler::kIdle);
}

TEST_F(FirstPeekHandlerTest, SessionBlocksCollectAndAreWrittenAtTheEnd) {
  TEnginePlatform platform(new TPlatformData(nullptr, nullptr, nullptr));
  TGameState::AddHandler(new TFirstPeekHandler);
  TGameState* state = TGameState::GetInstance();
  state->SetState("userdatadir", kxtest::UserDir().c_str());
  for (const char* value : {"first", "second"}) {
    state->SetState("begin-session", "Help");
    state->SetState("add-value", value);
    state->SetState("end-session", "Help");
  }
  state->SetState("begin-session", "Audio");
  state->SetState("add-value", "1");
  state->SetState("end-session", "Audio");
  EXPECT_EQ(Contents(Log()), "");
  TGameState::DestroyInstance();
  // The two Help sessions share one line with their values in order of arrival. Audio comes first
  // although it was begun last.
  EXPECT_EQ(LogLines(Log()), (std::vector<std::string>{"Audio|1", "Help|\"first\",\"second\""}));
}

TEST_F(FirstPeekHandlerTest, ElapsedBlocksComeDueWithThePlayTime) {
  // The play time starts at 10 minutes. The block for minute 30 is therefore 20 minutes away,
  // while the one for minute 5 is already past and is never written.
  ASSERT_TRUE(kxtest::WriteFile(User("time.dat"), PlayTimeFile(10 * kMinute)));
  TFirstPeekHandler handler;
  Offer(handler, {{"userdatadir", kxtest::UserDir().c_str()},
                  {"begin-elapsed:30", "Half Hour"},
                  {"add-value", "due"},
                  {"end-elapsed", ""},
                  {"begin-elapsed 5", "Past"},
                  {"add-value", "skipped"},
                  {"end-elapsed", ""},
                  {"begin-elapsed:x", "Bad"},
                  {"add-value", "ignored"},
                  {"end-elapsed", ""},
                  {"after", "1"}});
  EXPECT_EQ(LogLines(Log()),
            (std::vector<std::string>{
                "TGlimpseHandlerError|\"Incorrect time value in: begin-elapsed:x\""}));
  EXPECT_STREQ(handler.GetLog().values["after"].c_str(), "1");

  // One millisecond short of minute 30 nothing is due, and the next one makes it so. The queries
  // are called for their side effect, as they also check for due blocks.
  time.Advance(20 * kMinute - 1);
  EXPECT_EQ(handler.QueryMuteGame(), 0);
  EXPECT_EQ(LogLines(Log()).size(), 1u);
  time.Advance(1);
  EXPECT_EQ(handler.QueryRestartMode(), 0);
  EXPECT_EQ(LogLines(Log()).back(), "Half Hour|\"due\"");
  Offer(handler, {{"x", "1"}});
  EXPECT_EQ(LogLines(Log()).size(), 2u);  // written once
}

TEST_F(FirstPeekHandlerTest, ElapsedBlocksWaitForTheFolder) {
  TFirstPeekHandler handler;
  Offer(handler, {{"begin-elapsed-1", "One Minute"}, {"add-value", "v"}, {"end-elapsed", ""}});
  time.Advance(2 * kMinute);
  Offer(handler, {{"x", "1"}});
  EXPECT_FALSE(handler.IsReady());
  // The block came due at minute 1 with nowhere to go. It is kept until the folder is known and
  // then written by the lines offered here.
  Offer(handler, {{"userdatadir", kxtest::UserDir().c_str()}, {"y", "1"}});
  EXPECT_EQ(LogLines(Log()), (std::vector<std::string>{"One Minute|\"v\""}));
}

// An elapsed block that comes due while its lines are still arriving is written whole, after
// its end line.
TEST_F(FirstPeekHandlerTest, AnElapsedBlockIsNotWrittenWhileOpen) {
  TFirstPeekHandler handler;
  Offer(handler, {{"userdatadir", kxtest::UserDir().c_str()},
                  {"begin-elapsed-1", "Soon"},
                  {"add-value", "a"}});
  time.Advance(kMinute);
  Offer(handler, {{"add-value", "b"}});
  EXPECT_EQ(LogLines(Log()).size(), 0u);
  Offer(handler, {{"end-elapsed", ""}, {"x", "1"}});
  EXPECT_EQ(LogLines(Log()), (std::vector<std::string>{"Soon|\"a\",\"b\""}));
}

TEST_F(FirstPeekHandlerTest, QueriesPassThroughAndReadStopwatches) {
  TEnginePlatform platform(new TPlatformData(nullptr, nullptr, nullptr));
  TGameState::AddHandler(new TFirstPeekHandler);
  TGameState* state = TGameState::GetInstance();
  state->SetState("level", "3");
  time.Advance(1234);
  EXPECT_STREQ(state->GetState("level").c_str(), "3");
  // The milliseconds are right-aligned in 12 characters: eight spaces and four digits.
  EXPECT_STREQ(state->GetState("elapsed-time level").c_str(), "        1234");
}

TEST_F(FirstPeekHandlerTest, ARefusedFolderWritesNothing) {
  TFirstPeekHandler handler;
  // Neither value yields an output path. The refusal is not final, as the acceptable pair below
  // makes the handler ready.
  Offer(handler, {{"userdatadir", "/tmp"}, {"outputfile", "../x.txt"}});
  EXPECT_FALSE(handler.IsReady());
  EXPECT_STREQ(handler.GetLog().GetOutputPath().c_str(), "");
  Offer(handler, {{"outputfile", "play.csv"}, {"userdatadir", kxtest::UserDir().c_str()}});
  Offer(handler, {{"begin-status", "S"}, {"end-status", ""}});
  EXPECT_EQ(LogLines(User("play.csv")), (std::vector<std::string>{"S|"}));
}

// The platform adds the play-test logger when "firstpeek" is on or posting is allowed.
TEST_F(FirstPeekHandlerTest, ThePlatformAddsTheLoggerWhenAsked) {
  const struct {
    const char* setting;
    const char* postSettings;  // "user:postsettings.xml", null for none
    bool logged;
  } cases[] = {
      {"firstpeek", nullptr, true},
      {"postmetrics", nullptr, true},
      {"postmetrics", "<disablepostmetrics until=\"-1\"/>", false},
      {"nothing", nullptr, false},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(Log());
    std::filesystem::remove(User("postsettings.xml"));
    if (c.postSettings) ASSERT_TRUE(kxtest::WriteFile(User("postsettings.xml"), c.postSettings));
    // Has to be written before the platform is made, because the constructor decides whether to
    // add the logger.
    TPlatform::SetSetting(c.setting, "1");
    TPlatform::SetSetting("site", "127.0.0.1:1");
    auto platform = std::make_unique<TEnginePlatform>(
        new TPlatformData(nullptr, new TAssetManager, new TStringTable));
    TPlatform::SetSetting("postmetrics", "0");  // nothing is fetched at the end
    TGameState* state = TGameState::GetInstance();
    state->SetState("userdatadir", kxtest::UserDir().c_str());
    state->SetState("begin-status", "Started");
    state->SetState("end-status", "Started");
    EXPECT_EQ(LogLines(Log()).size(), c.logged ? 1u : 0u) << c.setting;
    // The game state outlives the platform, so a logger left in it would also write in the next
    // case and spoil its count.
    TGameState::DestroyInstance();
    platform.reset();
    SetFirstPeek(false);
  }
}

}  // namespace
}  // namespace FW51
