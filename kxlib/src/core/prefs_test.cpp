/*
 * Checks the preferences store from both sides: through the public calls of TPrefs, and through
 * the bytes it leaves on disk or is given there. The fixture resets settings, folder roots and the
 * file map and sets a cipher key before each test, so a test that wants another key or install key
 * must change the setting before it constructs a TPrefs. ChunkWriter composes valid and broken
 * files independently of the store's own writer, ChunkHeads takes a saved file apart, and TraceLog
 * catches the trace lines by which the store reports damage. Persistence is tested by letting one
 * TPrefs save and constructing a second one on the same file. The longest test forks two writer
 * processes and kills them to check that a save replaces the file whole.
 */
#include "core/prefs.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/atomic_file.h"
#include "core/encrypt.h"
#include "core/file.h"
#include "core/format.h"
#include "core/platform.h"
#include "core/system.h"
#include "testing/test_support.h"

namespace FW51 {
namespace {

namespace fs = std::filesystem;

// The fixture sets this key and ChunkWriter uses it unless told otherwise, so that files built by
// hand decipher in the store.
constexpr const char kKey[] = "TmVsbyB0YWJsZSBzdG9yZWQtZGF0YSBrZXkgZm9yIHRlc3RzIG9ubHkh";
// Only for a file that the store, keyed with kKey, must fail to decipher.
constexpr const char kOtherKey[] = "QSBkaWZmZXJlbnQga2V5IGVudGlyZWx5LCB1c2VkIGZvciBlcnJvcnMu";

// Collects the trace lines while it lives.
class TraceLog {
 public:
  bool Contains(std::string_view part) const {
    for (const std::string& line : lines) {
      if (line.find(part) != std::string::npos) return true;
    }
    return false;
  }
  std::vector<std::string> lines;

 private:
  // Declared after the vector because members are destroyed in reverse order: the hook, whose
  // callback appends to the vector, goes first.
  TSystem::TDebugOutHook mHook{[this](std::string_view line) { lines.emplace_back(line); }};
};

// Builds chunk files the way the store writes them, and broken ones.
class ChunkWriter {
 public:
  explicit ChunkWriter(const char* key = kKey) : mCipher(key) {}
  // Goes on after the bytes of another file.
  explicit ChunkWriter(const std::string& start) : bytes(start), mCipher(kKey) {}

  // The terminating zero belongs to the enciphered payload: "unknown" is 8 plain bytes.
  ChunkWriter& Ikey(const std::string& key) { return Sealed("IKEY", key + '\0'); }
  // The one chunk that skips Sealed: two bytes in the clear, low byte first. The number is a
  // section index, not a user number, so 0 is the shared section and user n is n + 1.
  ChunkWriter& User(uint16_t index) {
    return Raw("USER", std::string{static_cast<char>(index), static_cast<char>(index >> 8)});
  }
  // The plain payload is the name field, then the text with its zero; nothing stores the text's
  // length, since the name field shows where the text begins.
  ChunkWriter& Kvpr(const std::string& name, const std::string& text) {
    return Sealed("KVPR", NameField(name) + text + '\0');
  }
  // The sealed size is the next multiple of 8 strictly above the plain size, so there is always at
  // least one byte of padding: 0 and 7 bytes give 8, while 8 and 13 give 16.
  ChunkWriter& Sealed(const char* tag, const std::string& plain) {
    const int size = static_cast<int>(plain.size() - plain.size() % 8 + 8);
    std::string sealed(static_cast<size_t>(size), '\0');
    mCipher.Encrypt(plain.data(), static_cast<int>(plain.size()), sealed.data(), size, 0);
    return Raw(tag, sealed);
  }
  ChunkWriter& Raw(const char* tag, const std::string& payload) {
    return Head(tag, static_cast<uint32_t>(payload.size())).Bytes(payload);
  }
  // The length is taken on trust and not compared with what follows, which lets a test announce
  // 100 bytes and append 10. It is written low byte first.
  ChunkWriter& Head(const char* tag, uint32_t length) {
    bytes.append(tag, 4);
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>(length >> shift));
    return *this;
  }
  ChunkWriter& Bytes(const std::string& more) {
    bytes += more;
    return *this;
  }

  // The two-byte count includes the terminating zero, so "a" becomes 02 00 'a' 00.
  static std::string NameField(const std::string& name) {
    const size_t n = name.size() + 1;
    return std::string{static_cast<char>(n), static_cast<char>(n >> 8)} + name + '\0';
  }

  std::string bytes;

