/*
 * Exercises the process-wide settings through the static functions of TPlatform. The store and the
 * observer outlive a single test, so the fixture clears the store on both sides and removes the
 * observer afterwards. The cases cover reading back, boolean parsing, the order of store and
 * notice, and one reader thread running against a writer.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "core/platform.h"

namespace FW51 {
namespace {

std::string Text(const str& s) { return s.c_str(); }

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { TPlatform::ClearSettings(); }
  void TearDown() override {
    // An observer left in place would be called by the writes of later tests.
    TPlatform::SetSettingObserver(nullptr);
    TPlatform::ClearSettings();
  }
};

TEST_F(SettingsTest, AbsentGivesDefaultPresentEmptyStaysEmpty) {
  EXPECT_EQ(Text(TPlatform::GetSetting("missing", "fallback")), "fallback");
  TPlatform::SetSetting("blank", "");
  EXPECT_EQ(Text(TPlatform::GetSetting("blank", "fallback")), "");
  // A str without data reads as empty text, so the name becomes present and the default is not
  // used.
  TPlatform::SetSetting("nulltext", str());
  EXPECT_EQ(Text(TPlatform::GetSetting("nulltext", "fallback")), "");
}

TEST_F(SettingsTest, SecondWriteWinsAndNamesAreCaseSensitive) {
  TPlatform::SetSetting("fps", "30");
  TPlatform::SetSetting("fps", "60");
  TPlatform::SetSetting("FPS", "10");
  EXPECT_EQ(Text(TPlatform::GetSetting("fps", "")), "60");
  EXPECT_EQ(Text(TPlatform::GetSetting("FPS", "")), "10");
  EXPECT_EQ(Text(TPlatform::GetSetting("Fps", "none")), "none");
}

TEST_F(SettingsTest, KeepsUtf8Text) {
  TPlatform::SetSetting("windowtitle", "Nelo's Table — café");
  str title = TPlatform::GetSetting("windowtitle", "");
  EXPECT_EQ(Text(title), "Nelo's Table — café");
  // Length counts characters, not bytes: the dash takes three bytes and the accented letter two,
  // so these 19 characters fill 22 bytes.
  EXPECT_EQ(title.Length(), 19);
}

TEST_F(SettingsTest, ReadValueIsIndependentOfTheStoredOne) {
  TPlatform::SetSetting("gamename", "nelo");
  str name = TPlatform::GetSetting("gamename", "");
  // Edits go to a buffer of the reader's own. The second half checks the other direction, where
  // the caller changes its value after storing it.
  name.Append("x");
  EXPECT_EQ(Text(TPlatform::GetSetting("gamename", "")), "nelo");

  str value("abc");
  TPlatform::SetSetting("k", value);
  value.Append("d");
  EXPECT_EQ(Text(TPlatform::GetSetting("k", "")), "abc");
}

TEST_F(SettingsTest, BoolReadsTheLeadingInteger) {
  const struct {
    const char* text;
    bool on;
  } cases[] = {
      {"1", true},     {"2", true},
      {"-1", true},    {"+4", true},
      {"12abc", true}, {" \t7", true},
      {"007", true},   {"99999999999999999999999", true},  // beyond int: still non-zero
      {"0", false},    {"-0", false},
      {"000", false},  {"", false},
      {"true", false}, {"yes", false},
      {"on", false},   {"0x10", false},
      {"- 1", false},  {"x1", false},
  };
  // Parsing stops at the first character that is not a digit: "0x10" ends after its single 0 and
  // is off, "12abc" is on at the 1, and "- 1" has a blank where a digit is needed.
  for (const auto& c : cases) {
    TPlatform::SetSetting("flag", c.text);
    EXPECT_EQ(TPlatform::GetSettingBool("flag"), c.on) << "text: '" << c.text << "'";
  }
  EXPECT_FALSE(TPlatform::GetSettingBool("absent"));
}

TEST_F(SettingsTest, ClearEmptiesAndLaterWritesStartAgain) {
  TPlatform::SetSetting("a", "1");
  TPlatform::ClearSettings();
  EXPECT_EQ(Text(TPlatform::GetSetting("a", "gone")), "gone");
  EXPECT_FALSE(TPlatform::GetSettingBool("a"));
  TPlatform::SetSetting("a", "2");
  EXPECT_EQ(Text(TPlatform::GetSetting("a", "")), "2");
}

struct Notice {
  std::string name, value, stored;
};
std::vector<Notice> gNotices;

void Record(const str& name, const str& value) {
  // Reads the setting back from inside the notice, which works because SetSetting has let go of
  // its lock before it calls the observer.
  gNotices.push_back({Text(name), Text(value), Text(TPlatform::GetSetting(name, "<absent>"))});
}

// Like the cheat-mode reaction: a write of one name makes the observer write another.
void Derive(const str& name, const str& value) {
  // Recorded before the nested write, so gNotices lists the outer write first.
  Record(name, value);
  // The nested write calls Derive again with "cheatmode", which fails this test and ends the
  // recursion.
  if (Text(name) == "cheatcode") TPlatform::SetSetting("cheatmode", "0");
}

TEST_F(SettingsTest, EveryWriteNotifiesAfterStoring) {
  gNotices.clear();
  EXPECT_EQ(TPlatform::SetSettingObserver(&Record), nullptr);
  TPlatform::SetSetting("windowtitle", "One");
  TPlatform::SetSetting("windowtitle", "One");
  // Writing an unchanged value is announced too, hence two notices for two equal writes.
  ASSERT_EQ(gNotices.size(), 2u);
  EXPECT_EQ(gNotices[0].name, "windowtitle");
  EXPECT_EQ(gNotices[0].value, "One");
  EXPECT_EQ(gNotices[0].stored, "One");  // the map is written before the notice

  EXPECT_EQ(TPlatform::SetSettingObserver(nullptr), &Record);
  TPlatform::SetSetting("windowtitle", "Two");
  EXPECT_EQ(gNotices.size(), 2u);
}

TEST_F(SettingsTest, ObserverMayWriteSettings) {
  gNotices.clear();
  TPlatform::SetSettingObserver(&Derive);
  TPlatform::SetSetting("cheatcode", "abc");
  ASSERT_EQ(gNotices.size(), 2u);
  EXPECT_EQ(gNotices[0].name, "cheatcode");
  EXPECT_EQ(gNotices[1].name, "cheatmode");
  EXPECT_EQ(Text(TPlatform::GetSetting("cheatmode", "")), "0");
}

// The sound thread reads settings (for instance "warnondeadsound") while the main thread keeps
// writing others. Values longer than the small-string buffer make every write reallocate, so a
// missing lock shows up under AddressSanitizer as a read of freed memory.
TEST_F(SettingsTest, ReadsFromAnotherThreadWhileWriting) {
  TPlatform::SetSetting("warnondeadsound", "1");
  std::atomic<bool> stop{false};
  std::atomic<int> reads{0};
  std::atomic<int> bad{0};
  std::thread reader([&] {
    // The second condition makes the reader finish at least one round even if the writer is done
    // before it starts.
    while (!stop.load() || reads.load() == 0) {
      if (!TPlatform::GetSettingBool("warnondeadsound")) ++bad;
      std::string text = Text(TPlatform::GetSetting("windowtitle", "x"));
      // A stored title is one letter repeated, as is the default "x", so an empty or mixed text
      // means a torn read.
      if (text.empty() || text.find_first_not_of(text[0]) != std::string::npos) ++bad;
      ++reads;
    }
  });
  for (int i = 0; i < 20000; ++i) {
    // Lengths run from 40 to 89: i = 27 gives 67 times 'b'.
    const std::string text(40 + i % 50, static_cast<char>('a' + i % 26));
    TPlatform::SetSetting("windowtitle", text.c_str());
    // Cycles through 64 names, so the map also gains entries while the reader searches it.
    TPlatform::SetSetting(("current_sprite_count" + std::to_string(i % 64)).c_str(), "7");
  }
  stop = true;
  // The thread uses stop, reads and bad by reference, so it has to end before they go out of
  // scope.
  reader.join();
  EXPECT_EQ(bad.load(), 0);
  EXPECT_GT(reads.load(), 0);
}

}  // namespace
}  // namespace FW51
