/*
 * Checks the score store against real files in the user folder. The fixture builds such a file
 * with Seal and reads one back with Open, so what the store loads and saves is held against a
 * separate writing of the format. A test plants a file or submits scores, looks at the tables in
 * memory, and often makes a second store to see what reached the disk. A hook gathers the trace
 * lines, which are compared whole, so an extra line fails a test too.
 */
#include "platform/kx_hiscores.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/encrypt.h"
#include "core/file.h"
#include "core/platform.h"
#include "core/system.h"
#include "testing/test_support.h"

namespace FW51 {
namespace {

constexpr const char kKey[] = "SGlnaCBzY29yZXMgb2YgdGhlIHRlc3RzLCBub3QgdGhlIGdhbWUncyBrZXk=";
constexpr const char kChecksumLine[] =
    "HiScores: Checksum did not match! Ignoring saved score data.";

using TRows = std::vector<TKxHiscores::TRow>;

std::vector<int> Scores(const TRows& rows) {
  std::vector<int> scores;
  for (const auto& row : rows) scores.push_back(row.score);
  return scores;
}

std::vector<int> Ranks(const TRows& rows) {
  std::vector<int> ranks;
  for (const auto& row : rows) ranks.push_back(row.rank);
  return ranks;
}

class KxHiscoresTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TPlatform::ClearSettings();
    ClearFileMap();
    const TFolderRoots roots = GetDefaultFolderRoots();
    SetFolderRoots(roots.user, roots.common, roots.desktop, roots.cache);
    TPlatform::SetSetting("encryption", "qpndemoe37");
    TPlatform::SetSetting("encryptionkey", kKey);
    TPlatform::SetSetting("version", "1.2.3");
  }
  void TearDown() override {
    TPlatform::ClearSettings();
    ClearFileMap();
  }

  static std::string FilePath() { return kxtest::UserDir() + "/hiscore.dat"; }
  static std::string BackupPath() { return kxtest::UserDir() + "/hiscore.dat.bak"; }
  static std::string Read(const std::string& path) {
    std::string bytes;
    kxtest::ReadFile(path, bytes);
    return bytes;
  }

  // The file as the format describes it: the enciphered text with its NUL, then the enciphered
  // XOR checksum of the enciphered bytes.
  static std::string Seal(const std::string& text) {
    TEncrypt cipher(kKey);
    // Rounds to whole 8-byte blocks with at least one byte to spare: 7 bytes with the NUL give 8,
    // but 8 bytes give 16. The empty text is 1 byte and gives 8.
    const int size = static_cast<int>((text.size() + 1) / 8 * 8 + 8);
    std::string body(static_cast<size_t>(size), '\0');
    EXPECT_EQ(cipher.Encrypt(text.c_str(), static_cast<int>(text.size() + 1), body.data(), size, 0),
              0);
    std::array<char, 4> sum{};
    // Byte i goes into sum byte i % 4, so bytes 0, 4, 8 and so on share one cell. The sum covers
    // the enciphered body, so it has to follow the first Encrypt.
    for (size_t i = 0; i < body.size(); ++i) sum[i % 4] ^= body[i];
    // Four bytes take one block by the same rounding, 4 / 8 * 8 + 8 = 8, so the tail is a fixed 8
    // bytes, which Open and the damage tests count on.
    std::string tail(8, '\0');
    EXPECT_EQ(cipher.Encrypt(sum.data(), 4, tail.data(), 8, 0), 0);
    return body + tail;
  }
  static void WriteScoreFile(const std::string& text) {
    ASSERT_TRUE(kxtest::WriteFile(FilePath(), Seal(text)));
  }
  // The text of the file, deciphered.
  static std::string Open(const std::string& bytes) {
    TEncrypt cipher(kKey);
    // Everything but the tail; the checksum itself is not looked at here. With fewer than 8 bytes
    // n would be negative.
    const int n = static_cast<int>(bytes.size()) - 8;
    std::string text(static_cast<size_t>(n), '\0');
    EXPECT_EQ(cipher.Decrypt(bytes.data(), n, text.data(), n, 0), 0);
    text.resize(static_cast<size_t>(cipher.GetLastLength()));
    return text.c_str();
  }