 private:
  TEncrypt mCipher;
};

// The defaulted comparison lets a test compare a whole vector of heads at once.
struct TChunkHead {
  std::string tag;
  uint32_t length;
  bool operator==(const TChunkHead&) const = default;
};

// The tags and lengths of a chunk file.
std::vector<TChunkHead> ChunkHeads(const std::string& bytes) {
  std::vector<TChunkHead> heads;
  // Fewer than 8 remaining bytes end the walk, and a length that reaches beyond the file ends it
  // too, because the position then lies past the end.
  for (size_t at = 0; at + 8 <= bytes.size();) {
    uint32_t length = 0;
    // Goes from the highest byte down to undo the little-endian order: 10 00 00 00 (hex) gives 16.
    // The cast keeps bytes above 0x7F from being sign-extended into the upper bits.
    for (int i = 3; i >= 0; --i) length = (length << 8) | static_cast<uint8_t>(bytes[at + 4 + i]);
    heads.push_back({bytes.substr(at, 4), length});
    at += 8 + length;
  }
  return heads;
}

// Fixture that gives each test the same starting point. The key must be set here, ahead of the
// test body, because TPrefs keys its cipher in its constructor.
class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TPlatform::ClearSettings();
    ClearFileMap();
    const TFolderRoots roots = GetDefaultFolderRoots();
    SetFolderRoots(roots.user, roots.common, roots.desktop, roots.cache);
    SetAssetRoot(roots.assets);
    TPlatform::SetSetting("encryption", "qpndemoe37");
    TPlatform::SetSetting("encryptionkey", kKey);
  }
  void TearDown() override {
    TPlatform::ClearSettings();
    ClearFileMap();
  }

  static std::string PrefsFile() { return kxtest::UserDir() + "/prefs.dat"; }
  static std::string BackupFile() { return kxtest::UserDir() + "/prefs.dat.bak"; }
  // What a save killed half-way leaves beside the store.
  static std::string LeftoverFile() { return kxtest::UserDir() + "/.prefs.dat.tmp-Ab12Cd"; }
  // Every name in the user folder but the store's own.
  static std::vector<std::string> OtherFiles() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(kxtest::UserDir())) {
      const std::string name = entry.path().filename().string();
      if (name != "prefs.dat") names.push_back(name);
    }
    return names;
  }
  // Whether the file could be read is not reported, so where an empty result is expected the tests
  // also check that the file exists.
  static std::string Read(const std::string& path) {
    std::string bytes;
    kxtest::ReadFile(path, bytes);
    return bytes;
  }
  // Puts "install.txt" among the assets.
  static void WriteInstallFile(const std::string& text) {
    // ASSERT_TRUE needs a function returning void, and its failure leaves this helper only, not
    // the test that called it.
    ASSERT_TRUE(kxtest::WriteFile(kxtest::AssetDir() + "/install.txt", text));
    // SetUp cleared the map, so it is built again, and only once the file is in the asset folder.
    BuildFileMap();
  }
};

TEST_F(PrefsTest, TextAndIntegerValuesFollowTheSectionRules) {
  TPrefs prefs(false);
  EXPECT_EQ(prefs.GetUserCount(), 0);
  // User 3 is section index 4, so this one call makes sections 0 to 4; less the shared one, that
  // is 4 users.
  prefs.SetString("name", "Ann", 3, false);
  // The shared section and users 0 to 3 now exist.
  EXPECT_EQ(prefs.GetUserCount(), 4);
  EXPECT_EQ(prefs.GetString("name", "x", 3), str("Ann"));
  EXPECT_EQ(prefs.GetString("name", "x", 2), str("x"));
  EXPECT_EQ(prefs.GetString("name", "x", 4), str("x"));
  EXPECT_EQ(prefs.GetString("name", "x", -1), str("x"));

  prefs.SetString("level", "12abc", -1, false);
  prefs.SetString("word", "abc", -1, false);
  prefs.SetInt("score", -42, 0, false);
  // A value that is present but has no leading digits gives 0, not the default of 5; the default
  // is for an absent name alone.
  EXPECT_EQ(prefs.GetInt("level", 5, -1), 12);
  EXPECT_EQ(prefs.GetInt("word", 5, -1), 0);
  EXPECT_EQ(prefs.GetInt("absent", 5, -1), 5);
  // Integers are kept as decimal text, so either accessor reads what SetInt stored.
  EXPECT_EQ(prefs.GetString("score", "", 0), str("-42"));
  EXPECT_EQ(prefs.GetInt("score", 0, 0), -42);
}

TEST_F(PrefsTest, BinaryValuesAnswerLengthsAndCopies) {
  TPrefs prefs(false);
  const char blob[] = {1, 0, 2};
  prefs.SetBinary("blob", blob, 3, 0, false);
  EXPECT_EQ(prefs.GetBinary("blob", nullptr, 0, 0), 3);
  char small[2] = {};
  EXPECT_EQ(prefs.GetBinary("blob", small, 2, 0), 3);
  // The buffer is one byte longer than the value and filled with 9, so the last byte shows that
  // nothing is written past the value's length.
  char out[4] = {9, 9, 9, 9};
  EXPECT_EQ(prefs.GetBinary("blob", out, 4, 0), 0);
  EXPECT_EQ(std::string(out, 4), std::string("\x01\x00\x02\x09", 4));
  EXPECT_EQ(prefs.GetBinary("absent", out, 4, 0), -1);
  // User 5 has no section, which answers 0 just as a successful copy does. A caller can't tell the
  // two apart by the result alone.
  EXPECT_EQ(prefs.GetBinary("blob", out, 4, 5), 0);
  // Read as text, a binary value ends at its first zero byte.
  EXPECT_EQ(prefs.GetString("blob", "", 0), str("\x01"));
}

TEST_F(PrefsTest, DeletingAUserMovesTheLaterOnesDown) {
  TPrefs prefs(false);
  prefs.SetString("shared", "s", -1, false);
  // The ids 100, 101 and 102 show who moved: with user 0 deleted, user 0 must read 101 and user 1
  // must read 102.
  for (int user = 0; user < 3; ++user) prefs.SetInt("id", 100 + user, user, false);
  prefs.DeleteUser(0);
  EXPECT_EQ(prefs.GetUserCount(), 2);
  EXPECT_EQ(prefs.GetInt("id", 0, 0), 101);
  EXPECT_EQ(prefs.GetInt("id", 0, 1), 102);
  // Neither the shared section nor a missing user can be deleted.
  prefs.DeleteUser(-1);
  prefs.DeleteUser(2);
  EXPECT_EQ(prefs.GetUserCount(), 2);
  EXPECT_EQ(prefs.GetString("shared", "", -1), str("s"));
}

