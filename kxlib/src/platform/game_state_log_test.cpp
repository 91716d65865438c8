/*
 * Checks the play-test log against real files in a test user folder, with a clock the tests move
 * by hand. The log lines carry the local date, so they are matched by pattern, while the play
 * seconds are exact. Several tests end the log in an inner scope, because its destructor writes
 * the spec lines and the files can be judged only after that.
 */
#include "platform/game_state_log.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "core/file_test_fixture.h"
#include "core/platform.h"
#include "core/system.h"
#include "script/clock.h"

namespace FW51 {
namespace {

// Stops before the play seconds, so each test appends the number it expects.
constexpr const char kStamp[] = R"(\d\d\.\d\d\.\d{4},\d\d:\d\d:\d\d,)";

// The marker tells a file that cannot be read from one that is empty.
std::string Contents(const std::string& path) {
  std::string text;
  return kxtest::ReadFile(path, text) ? text : "<missing>";
}

// The raw bytes of the integer in the machine's own order, the same form SavePlayTime writes.
std::string PlayTimeFile(int32_t ms) {
  return std::string(reinterpret_cast<const char*>(&ms), sizeof ms);
}

// Settings outlive a single log, so they are cleared before and after each test; a "specs" value
// left behind would make the next log write spec lines when it ends.
class GameStateLogTest : public testing::FileSystemTest {
 protected:
  void SetUp() override {
    testing::FileSystemTest::SetUp();
    TPlatform::ClearSettings();
  }
  void TearDown() override {
    TPlatform::ClearSettings();
    testing::FileSystemTest::TearDown();
  }

