/*
 * Checks that a start of the game turns old base64 text values into binary ones a single time, and
 * that a failed save leaves the old store whole. The tests write a store to disk, start the
 * modules over it and mostly open the file again through a TPrefs of their own, so they compare
 * what was saved and not what the session holds in memory. The profiles module has to exist before
 * the session, which reaches the store through it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/encrypt.h"
#include "core/prefs.h"
#include "game/session/game_session.h"
#include "game/session/profiles_module.h"
#include "game/testing/session_test_support.h"
#include "script/script_test_support.h"
#include "testing/test_support.h"

namespace {

using FW51::str;
using FW51::TPrefs;
using FW51::testing::TTraceLines;
using session_test::SessionTest;

// Each name stands for two keys, levelstats_ and decorupgrades_, which makes six converted values
// per user.
constexpr const char* kRestaurants[] = {"diner", "toshiros", "karmas"};

// Bytes 0, 1, 2, ... of the length.
std::vector<uint8_t> Pattern(int length, int start = 0) {
  std::vector<uint8_t> bytes(static_cast<size_t>(length));
  // Byte i is start + 7 * i + 1, cut to eight bits: 1, 8, 15 from start 0 and 4, 11, 18 from start
  // 3. Neighbours differ, so a shifted copy shows.
  for (int i = 0; i < length; ++i) bytes[static_cast<size_t>(i)] = uint8_t(start + i * 7 + 1);
  return bytes;
}

std::string Base64(const std::vector<uint8_t>& bytes) {
  const int n = static_cast<int>(bytes.size());
  std::string text(static_cast<size_t>(FW51::Base64EncodedSize(n)), '\0');
  // The buffer is made as large as Base64EncodedSize asks, then cut to the length that was really
  // written.
  text.resize(static_cast<size_t>(FW51::Base64Encode(text.data(), bytes.data(), n)));
  return text;
}

// The binary value as the store holds it; empty when absent.
std::vector<uint8_t> Binary(FW51::TPrefsBase& prefs, const std::string& key, int user) {
  // A null buffer of size 0 only asks for the length. An absent value answers -1, which ends as
  // the empty vector.
  const int length = prefs.GetBinary(key.c_str(), nullptr, 0, user);
  if (length <= 0) return {};
  std::vector<uint8_t> bytes(static_cast<size_t>(length));
  prefs.GetBinary(key.c_str(), bytes.data(), length, user);
  return bytes;
}

class SaveDataConversionTest : public SessionTest {
 protected:
  void TearDown() override {
    // The session goes before the profiles module whose store it uses.
    TGameSession::Destroy();
    TProfilesModule::Destroy();
    SessionTest::TearDown();
  }

  // Writes "user:prefs.dat" with the users and their old text values.
  static void WriteOldStore(int users,
                            const std::vector<std::pair<std::string, std::string>>& values,
                            int valuesUser = 0) {
    TPrefs prefs(true);
    for (int user = 0; user < users; ++user) {
      // A value in a user's section is what makes the user count. The conversion loops up to
      // GetUserCount, so users without old values need this name to be visited.
      prefs.SetString("name", ("player" + std::to_string(user)).c_str(), user, false);
    }
    for (const auto& [key, text] : values) {
      prefs.SetString(key.c_str(), text.c_str(), valuesUser, false);
    }
    // The sets above pass false and stay in memory; this single save writes them all.
    ASSERT_TRUE(prefs.Save());
  }
  // A start of the game: the profiles module loads the file, then the session is made.
  static void Start() {
    // Both modules are dropped first, so that the store is read back from the file.
    TGameSession::Destroy();
    TProfilesModule::Destroy();
    TProfilesModule::Create();
    TGameSession::Create();
  }
  static std::string FileBytes() {
    std::string bytes;
    // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void.
    EXPECT_TRUE(kxtest::ReadFile(kxtest::UserDir() + "/prefs.dat", bytes));
    return bytes;
  }
};

TEST_F(SaveDataConversionTest, TwoUsersGetSixBinaryValuesEachAndTheFlagOnce) {
  // Exactly the sizes that the conversion expects, so nothing is cut or filled up. The statistics
  // of a level take 36 bytes, which is why level 1 is compared from offset 36 further down.
  const std::vector<uint8_t> stats = Pattern(360);
  const std::vector<uint8_t> decor = Pattern(40, 3);
  WriteOldStore(2, {{"levelstats_toshiros", Base64(stats)},
                    {"decorupgrades_karmas", Base64(decor)},
                    {"levelstats_other", "c3RheXM="}});
  Start();

  TPrefs saved(false);
  EXPECT_EQ(saved.GetInt("BistrovaDataJX_To_v1_2", 0, -1), 1);
  // The old values belong to user 0 alone. User 1 still gets all six, filled with zeros.
  for (int user = 0; user < 2; ++user) {
    for (const char* restaurant : kRestaurants) {
      const std::string stats = std::string("levelstats_") + restaurant;
      const std::string decor = std::string("decorupgrades_") + restaurant;
      EXPECT_EQ(saved.GetBinary(stats.c_str(), nullptr, 0, user), 360) << user << stats;
      EXPECT_EQ(saved.GetBinary(decor.c_str(), nullptr, 0, user), 40) << user << decor;
    }
  }
  EXPECT_EQ(Binary(saved, "levelstats_toshiros", 0), stats);
  EXPECT_EQ(Binary(saved, "decorupgrades_karmas", 0), decor);
  EXPECT_EQ(Binary(saved, "levelstats_diner", 0), std::vector<uint8_t>(360, 0));
  EXPECT_EQ(Binary(saved, "levelstats_toshiros", 1), std::vector<uint8_t>(360, 0));
  // Other restaurants and the shared section keep what they hold.
  EXPECT_EQ(saved.GetString("levelstats_other", "", 0), str("c3RheXM="));
  EXPECT_EQ(saved.GetBinary("levelstats_diner", nullptr, 0, -1), -1);
  // The converted statistics read through the session.
  EXPECT_EQ(TGameSession::GetInstance()->GetUserLevelStats(0, "toshiros", 1),
            TLevelStats::FromBytes(stats.data() + 36));

  // A second start changes nothing, and writes nothing.
  const std::string before = FileBytes();
  // The flag reads 1 now, so the conversion returns before it touches a value.
  Start();
  EXPECT_EQ(FileBytes(), before);
}

TEST_F(SaveDataConversionTest, AValueOfAnotherLengthTracesUserAndKey) {
  // One byte too many discards the whole value, and 360 zeros take its place. Twenty bytes out of
  // 40 are kept, with zeros behind them. The third value has the right length and leaves no line.
  WriteOldStore(1, {{"levelstats_diner", Base64(Pattern(361))},
                    {"decorupgrades_diner", Base64(Pattern(20))},
                    {"levelstats_karmas", Base64(Pattern(360))}});
  // The trace must listen before the start, since the conversion runs while the session is made.
  TTraceLines trace;
  Start();
  // Within a restaurant the statistics come before the upgrades. Keys that are absent, such as
  // both of toshiros, become zeros without a line.
  EXPECT_EQ(trace.lines,
            (std::vector<std::string>{
                "Save data conversion: user 0's \"levelstats_diner\" holds 361 bytes, more than "
                "360; it becomes zeros",
                "Save data conversion: user 0's \"decorupgrades_diner\" holds 20 bytes, fewer "
                "than 40; the rest is zero"}));
  TPrefs saved(false);
  EXPECT_EQ(Binary(saved, "levelstats_diner", 0), std::vector<uint8_t>(360, 0));
  std::vector<uint8_t> front = Pattern(20);
  front.resize(40, 0);
  EXPECT_EQ(Binary(saved, "decorupgrades_diner", 0), front);
  EXPECT_EQ(Binary(saved, "levelstats_karmas", 0), Pattern(360));
}

TEST_F(SaveDataConversionTest, AFailedSaveLeavesTheTextValuesForTheNextStart) {
  const std::vector<uint8_t> stats = Pattern(360);
  WriteOldStore(2, {{"levelstats_diner", Base64(stats)}});
  const std::string before = FileBytes();
  {
    // The file may not grow past its present size. The converted store, with twelve binary values
    // and the flag, does not fit, so the save fails.
    kxtest::TFileSizeLimit limit(before.size());
    TTraceLines trace;
    Start();
    // This has to stop the test when it fails: back() on an empty vector is undefined.
    ASSERT_FALSE(trace.lines.empty());
    EXPECT_EQ(trace.lines.back(),
              "Save data conversion: the store was not saved; the old values stay for the next "
              "start");
  }
  EXPECT_EQ(FileBytes(), before);
  {
    TPrefs saved(false);
    // The flag is part of the same save as the values. As neither reached the disk, the next start
    // sees an old store and tries again.
    EXPECT_EQ(saved.GetInt("BistrovaDataJX_To_v1_2", 0, -1), 0);
    EXPECT_EQ(saved.GetString("levelstats_diner", "", 0), str(Base64(stats).c_str()));
  }
  // The size limit ended with its block, so this start can write.
  Start();
  TPrefs saved(false);
  EXPECT_EQ(saved.GetInt("BistrovaDataJX_To_v1_2", 0, -1), 1);
  EXPECT_EQ(Binary(saved, "levelstats_diner", 0), stats);
}

TEST_F(SaveDataConversionTest, AStoreWithoutUsersOnlyGetsTheFlag) {
  // With no users the conversion loop does not run once, and the flag is the only thing written.
  WriteOldStore(0, {});
  Start();
  TPrefs saved(false);
  EXPECT_EQ(saved.GetInt("BistrovaDataJX_To_v1_2", 0, -1), 1);
  EXPECT_EQ(saved.GetUserCount(), 0);
  EXPECT_EQ(saved.GetBinary("levelstats_diner", nullptr, 0, -1), -1);
}

TEST_F(SaveDataConversionTest, ValuesAlreadyBinaryStayAsTheyAre) {
  std::vector<uint8_t> stats(360, 0);
  // The value has exactly 360 bytes and a zero before its last one, which marks it as binary
  // already. The flag is not set in this store, so it is this check that keeps the value. Byte 28
  // is the low byte of level 0's score, hence the 0x40 read at the end.
  stats[28] = 0x40;
  {
    TPrefs prefs(true);
    prefs.SetString("name", "player0", 0, false);
    prefs.SetBinary("levelstats_diner", stats.data(), 360, 0, false);
    ASSERT_TRUE(prefs.Save());
  }
  Start();
  TPrefs saved(false);
  EXPECT_EQ(Binary(saved, "levelstats_diner", 0), stats);
  EXPECT_EQ(TGameSession::GetInstance()->GetUserLevelStats(0, "diner", 0).score, 0x40);
}

TEST_F(SaveDataConversionTest, ReadLegacyBinaryPrefAnswersAbsentCopiedOrTheLength) {
  // "=====" is the default that the reader passes, so a stored text equal to it cannot be told
  // from an absent one.
  WriteOldStore(1, {{"old", Base64(Pattern(10))}, {"marker", "====="}});
  TProfilesModule::Create();
  TGameSession::Create();
  TGameSession& session = *TGameSession::GetInstance();
  // The conversion ran, but these keys are none of its own.
  std::vector<uint8_t> buffer(12, 0xEE);
  EXPECT_EQ(session.ReadLegacyBinaryPref("missing", buffer.data(), 12, 0), -1);
  EXPECT_EQ(session.ReadLegacyBinaryPref("marker", buffer.data(), 12, 0), -1);
  EXPECT_EQ(buffer, std::vector<uint8_t>(12, 0xEE));
  // Nine bytes are too few for ten: the answer is the length needed, and nothing is copied, not
  // even a part. A null buffer gets the same answer whatever its size.
  EXPECT_EQ(session.ReadLegacyBinaryPref("old", buffer.data(), 9, 0), 10);
  EXPECT_EQ(session.ReadLegacyBinaryPref("old", nullptr, 12, 0), 10);
  EXPECT_EQ(buffer, std::vector<uint8_t>(12, 0xEE));
  // On success the answer is 0 and not the length.
  EXPECT_EQ(session.ReadLegacyBinaryPref("old", buffer.data(), 12, 0), 0);
  std::vector<uint8_t> expected = Pattern(10);
  // Only the ten decoded bytes are written; the last two of the buffer keep their 0xEE.
  expected.resize(12, 0xEE);
  EXPECT_EQ(buffer, expected);
}

}  // namespace