  static std::string Rows(const std::vector<int>& scores, const std::string& name = "Ann") {
    std::string rows;
    int rank = 0;
    for (int score : scores) {
      const std::string n = std::to_string(++rank);
      rows += "<row rank=\"" + n + "\" score=\"" + std::to_string(score) +
              "\" submit=\"0\" name=\"" + name + "\" guid=\"g" + n + "\"/>";
    }
    return rows;
  }

  std::vector<std::string> lines;
  // Declared after lines and so destroyed before it: the vector the hook writes to outlives the
  // hook.
  TSystem::TDebugOutHook hook{[this](std::string_view l) { lines.emplace_back(l); }};
};

TEST_F(KxHiscoresTest, EqualScoresShareARankAndANewEqualScoreGoesAfterThem) {
  TKxHiscores scores(true);
  scores.SetString(TKxHiscores::kStringTableName, "story");
  // Kept from high to low. A rank is one more than the number of higher scores: both 90s have only
  // 100 above them and get 2, while 80 has three above it and gets 4.
  for (int s : {90, 100, 80, 90}) scores.SubmitScore(s, 0, "level 1");
  const TRows& rows = scores.GetTables().at("story");
  EXPECT_EQ(Scores(rows), (std::vector<int>{100, 90, 90, 80}));
  EXPECT_EQ(Ranks(rows), (std::vector<int>{1, 2, 2, 4}));
  // Copied into a string of its own before the next submission changes the table. Finding the same
  // pair in the same order afterwards shows that the new 90 went in behind both.
  const std::string older = rows[1].guid + rows[2].guid;

  scores.SetString(TKxHiscores::kStringPlayerName, "Bea");
  scores.SubmitScore(90, 0, "level 2");
  const TRows& after = scores.GetTables().at("story");
  EXPECT_EQ(Ranks(after), (std::vector<int>{1, 2, 2, 2, 5}));
  EXPECT_EQ(after[1].guid + after[2].guid, older);
  EXPECT_EQ(after[3].name, "Bea");
  EXPECT_EQ(after[3].gameData, "level 2");
  EXPECT_EQ(after[3].version, "1.2.3");
  EXPECT_EQ(after[3].guid.size(), 32u);
  EXPECT_FALSE(after[3].submitted);

  // The file holds what the store holds.
  TKxHiscores again(false);
  EXPECT_EQ(again.GetTables(), scores.GetTables());
  EXPECT_TRUE(lines.empty());
}

TEST_F(KxHiscoresTest, AFullTableIgnoresAScoreAtItsEndAndDropsItsLastRowForABetterOne) {
  std::vector<int> full;
  // Runs from 10 + 499 * 2 = 1008 down to 10 in steps of 2, which leaves room for one score
  // between neighbours. The assertion below holds only if kMaxRows is 500.
  for (int i = 0; i < TKxHiscores::kMaxRows; ++i) full.push_back(10 + (499 - i) * 2);
  ASSERT_EQ(full.back(), 10);
  WriteScoreFile("<score name=\"endless\">" + Rows(full) + "</score>");
  const std::string original = Read(FilePath());

  TKxHiscores scores(true);
  scores.SetString(TKxHiscores::kStringTableName, "endless");
  const TRows before = scores.GetTables().at("endless");
  // A 10 belongs after the 10 already there, which would be place 501, so the new row is the one
  // that falls off.
  scores.SubmitScore(10, 0, "");
  EXPECT_EQ(scores.GetTables().at("endless"), before);
  // Rewritten all the same (the store prints the text its own way).
  EXPECT_NE(Read(FilePath()), original);

  // 11 fits between 12 and 10: it takes index 499 and pushes the old 10 out, so the size stays
  // 500.
  scores.SubmitScore(11, 0, "");
  const TRows& rows = scores.GetTables().at("endless");
  ASSERT_EQ(rows.size(), 500u);
  EXPECT_EQ(rows[498].score, 12);
  EXPECT_EQ(rows[499].score, 11);
  EXPECT_EQ(rows[499].rank, 500);
  EXPECT_EQ(TKxHiscores(false).GetTables().at("endless"), rows);
}