TEST_F(PrefsTest, ValuesTheFileCannotHoldAreRefused) {
  TraceLog log;
  TPrefs prefs(true);
  // Users run from -1 to 1023. The next two calls lie just outside on either side: -2 would be
  // section index -1 and 1024 would be index 1025. A refused value must not leave sections behind,
  // hence the user count of 0.
  prefs.SetString("a", "1", -2, false);
  prefs.SetString("a", "1", TPrefs::kMaxSectionIndex, false);
  EXPECT_EQ(prefs.GetUserCount(), 0);
  EXPECT_TRUE(log.Contains("TPrefs: value a of user 1024 not stored"));
  // With its zero this name takes 65536 bytes, one more than the two-byte count of the name field
  // can express.
  prefs.SetString(str(std::string(0xFFFF, 'n').c_str()), "1", -1, false);
  EXPECT_EQ(prefs.GetUserCount(), 0);

  // The largest value that still fits one chunk is kept and read back; one byte more is not.
  const std::string name = "big";
  // A payload may be 0x400000 bytes after padding, and padding adds at least one, so the plain
  // part ends at 0x3FFFFF. Less the two count bytes and "big" with its zero, 4194303 - 2 - 4 =
  // 4194297 bytes remain for the value.
  const size_t largest = 0x3FFFFF - 2 - (name.size() + 1);
  const std::string bytes(largest + 1, 'v');
  // One byte too many would pad to 0x400008. The store must refuse it before making the 1024 user
  // sections, or the count below would not be 0.
  prefs.SetBinary(name.c_str(), bytes.data(), static_cast<int>(largest + 1),
                  TPrefs::kMaxSectionIndex - 1, false);
  EXPECT_EQ(prefs.GetUserCount(), 0);
  prefs.SetBinary(name.c_str(), bytes.data(), static_cast<int>(largest),
                  TPrefs::kMaxSectionIndex - 1, false);
  EXPECT_EQ(prefs.GetUserCount(), TPrefs::kMaxSectionIndex);
  ASSERT_TRUE(prefs.Save());

  TPrefs again(false);
  EXPECT_EQ(again.GetUserCount(), TPrefs::kMaxSectionIndex);
  EXPECT_EQ(again.GetBinary(name.c_str(), nullptr, 0, TPrefs::kMaxSectionIndex - 1),
            static_cast<int>(largest));
}

TEST_F(PrefsTest, SaveWritesTheChunkLayout) {
  TPrefs prefs(true);
  prefs.SetString("a", "abc", -1, false);       // plain payload 2 + 2 + 4 = 8 bytes
  prefs.SetString("bb", "1234567", -1, false);  // 2 + 3 + 8 = 13 bytes
  // Only user 1 gets a value, yet user 0 needs a section too, which is why the file shows an empty
  // USER chunk before the last one. The payload is 2 + 2 + 1 = 5 bytes, padded to 8.
  prefs.SetString("c", "", 1, true);
  const std::string file = Read(PrefsFile());
  ASSERT_EQ(file.substr(0, 4), "IKEY");
  // No install key is set, so the key is "unknown", 8 plain bytes and 16 sealed. Its chunk comes
  // twice, each 8 + 16 = 24 bytes long, which puts the first USER chunk at offset 48.
  const std::vector<TChunkHead> expected = {
      {"IKEY", 16}, {"IKEY", 16}, {"USER", 2}, {"KVPR", 16},
      {"KVPR", 16}, {"USER", 2},  {"USER", 2}, {"KVPR", 8},
  };
  EXPECT_EQ(ChunkHeads(file), expected);
  // Section indexes are written in the clear.
  EXPECT_EQ(file.substr(48, 10), std::string("USER\x02\0\0\0\0\0", 10));
}

TEST_F(PrefsTest, AValueWrittenInOneRunIsReadInTheNext) {
  TPlatform::SetSetting("installkey", "MyGame");
  TPrefs::TStores written;
  {
    TPrefs prefs(true);
    prefs.SetString("music", "on", -1, false);
    prefs.SetInt("level", 7, 0, false);
    // Zero bytes at both ends and a byte of 0xFF would expose a value handled as zero-terminated
    // text or cut at its padding.
    const char blob[] = {0, -1, 0};
    prefs.SetBinary("blob", blob, 3, 2, false);
    // The destructor does not save, so without this call the second store would find no file.
    ASSERT_TRUE(prefs.Save());
    written = prefs.GetStores();
    EXPECT_EQ(prefs.GetInstallKey(), str("mygame"));
  }
  TPrefs prefs(true);
  // Compares every install key, section and value, so a stray or lost entry fails even where no
  // accessor looks.
  EXPECT_EQ(prefs.GetStores(), written);
  EXPECT_EQ(prefs.GetString("music", "", -1), str("on"));
  EXPECT_EQ(prefs.GetInt("level", 0, 0), 7);
  EXPECT_EQ(prefs.GetUserCount(), 3);
  char blob[3] = {};
  EXPECT_EQ(prefs.GetBinary("blob", blob, 3, 2), 0);
  EXPECT_EQ(std::string(blob, 3), std::string("\0\xff\0", 3));
}

