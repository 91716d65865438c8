/*
 * Builds packs in memory, writes them under the temporary root and checks how they are mounted and
 * read back. The plain tests mount one pack into a map of their own; the flat-file tests open the
 * native name that mounting produced and check reading, seeking and ungetting inside one entry.
 * The tests on the file system fixture instead put packs among the assets and let BuildFileMap
 * find them, so they also cover mounting order, loose files and exclusion. The list of mounted
 * packs belongs to the process and keeps growing from test to test, so a test compares indexes and
 * counts with GetPackCount and expects no fixed number.
 */
#include "core/pack_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/file_test_fixture.h"
#include "core/flat_file.h"
#include "testing/test_support.h"

namespace FW51 {
namespace {

using testing::FileSystemTest;

// Uses EXPECT_TRUE because gtest's ASSERT macros work only in functions returning void; after a
// failure the bytes are still returned and the calling test goes on.
std::string Pack(const std::vector<TPackSource>& entries) {
  std::string bytes;
  EXPECT_TRUE(BuildPack(entries, bytes));
  return bytes;
}

// Overwrites four bytes in place, low byte first, to forge a field of a finished pack. The string
// must already reach at least to at + 3, since nothing is grown here.
void PutLE32(std::string& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

TEST(PackFile, BuildPackLaysOutHeaderDirectoryAndData) {
  const std::string bytes = Pack({{"a.txt", "AA"}, {"Dir/B.bin", "bbb"}});
  // 8 header bytes, records of 1 + name + 8 bytes, then the data in order.
  const size_t dataStart = 8 + (1 + 5 + 8) + (1 + 9 + 8);
  // The data starts at 8 + 14 + 18 = 40, so the whole pack is 45 bytes.
  ASSERT_EQ(bytes.size(), dataStart + 5);
  EXPECT_EQ(bytes.substr(0, 4), "KXPK");
  EXPECT_EQ(bytes[4], 2);
  EXPECT_EQ(bytes[8], 5);
  EXPECT_EQ(bytes.substr(9, 5), "a.txt");
  // The first record starts at 8, and after its length byte and five name bytes come the offset at
  // 14 and the size at 18. Offsets count from the start of the pack, so the first entry's is 40,
  // not 0.
  EXPECT_EQ(static_cast<unsigned char>(bytes[14]), dataStart);
  EXPECT_EQ(bytes[18], 2);
  EXPECT_EQ(bytes.substr(dataStart), "AAbbb");

  std::string out;
  EXPECT_FALSE(BuildPack({{"", "x"}}, out));
  // The name length is stored in one byte, so 255 is the longest name and 256 is refused.
  EXPECT_FALSE(BuildPack({{std::string(256, 'n'), "x"}}, out));
  EXPECT_TRUE(BuildPack({{std::string(255, 'n'), "x"}}, out));
}

TEST(PackFile, MountPackFillsTheMapWithEntryForms) {
  const std::string path = kxtest::TempRoot() + "/one.kxp";
  ASSERT_TRUE(kxtest::WriteFile(path, Pack({{"Scripts/Main.LUA", "lua"}, {"x", "12345"}})));
  TFileMap map;
  // Packs mounted by earlier tests are still in the list, so the next new pack gets the current
  // count as its index.
  const int index = GetPackCount();
  ASSERT_TRUE(MountPack(map, ("::" + path).c_str()));
  EXPECT_EQ(GetPackCount(), index + 1);
  str packPath;
  ASSERT_TRUE(GetPackPath(index, packPath));
  EXPECT_EQ(packPath, str(("::" + path).c_str()));
  ASSERT_EQ(map.size(), 2u);
  const TFileEntry& entry = map.at("scripts/main.lua");
  EXPECT_EQ(entry.kind, TFileKind::kPack);
  // The first entry's data follows the 8 header bytes and records of 25 and 10 bytes, which puts
  // it at 43.
  EXPECT_EQ(entry.native, TFlatFile::MakeName(index, 8 + (1 + 16 + 8) + (1 + 1 + 8), 3));
  EXPECT_EQ(entry.native, str::Format("@%d:%d,%d", index, 43, 3));
  // Mounting the same pack again keeps its index.
  TFileMap again;
  ASSERT_TRUE(MountPack(again, ("::" + path).c_str()));
  EXPECT_EQ(GetPackCount(), index + 1);
  // The maps are equal because the index is part of the native name: a second index for the same
  // pack would change every entry.
  EXPECT_EQ(again, map);
  EXPECT_FALSE(GetPackPath(-1, packPath));
  EXPECT_FALSE(GetPackPath(GetPackCount(), packPath));
}

TEST(PackFile, DamagedPacksMountNothing) {
  std::string good = Pack({{"a", "AAAA"}, {"b", "BBBB"}});
  // Cuts the pack 5 bytes into the second record, at 23 bytes. The 15 bytes after the header have
  // room for one record of the minimum 9 bytes, so the count of 2 is refused before a record is
  // read.
  std::string truncated = good.substr(0, 8 + 10 + 5);
  std::string badMagic = good;
  badMagic[0] = 'Z';
  std::string hugeCount = good;
  // Puts a huge number in the count field at byte 4. The intact pack is 36 bytes, which allows at
  // most (36 - 8) / 9 = 3 records, so the directory is refused without reserving or looping.
  PutLE32(hugeCount, 4, 0x7fffffff);
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"empty", ""},           {"short", "KXP"},
      {"magic only", "KXPK"},  {"truncated", truncated},
      {"bad magic", badMagic}, {"huge count", hugeCount}};
  for (const auto& [name, bytes] : cases) {
    const std::string path = kxtest::TempRoot() + "/damaged.kxp";
    ASSERT_TRUE(kxtest::WriteFile(path, bytes));
    TFileMap map;
    const int before = GetPackCount();
    EXPECT_FALSE(MountPack(map, ("::" + path).c_str())) << name;
    EXPECT_TRUE(map.empty()) << name;
    // The directory is read in full before the path joins the list, so a refused pack uses up no
    // index.
    EXPECT_EQ(GetPackCount(), before) << name;
  }
  TFileMap map;
  EXPECT_FALSE(MountPack(map, "::/nonexistent/pack.kxp"));
}

// Both names become "same" when lower-cased, and records enter the map in directory order, so the
// second assignment replaces the first.
TEST(PackFile, LaterRecordOfTheSameNameWins) {
  const std::string path = kxtest::TempRoot() + "/dup.kxp";
  ASSERT_TRUE(kxtest::WriteFile(path, Pack({{"same", "first"}, {"SAME", "second"}})));
  TFileMap map;
  ASSERT_TRUE(MountPack(map, ("::" + path).c_str()));
  TFlatFile entry;
  ASSERT_TRUE(entry.Open(map.at("same").native, kFileModeRead));
  char buffer[16] = {};
  EXPECT_EQ(entry.Read(buffer, sizeof buffer), 6);
  EXPECT_EQ(std::string(buffer), "second");
}

// Mounts a pack with another entry in front, so that the tested entry starts neither at the pack's
// start nor at the start of its data: the directory ends at 8 + 12 + 14 = 34, "pad" takes four
// bytes, and "entry" has offset 38 and size 10. Positions in the tests count from the entry's own
// start.
class FlatFileTest : public FileSystemTest {
 protected:
  void SetUp() override {
    FileSystemTest::SetUp();
    const std::string path = kxtest::TempRoot() + "/flat.kxp";
    ASSERT_TRUE(kxtest::WriteFile(path, Pack({{"pad", "<<<<"}, {"entry", "0123456789"}})));
    TFileMap map;
    ASSERT_TRUE(MountPack(map, ("::" + path).c_str()));
    mName = map.at("entry").native;
  }
  str mName;
};

TEST_F(FlatFileTest, ReadsOnlyItsEntry) {
  TFlatFile file;
  ASSERT_TRUE(file.Open(mName, kFileModeRead));
  EXPECT_EQ(file.GetLength(), 10);
  EXPECT_FALSE(file.IsEOF());
  char buffer[32] = {};
  file.Seek(4, kSeekFromStart);
  EXPECT_EQ(file.Read(buffer, sizeof buffer), 6);
  EXPECT_EQ(std::string(buffer), "456789");
  EXPECT_TRUE(file.IsEOF());
  EXPECT_EQ(file.Tell(), 10);
  // At the end even the largest count must give 0, so position plus count may not wrap around.
  EXPECT_EQ(file.Read(buffer, UINT32_MAX), 0);
  EXPECT_EQ(file.Write("x", 1), 0);
  EXPECT_EQ(file.GetBuffer(), nullptr);
}

TEST_F(FlatFileTest, SeekClipsAndClearsTheEndFlag) {
  TFlatFile file;
  ASSERT_TRUE(file.Open(mName, kFileModeRead));
  char buffer[16] = {};
  file.Read(buffer, sizeof buffer);
  ASSERT_TRUE(file.IsEOF());
  // A target past the end is clipped to the length, 10, which still counts as the end.
  file.Seek(50, kSeekFromStart);
  EXPECT_EQ(file.Tell(), 10);
  EXPECT_TRUE(file.IsEOF());
  // Offsets are passed unsigned, and a negative one arrives as its 32-bit pattern: -3 from the end
  // of 10 gives 7, then -2 from there gives 5.
  file.Seek(static_cast<uint32_t>(-3), kSeekFromEnd);
  EXPECT_EQ(file.Tell(), 7);
  EXPECT_FALSE(file.IsEOF());
  file.Seek(static_cast<uint32_t>(-2), kSeekFromCurrent);
  // 99 is no known origin, so the position stays at 5.
  file.Seek(1, 99);
  EXPECT_EQ(file.Tell(), 5);
  EXPECT_EQ(file.Read(buffer, 2), 2);
  EXPECT_EQ(std::string(buffer, 2), "56");
}

TEST_F(FlatFileTest, UngetRereadsTheLastByteAlsoAfterASeek) {
  TFlatFile file;
  ASSERT_TRUE(file.Open(mName, kFileModeRead));
  file.Unget();  // at the start: nothing
  EXPECT_EQ(file.Tell(), 0);
  char byte = 0;
  file.Read(&byte, 1);
  file.Read(&byte, 1);
  file.Unget();
  EXPECT_EQ(file.Tell(), 1);
  ASSERT_EQ(file.Read(&byte, 1), 1);
  EXPECT_EQ(byte, '1');
  // After a seek, Unget steps back from the new position, 6, to 5; it does not return to the byte
  // read last.
  file.Seek(6, kSeekFromStart);
  file.Unget();
  ASSERT_EQ(file.Read(&byte, 1), 1);
  EXPECT_EQ(byte, '5');
}

TEST_F(FlatFileTest, WritingModeOpensButStoresNothing) {
  TFlatFile file;
  ASSERT_TRUE(file.Open(mName, kFileModeWrite));
  EXPECT_EQ(file.Write("zz", 2), 0);
  char buffer[4] = {};
  EXPECT_EQ(file.Read(buffer, 2), 2);
  EXPECT_EQ(std::string(buffer), "01");
}

TEST_F(FlatFileTest, BadNamesFail) {
  // The names lack the "@", a numeric index or the size, or carry an index outside the pack list,
  // such as 99999 or -1.
  for (const char* name : {"", "@", "@x:0,1", "@99999:0,1", "@-1:0,1", "0:0,1", "@0:12"}) {
    TFlatFile file;
    EXPECT_FALSE(file.Open(name, kFileModeRead)) << name;
    EXPECT_TRUE(file.IsEOF());
    EXPECT_EQ(file.GetLength(), 0);
  }
}

TEST_F(FlatFileTest, EntryReachingPastThePackEndStopsThere) {
  const std::string path = kxtest::TempRoot() + "/short.kxp";
  std::string bytes = Pack({{"cut", "abcdef"}});
  // The size field follows 8 header bytes, the length byte, three name bytes and the offset, so it
  // starts at 16. Mounting does not compare sizes with the pack's length; the limit shows when the
  // entry is read, after its 6 real bytes.
  PutLE32(bytes, 8 + 1 + 3 + 4, 100);  // the size claims 100 bytes
  ASSERT_TRUE(kxtest::WriteFile(path, bytes));
  TFileMap map;
  ASSERT_TRUE(MountPack(map, ("::" + path).c_str()));
  TFlatFile file;
  ASSERT_TRUE(file.Open(map.at("cut").native, kFileModeRead));
  char buffer[8] = {};
  EXPECT_EQ(file.Read(buffer, 4), 4);
  EXPECT_FALSE(file.IsEOF());
  EXPECT_EQ(file.Read(buffer, 8), 2);
  EXPECT_TRUE(file.IsEOF());
  EXPECT_EQ(file.Tell(), 6);
}

// "a.kxp" mounts before "b.kxp", so the shared key ends up with b's entry while a's other entry
// stays. Rebuilding the map after adding a loose file shows that the loose file takes the key.
TEST_F(FileSystemTest, LaterPackWinsAndALooseFileWinsOverBoth) {
  ASSERT_TRUE(kxtest::WriteFile(Asset("a.kxp"), Pack({{"data/x.txt", "from a"}, {"a.only", "A"}})));
  ASSERT_TRUE(kxtest::WriteFile(Asset("b.kxp"), Pack({{"Data/X.txt", "from b"}})));
  BuildFileMap();
  EXPECT_EQ(ReadAll("data/x.txt"), "from b");
  EXPECT_EQ(ReadAll("assets/data/x.txt"), "from b");
  EXPECT_EQ(ReadAll("a.only"), "A");

  ASSERT_TRUE(kxtest::WriteFile(Asset("data/x.txt"), "loose"));
  ClearFileMap();
  BuildFileMap();
  EXPECT_EQ(ReadAll("data/x.txt"), "loose");
}

TEST_F(FileSystemTest, PackEntriesAreReadOnlyAndCannotBeDeleted) {
  ASSERT_TRUE(kxtest::WriteFile(Asset("p.kxp"), Pack({{"e.txt", "entry"}})));
  BuildFileMap();
  EXPECT_TRUE(FileExists("e.txt"));
  EXPECT_FALSE(DeleteFile("e.txt"));
  TFile file;
  // Opening a pack entry for writing succeeds, so a caller notices the refusal by the 0 that Write
  // returns.
  ASSERT_TRUE(file.Open("e.txt", kFileModeWrite));
  EXPECT_EQ(file.Write("x", 1), 0);
  EXPECT_EQ(ReadAll("e.txt"), "entry");
  // The stdio functions work over pack entries too.
  TFile* handle = FileOpen("e.txt", kFileModeRead);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(FileGetc(handle), 'e');
  FileUngetc(handle);
  EXPECT_EQ(FileGetc(handle), 'e');
  FileClose(handle);
}

TEST_F(FileSystemTest, PacksMountInNameOrderFromTheAssetRootOnly) {
  // Any name holding ".kxp" is a pack; "b.kxp.old" sorts after "b.kxp" and so wins.
  ASSERT_TRUE(kxtest::WriteFile(Asset("b.kxp"), Pack({{"k", "b"}})));
  ASSERT_TRUE(kxtest::WriteFile(Asset("b.kxp.old"), Pack({{"k", "old"}})));
  // A pack in a subfolder is not mounted, so "c" is missing, yet the pack itself is still listed
  // as an ordinary file.
  ASSERT_TRUE(kxtest::WriteFile(Asset("sub/c.kxp"), Pack({{"k", "sub"}, {"c", "c"}})));
  // Here ".kxp" is in a folder's name; the file inside must stay reachable by its path.
  ASSERT_TRUE(kxtest::WriteFile(Asset("folder.kxp/x"), "folder"));
  BuildFileMap();
  EXPECT_EQ(ReadAll("k"), "old");
  EXPECT_FALSE(FileExists("c"));
  EXPECT_TRUE(FileExists("sub/c.kxp"));
  EXPECT_EQ(ReadAll("folder.kxp/x"), "folder");
}

TEST_F(FileSystemTest, ExclusionListHidesPackedKeysToo) {
  ASSERT_TRUE(kxtest::WriteFile(Asset("p.kxp"), Pack({{"Secret.txt", "s"}, {"open.txt", "o"}})));
  // The list holds the lower-cased key; the packed name "Secret.txt" matches because names are
  // lower-cased before the exclusion check.
  ASSERT_TRUE(kxtest::WriteFile(kxtest::TempRoot() + "/final.txt", "secret.txt"));
  BuildFileMap();
  EXPECT_FALSE(FileExists("secret.txt"));
  EXPECT_EQ(ReadAll("open.txt"), "o");
}

TEST_F(FileSystemTest, PackHeldInAMemoryFileMounts) {
  // Static, so the bytes handed over by pointer stay valid after the test returns.
  static const std::string bytes = Pack({{"m.txt", "from memory"}});
  AddMemoryFile("mem.kxp", bytes.data(), static_cast<unsigned>(bytes.size()));
  TFileMap map;
  ASSERT_TRUE(MountPack(map, "mem.kxp"));
  TFlatFile file;
  ASSERT_TRUE(file.Open(map.at("m.txt").native, kFileModeRead));
  char buffer[16] = {};
  EXPECT_EQ(file.Read(buffer, sizeof buffer), 11);
  EXPECT_EQ(std::string(buffer), "from memory");
}

}  // namespace
}  // namespace FW51