TEST_F(KxHiscoresTest, OneRowPerPlayerKeepsTheBestAndItsGuid) {
  TKxHiscores scores(true);
  scores.SetString(TKxHiscores::kStringPlayerName, "Ann");
  // The 1 asks for one row per player name. No table name has been set, so the rows go into the
  // table with the empty name.
  scores.SubmitScore(550, 1, "x");
  scores.SetString(TKxHiscores::kStringPlayerName, "Cy");
  scores.SubmitScore(500, 1, "first");
  EXPECT_EQ(Scores(scores.GetTables().at("")), (std::vector<int>{550, 500}));

  for (int worse : {400, 500}) {
    scores.SubmitScore(worse, 1, "worse");
    const TRows& rows = scores.GetTables().at("");
    EXPECT_EQ(Scores(rows), (std::vector<int>{550, 500}));
    EXPECT_EQ(rows[1].gameData, "first");
  }
  const std::string guid = scores.GetTables().at("")[1].guid;

  // 600 beats the player's own 500, so that row is replaced rather than joined by another. It
  // moves past Ann's 550 to rank 1 and keeps the guid it had.
  scores.SubmitScore(600, 1, "best");
  const TRows& rows = scores.GetTables().at("");
  EXPECT_EQ(Scores(rows), (std::vector<int>{600, 550}));
  EXPECT_EQ(Ranks(rows), (std::vector<int>{1, 2}));
  EXPECT_EQ(rows[0].guid, guid);
  EXPECT_EQ(rows[0].gameData, "best");
  EXPECT_EQ(rows[1].name, "Ann");
  // Without the flag a player may have several rows.
  scores.SubmitScore(100, 0, "");
  EXPECT_EQ(Scores(scores.GetTables().at("")), (std::vector<int>{600, 550, 100}));
}