TEST_F(PrefsTest, EachInstallKeyKeepsItsOwnValues) {
  TPlatform::SetSetting("installkey", "First");
  {
    TPrefs prefs(true);
    prefs.SetString("who", "first", -1, true);
  }
  // Without "install.txt" the setting decides, whatever the file was written under.
  TPlatform::SetSetting("installkey", "second");
  {
    TPrefs prefs(true);
    EXPECT_EQ(prefs.GetString("who", "none", -1), str("none"));
    prefs.SetString("who", "second", -1, true);
  }
  // Install keys are folded to lower case, so "FIRST" finds what was stored under "First".
  TPlatform::SetSetting("installkey", "FIRST");
  TPrefs first(false);
  EXPECT_EQ(first.GetString("who", "none", -1), str("first"));
  // The second store's save wrote back the sections of "first" along with its own; a save that
  // wrote only the current key would lose them.
  EXPECT_EQ(first.GetStores().size(), 2u);
  TPlatform::SetSetting("installkey", "");
  TPrefs unknown(false);
  EXPECT_EQ(unknown.GetInstallKey(), str("unknown"));
  EXPECT_EQ(unknown.GetString("who", "none", -1), str("none"));
}

TEST_F(PrefsTest, InstallFileNamesOrAdoptsTheKey) {
  TPlatform::SetSetting("installkey", "Stored");
  {
    TPrefs prefs(true);
    prefs.SetString("who", "stored", -1, true);
  }
  TPlatform::SetSetting("installkey", "other");
  WriteInstallFile("");
  {
    // Present but empty: the key stored first in the file is taken.
    TPrefs prefs(false);
    EXPECT_EQ(prefs.GetInstallKey(), str("stored"));
    EXPECT_EQ(prefs.GetString("who", "", -1), str("stored"));
  }
  // A key named in the install file wins over the setting, which still says "other", and is folded
  // to lower case as well.
  WriteInstallFile("STORED");
  TPrefs prefs(false);
  EXPECT_EQ(prefs.GetInstallKey(), str("stored"));
  EXPECT_EQ(prefs.GetString("who", "", -1), str("stored"));
}

TEST_F(PrefsTest, SectionIndexAbove1024StopsLoading) {
  ChunkWriter file;
  // Index 1025 is one above the limit. Loading ends there rather than skipping that section, so
  // the valid section 1 after it is not made either and the user count stays 0.
  file.Ikey("unknown").User(0).Kvpr("a", "1").User(1025).Kvpr("b", "2").User(1).Kvpr("c", "3");
  ASSERT_TRUE(kxtest::WriteFile(PrefsFile(), file.bytes));
  TraceLog log;
  TPrefs prefs(false);
  EXPECT_EQ(prefs.GetString("a", "", -1), str("1"));
  EXPECT_EQ(prefs.GetString("b", "none", -1), str("none"));
  EXPECT_EQ(prefs.GetUserCount(), 0);
  EXPECT_TRUE(log.Contains("TPrefs: user:prefs.dat did not load completely"));
}

TEST_F(PrefsTest, ValueOfAMissingSectionIsSkipped) {
  ChunkWriter file;
  // Two values have no section to go to: "lost" precedes the first USER chunk, and "b" follows a
  // new IKEY, which starts without sections. Neither ends the load, and the key "other" is still
  // entered, with an empty list.
  file.Ikey("unknown").Kvpr("lost", "1").User(0).Kvpr("a", "1").Ikey("other").Kvpr("b", "2");
  ASSERT_TRUE(kxtest::WriteFile(PrefsFile(), file.bytes));
  TPrefs prefs(false);
  EXPECT_EQ(prefs.GetString("a", "", -1), str("1"));
  EXPECT_EQ(prefs.GetString("lost", "none", -1), str("none"));
  EXPECT_TRUE(prefs.GetStores().at("other").empty());
}