  // The clock starts at 1000 ms and the tests step it with Advance, which makes the expected times
  // exact.
  TClock::TPlatformTimeHook time{1000};
  std::vector<std::string> lines;
};

TEST_F(GameStateLogTest, StopwatchesFollowTheirValues) {
  TGameStateLog log;
  // The rows build on each other. After "restarted" has run for 30 ms, "x" finds the watch running
  // and 20 ms more make 50. The last row sets the watch from "-", which reads as 0.
  const struct {
    const char* name;
    const char* value;
    uint32_t advance;
    int expected;
  } steps[] = {
      {"level", "1", 500, 500},
      {"level", "2", 100, 600},
      {"level", "0", 1000, 600},
      {"level", "0", 10, 600},
      {"level", "restart", 50, 50},
      {"level", "restarted", 30, 30},
      {"level", "x", 20, 50},
      {"elapsed-time:level", "2500", 5, 2500},
      {"elapsed-time-level", "-", 5, 0},
  };
  // The clock moves after the value is applied, so the expected time includes the row's own
  // advance whenever the watch runs.
  for (const auto& s : steps) {
    log.OnValue(s.name, s.value);
    time.Advance(s.advance);
    EXPECT_EQ(log.GetStopwatchMs("level"), s.expected) << s.name << "=" << s.value;
  }
  log.OnValue("boss", "on");
  time.Advance(42);
  EXPECT_STREQ(log.QueryElapsed("elapsed-time boss", "v").c_str(), "          42");
  // A name that no value has touched reads as 0, still padded to 12 characters.
  EXPECT_STREQ(log.QueryElapsed("elapsed-time:none", "v").c_str(), "           0");
  EXPECT_STREQ(log.QueryElapsed("boss", "v").c_str(), "v");
}

TEST_F(GameStateLogTest, LinesQuoteValuesThatAreNotPlainNumbers) {
  TGameStateLog log;
  ASSERT_TRUE(log.SetFolder(kxtest::UserDir().c_str()));
  // The values cover a number, a comma, plain text, inner quotes, an empty text, a leading digit
  // and a sign. The 0 before them in the pattern is the play time, as the clock has not moved.
  log.WriteLine("Row", {"12", "1,2", "abc", "say \"hi\"", "", "3x", "-1"});
  const std::string text = Contents(User("metrics.txt"));
  EXPECT_TRUE(std::regex_match(text, std::regex(std::string("Row,") + kStamp +
                                                R"(0,12,"1,2","abc","say ""hi""","",3x,"-1"\r\n)")))
      << text;
}

TEST_F(GameStateLogTest, PlayTimeCountsEarlierRunsAndIsStoredInFourBytes) {
  ASSERT_TRUE(kxtest::WriteFile(User("play/time.dat"), PlayTimeFile(120000)));
  TGameStateLog log;
  ASSERT_TRUE(log.SetFolder((kxtest::UserDir() + "/play").c_str()));
  log.LoadPlayTime();
  // 120000 stored and 5999 new milliseconds make 125999, which the line shows as 125: seconds are
  // cut, not rounded.
  time.Advance(5999);
  EXPECT_EQ(log.GetPlayTimeMs(), 125999u);
  log.WriteLine("Tick", {});
  EXPECT_TRUE(std::regex_match(Contents(User("play/metrics.txt")),
                               std::regex(std::string("Tick,") + kStamp + "125\r\n")));
  log.SavePlayTime();
  EXPECT_EQ(Contents(User("play/time.dat")), PlayTimeFile(125999));
}

TEST_F(GameStateLogTest, TheFolderMustLieInsideTheUserFolder) {
  const std::string user = kxtest::UserDir();
  // "/a/../b" is refused although it would end up inside the user folder, since any ".." part is
  // enough.
  const struct {
    std::string folder;
    const char* outputPath;  // null: refused
  } cases[] = {
      {user, "user:metrics.txt"},
      {user + "/", "user:metrics.txt"},
      {user + "/a/b", "user:a/b/metrics.txt"},
      {user + "/a/../b", nullptr},
      {user + "/..", nullptr},
      {kxtest::CacheDir(), nullptr},
      {"/tmp", nullptr},
      {"user", nullptr},
      {"", nullptr},
  };
  TSystem::TDebugOutHook hook([&](std::string_view line) { lines.emplace_back(line); });
  for (const auto& c : cases) {
    // A fresh log for each case, so that a refused folder must leave the output path empty.
    TGameStateLog log;
    lines.clear();
    const bool accepted = log.SetFolder(c.folder.c_str());
    EXPECT_EQ(accepted, c.outputPath != nullptr) << c.folder;
    EXPECT_STREQ(log.GetOutputPath().c_str(), c.outputPath ? c.outputPath : "") << c.folder;
    EXPECT_EQ(lines.size(), accepted ? 0u : 1u) << c.folder;
    if (accepted) {
      // The setting holds the folder as it was passed in, a trailing slash included.
      EXPECT_STREQ(TPlatform::GetSetting("collectspecs", "").c_str(), c.folder.c_str());
    }
  }
}

TEST_F(GameStateLogTest, TheOutputFileMustBeAPlainName) {
  // After a refusal the default name stays in use. "..x.txt" is refused too, because ".." may not
  // stand anywhere in the name.
  const struct {
    const char* name;
    const char* outputPath;
  } cases[] = {
      {"x.txt", "user:x.txt"},    {"/y.txt", "user:y.txt"},        {"a/b.txt", "user:metrics.txt"},
      {"..", "user:metrics.txt"}, {"a\\b", "user:metrics.txt"},    {"", "user:metrics.txt"},
      {"/", "user:metrics.txt"},  {"..x.txt", "user:metrics.txt"},
  };
  TSystem::TDebugOutHook hook([&](std::string_view line) { lines.emplace_back(line); });
  for (const auto& c : cases) {
    TGameStateLog log;
    ASSERT_TRUE(log.SetFolder(kxtest::UserDir().c_str()));
    log.SetOutputFile(c.name);
    EXPECT_STREQ(log.GetOutputPath().c_str(), c.outputPath) << c.name;
  }
  // Six of the eight names are refused, with one trace line each.
  EXPECT_EQ(lines.size(), 6u);

  TGameStateLog log;
  log.SetOutputFile("before.txt");  // the name waits for the folder
  EXPECT_STREQ(log.GetOutputPath().c_str(), "");
  log.WriteLine("Lost", {"1"});
  ASSERT_TRUE(log.SetFolder((kxtest::UserDir() + "/f").c_str()));
  log.WriteLine("Kept", {"1"});
  EXPECT_NE(Contents(User("f/before.txt")).find("Kept,"), std::string::npos);
  EXPECT_EQ(Contents(User("f/before.txt")).find("Lost"), std::string::npos);
}

TEST_F(GameStateLogTest, WithoutAFolderNothingIsWritten) {
  {
    // With specs present, the destructor gets as far as WriteLine, so this also shows that the
    // missing folder stops the spec lines.
    TPlatform::SetSetting("specs", "<specs><cpu>x86</cpu></specs>");
    TGameStateLog log;
    log.OnValue("a", "1");
    log.WriteLine("Nothing", {"1"});
    log.SavePlayTime();
  }
  std::error_code ec;
  EXPECT_TRUE(std::filesystem::is_empty(kxtest::UserDir(), ec));
}

TEST_F(GameStateLogTest, TheEndWritesTheSpecLines) {
  // The comma forces quotes on the first text, 8 stays bare, and the element without text must
  // still fill its column with "".
  TPlatform::SetSetting("specs", "<specs><cpu>x86, 8 cores</cpu><ram>8</ram><gpu/></specs>");
  {
    TGameStateLog log;
    ASSERT_TRUE(log.SetFolder(kxtest::UserDir().c_str()));
  }
  EXPECT_STREQ(TPlatform::GetSetting("getspecs", "").c_str(), kxtest::UserDir().c_str());
  EXPECT_TRUE(std::regex_match(
      Contents(User("metrics.txt")),
      std::regex(std::string("ComputerSpecFields,") + kStamp + R"(0,"cpu","ram","gpu"\r\n)" +
                 "ComputerSpecs," + kStamp + R"(0,"x86, 8 cores",8,""\r\n)")))
      << Contents(User("metrics.txt"));
}

}  // namespace
}  // namespace FW51