TEST_F(KxHiscoresTest, LoadingTakesRowsAsTheyStandAndKeepsPlayersAndMedals) {
  // The planted text holds cases the loader must settle: a player given twice, where the later
  // entry wins; a table given twice, where the later rows replace the earlier 5; and a table
  // without rows and medals without a user, which both vanish.
  WriteScoreFile(
      "<?xml version=\"1.0\" ?>\n"
      "<user player=\"p1\" name=\"Ann &amp; Co\" pass=\"secret\"/>"
      "<user player=\"p0\" name=\"Old\"/>"
      "<user player=\"p0\" name=\"Zo\xC3\xAB\" pass=\"\"/>"
      "<score name=\"empty\"/>"
      "<score name=\"lvl\"><row rank=\"9\" score=\"5\"/></score>"
      "<score name=\"lvl\"><row rank=\"7\" score=\"10\" name=\"Ann\" submit=\"1\" guid=\"a\"/>"
      "<row rank=\"7\" score=\"30\" name=\"Ann\" gameData=\"g&lt;2\" version=\"0.9\"/>"
      "<row score=\"20\" submit=\"-1\"/></score>"
      "<medals user=\"\"><medal medalname=\"lost\"/></medals>"
      "<medals user=\"p1\"><medal medalname=\"gold\" type=\"t\" mode=\"m\" gameData=\"d\" "
      "submit=\"1\"/><medal medalname=\"tin\"/></medals>");
  TKxHiscores scores(true);
  const TKxHiscores::TTables& tables = scores.GetTables();
  ASSERT_EQ(tables.size(), 1u);
  const TRows& rows = tables.at("lvl");
  // Loading neither sorts nor ranks. A missing rank reads as 0, and a submit of -1 does not count
  // as submitted.
  EXPECT_EQ(Scores(rows), (std::vector<int>{10, 30, 20}));
  EXPECT_EQ(Ranks(rows), (std::vector<int>{7, 7, 0}));
  EXPECT_TRUE(rows[0].submitted);
  EXPECT_FALSE(rows[2].submitted);
  EXPECT_EQ(rows[1].gameData, "g<2");
  EXPECT_EQ(rows[1].version, "0.9");

  const TKxHiscores::TPlayers players{{"p0", {"Zo\xC3\xAB", ""}}, {"p1", {"Ann & Co", "secret"}}};
  const TKxHiscores::TMedals medals{
      {"p1", {{"gold", "t", "m", "d", true}, {"tin", "", "", "", false}}}};
  EXPECT_EQ(scores.GetPlayers(), players);
  EXPECT_EQ(scores.GetMedals(), medals);

  // Player lookups: kind 0 skips rows marked submitted, kind 2 does not, others find nothing.
  scores.SetString(TKxHiscores::kStringTableName, "lvl");
  scores.SetString(TKxHiscores::kStringPlayerName, "Ann");
  scores.SetString(TKxHiscores::kStringLanguage, "fr");
  int score = -1;
  int rank = -1;
  str data;
  EXPECT_EQ(scores.GetPlayerScore(TKxHiscores::kBest, &score, &rank, &data), 1);
  // The result is the 10 that stands first under the name, not Ann's higher 30. As the 10 is
  // marked submitted, the unsubmitted lookup passes on to the 30.
  EXPECT_EQ(score, 10);
  EXPECT_EQ(rank, 7);
  EXPECT_EQ(scores.GetPlayerScore(TKxHiscores::kBestUnsubmitted, &score, nullptr, &data), 1);
  EXPECT_EQ(score, 30);
  EXPECT_EQ(data, str("g<2"));
  EXPECT_EQ(scores.GetPlayerScore(TKxHiscores::kBestUnsubmitted, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(scores.GetPlayerScore(1, &score, &rank, &data), 0);
  scores.SetString(TKxHiscores::kStringPlayerName, "ann");
  EXPECT_EQ(scores.GetPlayerScore(TKxHiscores::kBest, &score, &rank, &data), 0);

  // The next submission ranks the rows as they stand; players and medals are written back.
  // The new row goes before the first lower score.
  scores.SubmitScore(25, 0, "");
  // Rows that were out of order stay so: 25 lands ahead of 10 while 30 remains behind both.
  EXPECT_EQ(Scores(tables.at("lvl")), (std::vector<int>{25, 10, 30, 20}));
  EXPECT_EQ(Ranks(tables.at("lvl")), (std::vector<int>{1, 2, 3, 4}));
  TKxHiscores reloaded(false);
  EXPECT_EQ(reloaded.GetPlayers(), players);
  EXPECT_EQ(reloaded.GetMedals(), medals);
  EXPECT_EQ(reloaded.GetTables(), tables);
  const std::string text = Open(Read(FilePath()));
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" ?>\n<user player=\"p0\"", 0), 0u) << text;
  // Attributes of a row that are empty are left out.
  EXPECT_NE(text.find("<row rank=\"4\" score=\"20\" submit=\"0\" />"), std::string::npos) << text;
  EXPECT_TRUE(lines.empty());
}