// A file that stops loading keeps what came before the fault, and is kept aside before the
// first save replaces it.
TEST_F(PrefsTest, DamagedFileIsKeptAsABackupBeforeItIsReplaced) {
  std::string valid;
  {
    ChunkWriter file;
    valid = file.Ikey("unknown").User(0).Kvpr("a", "1").bytes;
  }

  // Each case is the whole file to load, and keepsA tells whether the good chunks ahead of the
  // fault must survive. It is false where the fault strikes before "a" can be stored.
  const struct {
    const char* name;
    std::function<std::string()> bytes;
    bool keepsA;
  } cases[] = {
      {"cut head", [&] { return ChunkWriter(valid).Bytes("KVP").bytes; }, true},
      {"zero length", [&] { return ChunkWriter(valid).Head("KVPR", 0).bytes; }, true},
      {"length above limit",
       [&] { return ChunkWriter(valid).Head("KVPR", 0x400001).Bytes(std::string(16, 'x')).bytes; },
       true},
      {"short payload",
       [&] { return ChunkWriter(valid).Head("KVPR", 100).Bytes(std::string(10, 'x')).bytes; },
       true},
      {"deciphers to nothing", [&] { return ChunkWriter(valid).Sealed("KVPR", "").bytes; }, true},
      {"short value chunk",
       [&] {
         // The name field announces 10 bytes but only two follow. The literal is split because
         // "\x00ab" would be read as one long hexadecimal escape.
         return ChunkWriter(valid)
             .Sealed("KVPR", std::string("\x0a\x00"
                                         "ab",
                                         4))
             .bytes;
       },
       true},
      {"unknown tag", [&] { return ChunkWriter(valid).Sealed("ZZZZ", "x").bytes; }, true},
      {"no install key first", [&] { return ChunkWriter().User(0).Kvpr("a", "1").bytes; }, false},
      {"wrong key",
       [&] {
         // Here the first chunk, the install key, is already under the wrong cipher key, so
         // nothing after it can be filed.
         ChunkWriter file(kOtherKey);
         return file.Ikey("unknown").User(0).Kvpr("a", "1").bytes;
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = c.bytes();
    ASSERT_TRUE(kxtest::WriteFile(PrefsFile(), bytes));
    // Each case has different bytes; a backup left from the case before would push this one to
    // "user:prefs.dat.bak.1".
    fs::remove(BackupFile());
    TraceLog log;
    {
      TPrefs prefs(true);
      EXPECT_EQ(prefs.GetString("a", "none", -1), str(c.keepsA ? "1" : "none"));
      EXPECT_TRUE(log.Contains("TPrefs: user:prefs.dat did not load completely"));
      // Loading only notes the damage; the backup is made by the first save.
      EXPECT_FALSE(fs::exists(BackupFile()));
      prefs.SetString("new", "2", -1, true);
      EXPECT_TRUE(log.Contains("TPrefs: kept the unreadable user:prefs.dat as user:prefs.dat.bak"));
      EXPECT_EQ(Read(BackupFile()), bytes);
      // Kept once: a second save does not replace the backup by the new file.
      prefs.SetString("newer", "3", -1, true);
      EXPECT_EQ(Read(BackupFile()), bytes);
    }
    // A fresh log, since the first one already holds the damage line and would fail the check
    // below.
    TraceLog again;
    TPrefs prefs(false);
    EXPECT_EQ(prefs.GetString("new", "", -1), str("2"));
    EXPECT_FALSE(again.Contains("did not load completely"));
  }
}

// An empty file that exists was cut short, not never written: it is damaged, kept, and the
// store starts empty.
TEST_F(PrefsTest, EmptyFileIsDamagedAndKept) {
  ASSERT_TRUE(kxtest::WriteFile(PrefsFile(), ""));
  TraceLog log;
  TPrefs prefs(true);
  EXPECT_EQ(prefs.GetUserCount(), 0);
  // Compares the whole log, so a second line about the same damage would fail too.
  EXPECT_EQ(log.lines, std::vector<std::string>{
                           "TPrefs: user:prefs.dat did not load completely (it is empty); it is "
                           "kept as user:prefs.dat.bak before the next save"});
  prefs.SetInt("progress", 1, 0, true);
  EXPECT_TRUE(log.Contains("TPrefs: kept the unreadable user:prefs.dat as user:prefs.dat.bak"));
  EXPECT_TRUE(fs::exists(BackupFile()));
  EXPECT_EQ(Read(BackupFile()), "");
  TPrefs again(false);
  EXPECT_EQ(again.GetInt("progress", 0, 0), 1);
}

// A second damaged file never replaces an earlier backup that differs from it: the backups are
// numbered. The same damage met again is not kept twice.
TEST_F(PrefsTest, EachDifferentDamagedFileGetsItsOwnBackup) {
  const std::string first = ChunkWriter().Ikey("unknown").User(0).Kvpr("a", "1").Bytes("KVP").bytes;
  const std::string second = ChunkWriter().Ikey("unknown").User(0).Kvpr("a", "2").Bytes("X").bytes;
  // The loads run in order and build on each other's backups. The first three differ and take
  // ".bak", ".bak.1" and ".bak.2"; the last two repeat earlier bytes and must be matched to the
  // backup that holds them already, not given ".bak.3".
  const struct {
    const char* name;
    std::string bytes;
    const char* keptAs;
  } loads[] = {
      {"first", first, "user:prefs.dat.bak"},      {"second", second, "user:prefs.dat.bak.1"},
      {"empty", "", "user:prefs.dat.bak.2"},       {"first again", first, "user:prefs.dat.bak"},
      {"empty again", "", "user:prefs.dat.bak.2"},
  };
  for (const auto& load : loads) {
    SCOPED_TRACE(load.name);
    ASSERT_TRUE(kxtest::WriteFile(PrefsFile(), load.bytes));
    TraceLog log;
    TPrefs prefs(true);
    // The name is announced at load and must be the one the save then uses.
    EXPECT_TRUE(log.Contains(std::string("it is kept as ") + load.keptAs + " before"));
    EXPECT_TRUE(prefs.Save());
    EXPECT_TRUE(log.Contains(std::string("kept the unreadable user:prefs.dat as ") + load.keptAs));
  }
  EXPECT_EQ(Read(BackupFile()), first);
  EXPECT_EQ(Read(BackupFile() + ".1"), second);
  EXPECT_EQ(Read(BackupFile() + ".2"), "");
  EXPECT_FALSE(fs::exists(BackupFile() + ".3"));
}

// With every backup name taken by other bytes, a damaged file is not saved over.
TEST_F(PrefsTest, NoFreeBackupNameKeepsTheDamagedFile) {
  // Takes all 100 names, the plain one and 1 to 99, with bytes that differ from the empty store
  // file; a backup equal to it would count as already kept.
  ASSERT_TRUE(kxtest::WriteFile(BackupFile(), "old 0"));
  for (int n = 1; n <= TPrefs::kMaxNumberedBackups; ++n) {
    ASSERT_TRUE(kxtest::WriteFile(BackupFile() + "." + std::to_string(n), "old"));
  }
  ASSERT_TRUE(kxtest::WriteFile(PrefsFile(), ""));
  TraceLog log;
  TPrefs prefs(true);
  // The backup name is empty when none is free, and the trace puts "nothing" in its place.
  EXPECT_TRUE(log.Contains("it is kept as nothing before the next save"));
  prefs.SetInt("progress", 1, 0, false);
  EXPECT_FALSE(prefs.Save());
  EXPECT_TRUE(log.Contains(
      "TPrefs: could not keep the unreadable user:prefs.dat as a backup; not saving over it"));
  EXPECT_TRUE(fs::exists(PrefsFile()));
  EXPECT_EQ(Read(PrefsFile()), "");
}

TEST_F(PrefsTest, FailedWriteLeavesThePreviousFileWhole) {
  {
    TPrefs prefs(true);
    prefs.SetInt("progress", 1, 0, true);
  }
  const std::string before = Read(PrefsFile());
  TraceLog log;
  {
    TPrefs prefs(true);
    // Each of these values adds a chunk of 8 + 16 = 24 bytes, 1200 in all, far beyond the 64 bytes
    // of room the limit leaves. The write is therefore cut off part of the way.
    for (int i = 0; i < 50; ++i) prefs.SetInt(Format("level%d", i), i, 0, false);
    prefs.SetInt("progress", 2, 0, false);
    bool saved = true;
    {
      // The limit covers the save alone; its result is carried out in a variable and checked once
      // this scope has ended.
      kxtest::TFileSizeLimit limit(before.size() + 64);
      saved = prefs.Save();
    }
    EXPECT_FALSE(saved);
  }
  EXPECT_TRUE(
      log.Contains("TPrefs: could not save user:prefs.dat; the previous file is unchanged"));
  EXPECT_EQ(Read(PrefsFile()), before);
  // A failed save must also take its temporary file away.
  EXPECT_TRUE(OtherFiles().empty());
  TPrefs prefs(false);
  EXPECT_EQ(prefs.GetInt("progress", 0, 0), 1);
}

TEST_F(PrefsTest, AnythingBesideTheStoreNeitherStopsASaveNorIsTaken) {
  // A folder where a save once wrote its temporary file, and a save's leftover.
  fs::create_directory(kxtest::UserDir() + "/prefs.dat.tmp");
  ASSERT_TRUE(kxtest::WriteFile(LeftoverFile(), "half a file"));
  TPrefs prefs(true);
  EXPECT_EQ(prefs.GetUserCount(), 0);
  prefs.SetInt("progress", 3, 0, false);
  EXPECT_TRUE(prefs.Save());
  TPrefs again(false);
  EXPECT_EQ(again.GetInt("progress", 0, 0), 3);
  EXPECT_EQ(Read(LeftoverFile()), "half a file");
}

// Two programs save one store again and again and are killed at random moments, round after
// round: every load finds the store whole, all its values from one save of one writer, and no
// writer ever met a damaged file (none was backed up).
TEST_F(PrefsTest, TwoWritersKilledAtRandomLeaveAWholeStore) {
  constexpr int kRounds = 20;
  constexpr int kValues = 300;
  constexpr int kMaxPauseUs = 40000;
  // What the writers tell the test, in memory both sides see.
  struct TShared {
    // Atomics because two processes access them at the same time: a writer stores while the test
    // reads.
    std::atomic<int> saves[2];
    std::atomic<bool> saving[2];
  };
  // Ordinary memory is copied by fork, so a writer's counts would never reach the test; a shared
  // anonymous mapping stays common to both.
  void* memory =
      mmap(nullptr, sizeof(TShared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(memory, MAP_FAILED);
  auto* shared = new (memory) TShared{};
  // Shown with a failure so that the same pauses and kill order can be drawn again; the scheduling
  // of the processes still varies.
  const unsigned seed = std::random_device()();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> pause(0, kMaxPauseUs);
  const std::string padding(80, 'p');

  int killsDuringSaves = 0;
  int leftovers = 0;
  for (int round = 0; round < kRounds; ++round) {
    pid_t writers[2] = {-1, -1};
    for (int w = 0; w < 2; ++w) {
      // Reset before the forks, since a writer may finish its first save before the test runs on.
      shared->saves[w] = 0;
      shared->saving[w] = false;
    }
    for (int w = 0; w < 2; ++w) {
      writers[w] = fork();
      ASSERT_GE(writers[w], 0);
      // The parent goes on to the next fork; what follows in this loop body runs in the child
      // alone.
      if (writers[w] > 0) continue;
      // The writer: its whole state stamped with who saved it in which round and save.
      TPrefs prefs(true);
      // The child must never leave this loop, or it would run the rest of the test as a second
      // test process. It ends by a kill, or by _exit after a failed save, which skips the exit
      // handlers and destructors inherited from the parent.
      for (int save = 1;; ++save) {
        const std::string stamp = std::to_string(w) + ":" + std::to_string(round) + ":" +
                                  std::to_string(save) + ":" + padding;
        for (int i = 0; i < kValues; ++i) {
          prefs.SetString(str(("v" + std::to_string(i)).c_str()), str(stamp.c_str()), 0, false);
        }
        // The flag is raised before the save and lowered after it, and the count goes up last. A
        // writer killed between the rename and the count has thus put one more save on disk than
        // it reported.
        shared->saving[w] = true;
        if (!prefs.Save()) _exit(1);
        shared->saving[w] = false;
        ++shared->saves[w];
      }
    }
    // Both are killed whatever happens below.
    struct TReaper {
      pid_t* pids;
      int statuses[2] = {0, 0};
      void Kill(int w) {
        // A pid of -1 must not reach kill, which would take it as every process the caller may
        // signal.
        if (pids[w] <= 0) return;
        kill(pids[w], SIGKILL);
        waitpid(pids[w], &statuses[w], 0);
        // Marks the writer as reaped, so that the destructor, which also runs when a failed ASSERT
        // returns early, does not signal a pid the system may have given to another process.
        pids[w] = -1;
      }
      ~TReaper() {
        Kill(0);
        Kill(1);
      }
    } reaper{writers};

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Both writers must have saved at least once before either is killed, so that each round has a
    // store to check; the deadline keeps a stuck writer from hanging the test.
    while ((shared->saves[0] == 0 || shared->saves[1] == 0) &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(shared->saves[0] > 0 && shared->saves[1] > 0) << "round " << round;
    const int first = static_cast<int>(random() % 2);
    // The pause before the second kill leaves the survivor saving alone, beside whatever the dead
    // writer left behind.
    for (const int w : {first, 1 - first}) {
      std::this_thread::sleep_for(std::chrono::microseconds(pause(random)));
      // Read just before the kill, so the count is approximate; it is only printed, not checked.
      if (shared->saving[w]) ++killsDuringSaves;
      reaper.Kill(w);
      // A writer whose save failed has called _exit(1) and does not count as signalled, so a
      // failed save shows up here.
      EXPECT_TRUE(WIFSIGNALED(reaper.statuses[w]) && WTERMSIG(reaper.statuses[w]) == SIGKILL)
          << "writer " << w << " ended by itself";
    }

    // What the next start removes.
    leftovers += RemoveAtomicWriteLeftovers(kxtest::UserDir());
    TraceLog log;
    TPrefs prefs(false);
    EXPECT_FALSE(log.Contains("did not load completely")) << "round " << round;
    const std::string stamp = prefs.GetString("v0", "", 0).c_str();
    int writer = -1;
    int stampRound = -1;
    int save = -1;
    // The stamp reads writer:round:save:padding, and the scan stops at the padding.
    ASSERT_EQ(std::sscanf(stamp.c_str(), "%d:%d:%d:", &writer, &stampRound, &save), 3) << stamp;
    ASSERT_TRUE(writer == 0 || writer == 1) << stamp;
    EXPECT_LE(stampRound, round);
    // The counts start again each round, so they can only be compared with a stamp of this round.
    // The 1 allows for a save that replaced the file but was not counted before the kill.
    if (stampRound == round) EXPECT_LE(save, shared->saves[writer] + 1);
    // Each writer gives all 300 values one stamp before it saves, so a single different stamp
    // means that the file mixes two saves.
    for (int i = 1; i < kValues; ++i) {
      ASSERT_EQ(prefs.GetString(str(("v" + std::to_string(i)).c_str()), "", 0), str(stamp.c_str()))
          << "round " << round << ", value " << i;
    }
    EXPECT_FALSE(fs::exists(BackupFile()));
  }
  std::printf("[ figures  ] %d rounds, %d kills, %d during a save, %d temporary files removed\n",
              kRounds, 2 * kRounds, killsDuringSaves, leftovers);
  munmap(memory, sizeof(TShared));
}

TEST_F(PrefsTest, ReadOnlyStoreNeverWrites) {
  TPrefs prefs(false);
  // Asks for an immediate save, so the setter's own path to the file is tested as well as Save
  // below.
  prefs.SetString("a", "1", -1, true);
  EXPECT_FALSE(prefs.Save());
  EXPECT_FALSE(fs::exists(PrefsFile()));
}

TEST_F(PrefsTest, MissingKeyIsTraced) {
  TPlatform::ClearSettings();
  TraceLog log;
  TPrefs prefs(false);
  // The full comparison also shows that a missing file, unlike an empty one, is not traced as
  // damage.
  EXPECT_EQ(log.lines,
            std::vector<std::string>{"ERROR: No encryption key set before TPrefs construction!"});
}

TEST_F(PrefsTest, XmlChecksumSignExtendsEachByte) {
  // 0x80 is -128 as a signed byte, so alone it gives 0xFFFFFF80, and at index 1, shifted by 8
  // bits, 0xFFFF8000. In "abcde" the fifth byte is back at shift 0 and meets the first: 0x61 ^
  // 0x65 = 0x04.
  const struct {
    std::string text;
    uint32_t sum;
  } cases[] = {
      {"", 0},
      {"\x80", 0xFFFFFF80u},
      {std::string("\0\x80", 2), 0xFFFF8000u},
      {"abcd", 0x64636261u},
      {"abcde", 0x64636204u},
  };
  for (const auto& c : cases) EXPECT_EQ(TPrefs::XmlChecksum(c.text), c.sum) << c.text;
}

// The position of an element within its install decides its section, not its name: the first is
// the shared section, the next is user 0, and the XML comment between them is not counted. The
// attributes become the values.
constexpr const char kOlderDocument[] =
    "<?xml version=\"1.0\"?>\n"
    "<install kxinstallkey=\"Unknown\">\n"
    "  <shared music=\"1\" volume=\"0.5\"/>\n"
    "  <!-- the first player -->\n"
    "  <user name=\"Ann Lee\" level=\"3\"/>\n"
    "</install>\n"
    "<install kxinstallkey=\"Other\"><s a=\"b\"/></install>\n";

TEST_F(PrefsTest, OlderXmlFormWithoutKeyIsImportedAndRewritten) {
  // Without a cipher key the older form is plain XML; SetUp has set one, so it is cleared first.
  TPlatform::ClearSettings();
  ASSERT_TRUE(kxtest::WriteFile(PrefsFile(), kOlderDocument));
  TPrefs::TStores imported;
  {
    // Nothing here calls Save: constructing a writable store on the older form is enough to
    // rewrite it in chunks.
    TPrefs prefs(true);
    EXPECT_EQ(prefs.GetString("music", "", -1), str("1"));
    EXPECT_EQ(prefs.GetString("name", "", 0), str("Ann Lee"));
    EXPECT_EQ(prefs.GetInt("level", 0, 0), 3);
    EXPECT_EQ(prefs.GetUserCount(), 1);
    EXPECT_EQ(prefs.GetStores().at("other").at(0).size(), 1u);
    imported = prefs.GetStores();
  }
  EXPECT_EQ(Read(PrefsFile()).substr(0, 4), "IKEY");
  TPrefs again(false);
  EXPECT_EQ(again.GetStores(), imported);
}

// The wrapped form: the enciphered document text and its checksum.
std::string Wrapped(const std::string& document, uint32_t checksum) {
  // The first Encrypt call has no output buffer and only answers the size; the second fills the
  // text. With 1 as the last argument, unlike the 0 for chunks, the output is text that fits an
  // attribute. It must contain a zero, where it is cut: without one, find gives npos and resize
  // throws.
  TEncrypt cipher(kKey);
  const int size =
      cipher.Encrypt(document.data(), static_cast<int>(document.size()), nullptr, 0, 1);
  std::string text(static_cast<size_t>(size), '\0');
  cipher.Encrypt(document.data(), static_cast<int>(document.size()), text.data(), size, 1);
  text.resize(text.find('\0'));
  // The checksum goes in as a signed decimal, so 0xFFFFFF80 is written as -128.
  return "<data1 data=\"" + text + "\"/>\n<data2 data=\"" +
         std::to_string(static_cast<int32_t>(checksum)) + "\"/>\n";
}

TEST_F(PrefsTest, WrappedXmlFormIsImportedWhenItsChecksumHolds) {
  const std::string document = kOlderDocument;
  ASSERT_TRUE(kxtest::WriteFile(PrefsFile(), Wrapped(document, TPrefs::XmlChecksum(document))));
  {
    TPrefs prefs(true);
    EXPECT_EQ(prefs.GetString("name", "", 0), str("Ann Lee"));
  }
  TPrefs again(false);
  EXPECT_EQ(again.GetString("volume", "", -1), str("0.5"));
}

TEST_F(PrefsTest, WrappedXmlFormWithAWrongChecksumImportsNothingAndIsKept) {
  const std::string document = kOlderDocument;
  // Flipping the lowest bit gives a checksum that is certain to differ, while the enciphered
  // document stays intact.
  const std::string file = Wrapped(document, TPrefs::XmlChecksum(document) ^ 1);
  ASSERT_TRUE(kxtest::WriteFile(PrefsFile(), file));
  TraceLog log;
  TPrefs prefs(true);
  EXPECT_EQ(prefs.GetUserCount(), 0);
  EXPECT_TRUE(log.Contains("did not load completely"));
  // No setter or Save was called: the writable constructor alone kept the old file and then wrote
  // the new one, in that order, or the backup would hold chunks.
  EXPECT_EQ(Read(BackupFile()), file);
  EXPECT_EQ(Read(PrefsFile()).substr(0, 4), "IKEY");
}

TEST_F(PrefsTest, PlainXmlUnderAKeyImportsNothing) {
  // SetUp's key is still set, so the store expects the wrapped form and finds neither of its parts
  // in this document.
  ASSERT_TRUE(kxtest::WriteFile(PrefsFile(), kOlderDocument));
  TPrefs prefs(false);
  EXPECT_EQ(prefs.GetUserCount(), 0);
}

TEST_F(PrefsTest, XmlInstallKeyComesFromTheInstallFile) {
  TPlatform::ClearSettings();
  TPlatform::SetSetting("installkey", "setting");
  ASSERT_TRUE(kxtest::WriteFile(PrefsFile(), kOlderDocument));
  WriteInstallFile("");
  {
    TPrefs prefs(false);
    // With an empty install file the setting is passed over and the key is that of the document's
    // first install.
    EXPECT_EQ(prefs.GetInstallKey(), str("unknown"));
    EXPECT_EQ(prefs.GetString("music", "", -1), str("1"));
  }
  WriteInstallFile("OTHER");
  // Both stores are read-only, so the file is still XML when this one loads it and picks the
  // second install.
  TPrefs prefs(false);
  EXPECT_EQ(prefs.GetInstallKey(), str("other"));
  EXPECT_EQ(prefs.GetString("a", "", -1), str("b"));
}

}  // namespace
}  // namespace FW51