TEST_F(KxHiscoresTest, ADamagedFileIsIgnoredAndKeptAsABackupByTheNextSave) {
  WriteScoreFile("<score name=\"s\">" + Rows({300, 200}) + "</score>");
  std::string damaged = Read(FilePath());
  // Flips one bit in the enciphered checksum. The body is untouched, so only the comparison of the
  // two can give the damage away.
  damaged.back() = static_cast<char>(damaged.back() ^ 0x01);
  ASSERT_TRUE(kxtest::WriteFile(FilePath(), damaged));

  TKxHiscores scores(true);
  EXPECT_TRUE(scores.GetTables().empty());
  EXPECT_EQ(lines, std::vector<std::string>{kChecksumLine});
  EXPECT_EQ(Read(FilePath()), damaged);
  EXPECT_FALSE(FileExists(TKxHiscores::kBackupPath));

  scores.SetString(TKxHiscores::kStringTableName, "s");
  scores.SubmitScore(50, 0, "");
  EXPECT_EQ(Read(BackupPath()), damaged);
  TKxHiscores reloaded(true);
  EXPECT_EQ(Scores(reloaded.GetTables().at("s")), std::vector<int>{50});
  // Only the damaged file is kept; later saves leave the backup alone.
  reloaded.SetString(TKxHiscores::kStringTableName, "s");
  reloaded.SubmitScore(60, 0, "");
  EXPECT_EQ(Read(BackupPath()), damaged);
}

TEST_F(KxHiscoresTest, ShortOrUndecipherableFilesStartEmpty) {
  const std::string good = Seal("<score name=\"s\">" + Rows({1}) + "</score>");
  // The flag tells whether the checksum line is expected. Eight bytes leave room for nothing but
  // the tail and are passed over without a trace, as is the empty file. The second case keeps a
  // good body but ends with a well-formed block that deciphers to something else.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"12345678", false},
      {good.substr(0, good.size() - 8) + Seal("").substr(0, 8), true},
      {std::string(good.size(), 'x'), true},
      {"", false},
  };
  for (const auto& [bytes, traced] : cases) {
    SCOPED_TRACE(bytes.size());
    lines.clear();
    ASSERT_TRUE(kxtest::WriteFile(FilePath(), bytes));
    TKxHiscores scores(false);
    EXPECT_TRUE(scores.GetTables().empty());
    EXPECT_EQ(lines, traced ? std::vector<std::string>{kChecksumLine} : std::vector<std::string>{});
  }
}

TEST_F(KxHiscoresTest, AFailedSaveKeepsTheOldFileAndTheScoreInMemory) {
  {
    TKxHiscores scores(true);
    scores.SubmitScore(10, 0, "");
  }
  const std::string old = Read(FilePath());
  ASSERT_FALSE(old.empty());
  TKxHiscores scores(true);
  {
    // The 200 characters of game data alone exceed this limit, so the save must fail. The inner
    // scope lifts the limit again before the checks.
    kxtest::TFileSizeLimit limit(8);
    scores.SubmitScore(20, 0, std::string(200, 'g').c_str());
  }
  EXPECT_EQ(Read(FilePath()), old);
  // The 10 was loaded from the file and the 20 added in memory; the failed write takes neither
  // back.
  EXPECT_EQ(Scores(scores.GetTables().at("")), (std::vector<int>{20, 10}));
  EXPECT_EQ(lines, std::vector<std::string>{"HiScores: Could not write user:hiscore.dat"});
}

TEST_F(KxHiscoresTest, AStoreThatIsNotWritableNeverWritesAndAMissingKeyIsReported) {
  TPlatform::SetSetting("encryptionkey", "");
  TKxHiscores scores(false);
  EXPECT_EQ(lines, std::vector<std::string>{
                       "ERROR: No encryption key set before TKxHiscores construction!"});
  // The constructor argument bars only the file: the score still enters the table in memory.
  scores.SubmitScore(5, 0, "");
  EXPECT_EQ(Scores(scores.GetTables().at("")), std::vector<int>{5});
  EXPECT_FALSE(FileExists(TKxHiscores::kPath));

  // The empty key still works.
  TKxHiscores writable(true);
  writable.SubmitScore(7, 0, "");
  EXPECT_EQ(Scores(TKxHiscores(false).GetTables().at("")), std::vector<int>{7});
}

}  // namespace
}  // namespace FW51
