/*
 * Builds small zip archives on disk with minizip, hands them to UnzipFile and then checks through
 * the native file system what was written. The archives lie under the fixture's temporary root and
 * mostly go in with a "::" prefix, while destinations name an area such as "cache:" or "user:".
 * Tests of refused archives look at the files left behind as well as at the false result, because
 * a failed call may still have written something. The damaged archives are made valid first and
 * then altered in a few chosen bytes.
 */
#include <gtest/gtest.h>
#include <minizip/zip.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/file.h"
#include "core/file_test_fixture.h"
#include "testing/test_support.h"

namespace FW51 {
namespace {

namespace fs = std::filesystem;
using testing::FileSystemTest;

struct ZipEntry {
  std::string name;
  std::string bytes;
};

// Writes a zip archive; method 0 stores the entries, Z_DEFLATED compresses them.
void MakeZip(const std::string& path, const std::vector<ZipEntry>& entries,
             int method = Z_DEFLATED) {
  // zipOpen creates the file but not its folders, so the parent folder has to exist first.
  fs::create_directories(fs::path(path).parent_path());
  zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
  // A failing ASSERT returns only from this helper: the test is marked as failed, but the caller
  // carries on.
  ASSERT_NE(zip, nullptr);
  for (const ZipEntry& entry : entries) {
    ASSERT_EQ(zipOpenNewFileInZip(zip, entry.name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr,
                                  method, Z_DEFAULT_COMPRESSION),
              ZIP_OK);
    // An empty entry is opened and closed without a write. A name with a closing slash, such as
    // "dir/", becomes a folder entry this way.
    if (!entry.bytes.empty()) {
      ASSERT_EQ(zipWriteInFileInZip(zip, entry.bytes.data(), entry.bytes.size()), ZIP_OK);
    }
    ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
  }
  ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

// The marker text keeps a file that cannot be read apart from an empty one, so a result of ""
// proves that the file exists.
std::string ReadNative(const std::string& path) {
  std::string out;
  return kxtest::ReadFile(path, out) ? out : "<missing>";
}

// Lists regular files only, so empty folders go unnoticed. The paths are relative to the folder
// and sorted, because directory iteration has no fixed order. A missing folder sets ec and gives
// an empty list.
std::vector<std::string> FilesBelow(const std::string& folder) {
  std::vector<std::string> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_regular_file()) files.push_back(fs::relative(it->path(), folder).string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST_F(FileSystemTest, UnzipExtractsFilesBelowTheDestination) {
  const std::string archive = kxtest::TempRoot() + "/content.zip";
  MakeZip(
      archive,
      {{"a.txt", "alpha"}, {"dir/", ""}, {"dir/b.txt", std::string(5000, 'b')}, {"empty.txt", ""}});
  EXPECT_TRUE(UnzipFile(("::" + archive).c_str(), "cache:promo/"));
  EXPECT_EQ(ReadNative(Cache("promo/a.txt")), "alpha");
  // 5000 equal bytes deflate to a much shorter stream, so the full length shows that the entry was
  // really inflated.
  EXPECT_EQ(ReadNative(Cache("promo/dir/b.txt")), std::string(5000, 'b'));
  EXPECT_EQ(ReadNative(Cache("promo/empty.txt")), "");
  EXPECT_EQ(FilesBelow(kxtest::CacheDir()),
            (std::vector<std::string>{"promo/a.txt", "promo/dir/b.txt", "promo/empty.txt"}));
}

TEST_F(FileSystemTest, UnzipJoinsDestinationAndNameWithoutASeparator) {
  const std::string archive = kxtest::TempRoot() + "/content.zip";
  MakeZip(archive, {{"name.txt", "n"}});
  // The destination is a plain prefix: "user:pre_" and "name.txt" give "pre_name.txt" in the user
  // area. A caller that means a folder has to end it with a slash.
  EXPECT_TRUE(UnzipFile(("::" + archive).c_str(), "user:pre_"));
  EXPECT_EQ(ReadNative(User("pre_name.txt")), "n");
}

TEST_F(FileSystemTest, UnzipReadsArchivesThroughTheFileLayer) {
  const std::string archive = kxtest::TempRoot() + "/content.zip";
  MakeZip(archive, {{"m.txt", "from memory"}}, 0);
  // Static storage keeps the bytes in place after the test ends, as AddMemoryFile is given only a
  // pointer and a length.
  static std::string bytes;
  ASSERT_TRUE(kxtest::ReadFile(archive, bytes));
  AddMemoryFile("downloads/content.zip", bytes.data(), static_cast<unsigned>(bytes.size()));
  EXPECT_TRUE(UnzipFile("downloads/content.zip", "cache:"));
  EXPECT_EQ(ReadNative(Cache("m.txt")), "from memory");
}

TEST_F(FileSystemTest, UnzipRefusesNamesLeavingTheDestination) {
  // The names cover a direct climb, a climb hidden behind a folder ("ok/../../evil" goes down one
  // and up two), an absolute path, the same with backslashes, and a bare "..".
  const std::vector<std::string> badNames = {"../evil", "ok/../../evil",     "/abs/evil",
                                             "\\evil",  "dir\\..\\..\\evil", ".."};
  for (const std::string& name : badNames) {
    // One path serves each round, since APPEND_STATUS_CREATE makes MakeZip start the file afresh.
    const std::string archive = kxtest::TempRoot() + "/bad.zip";
    MakeZip(archive, {{"first.txt", "1"}, {name, "evil"}});
    EXPECT_FALSE(UnzipFile(("::" + archive).c_str(), "cache:out/")) << name;
    // Nothing is extracted, not even the good entry before the bad one.
    EXPECT_EQ(FilesBelow(kxtest::TempRoot() + "/cache"), std::vector<std::string>{}) << name;
    EXPECT_FALSE(fs::exists(kxtest::TempRoot() + "/evil")) << name;
    EXPECT_FALSE(fs::exists(kxtest::TempRoot() + "/cache/evil")) << name;
    EXPECT_FALSE(fs::exists("/abs/evil")) << name;
  }
}

TEST_F(FileSystemTest, UnzipDoesNotFollowALinkOutOfTheDestination) {
  const std::string outside = kxtest::TempRoot() + "/outside";
  fs::create_directories(outside);
  fs::create_directories(Cache("out"));
  fs::create_directory_symlink(outside, Cache("out/link"));
  const std::string archive = kxtest::TempRoot() + "/link.zip";
  // This name holds no ".." and would pass a check of its text alone; the link already on disk is
  // what leads outside.
  MakeZip(archive, {{"link/evil.txt", "evil"}});
  EXPECT_FALSE(UnzipFile(("::" + archive).c_str(), "cache:out/"));
  EXPECT_FALSE(fs::exists(outside + "/evil.txt"));
}

TEST_F(FileSystemTest, UnzipRefusesDestinationsOutsideTheWritableAreas) {
  const std::string archive = kxtest::TempRoot() + "/content.zip";
  MakeZip(archive, {{"a.txt", "a"}});
  // "user:../" leaves its area, while "user:a/../" only comes back to the area's root; both are
  // refused.
  for (const char* destination : {"common:", "assets/x/", "::/tmp/", "user:../", "user:a/../"}) {
    EXPECT_FALSE(UnzipFile(("::" + archive).c_str(), destination)) << destination;
  }
  EXPECT_EQ(FilesBelow(kxtest::TempRoot() + "/common"), std::vector<std::string>{});
  EXPECT_FALSE(fs::exists(kxtest::TempRoot() + "/a.txt"));
}

TEST_F(FileSystemTest, UnzipFailsOnMissingOrBrokenArchives) {
  EXPECT_FALSE(UnzipFile("::/nonexistent.zip", "cache:"));
  const std::string notZip = kxtest::TempRoot() + "/not.zip";
  // Unlike the path above, this file exists and can be opened, but it holds no zip directory.
  ASSERT_TRUE(kxtest::WriteFile(notZip, "this is not a zip archive at all"));
  EXPECT_FALSE(UnzipFile(("::" + notZip).c_str(), "cache:"));
  EXPECT_EQ(FilesBelow(kxtest::CacheDir()), std::vector<std::string>{});
}

TEST_F(FileSystemTest, UnzipKeepsNoFileWhoseChecksumFails) {
  const std::string archive = kxtest::TempRoot() + "/crc.zip";
  const std::string payload = "stored payload that will be damaged";
  MakeZip(archive, {{"good.txt", "fine"}, {"bad.txt", payload}}, 0);
  std::string bytes;
  ASSERT_TRUE(kxtest::ReadFile(archive, bytes));
  const size_t at = bytes.find(payload);
  ASSERT_NE(at, std::string::npos);
  // The entry is stored, so its text can be found in the archive as it is. Flipping one bit turns
  // the "r" of "stored" into "R": the size still fits and only the checksum differs.
  bytes[at + 3] ^= 0x20;
  ASSERT_TRUE(kxtest::WriteFile(archive, bytes));
  EXPECT_FALSE(UnzipFile(("::" + archive).c_str(), "cache:"));
  // An entry extracted before the damaged one stays, unlike in the test of bad names, where
  // nothing may be left.
  EXPECT_EQ(ReadNative(Cache("good.txt")), "fine");
  EXPECT_FALSE(fs::exists(Cache("bad.txt")));
}

TEST_F(FileSystemTest, UnzipRefusesEntriesAboveTheSizeCap) {
  const std::string archive = kxtest::TempRoot() + "/big.zip";
  MakeZip(archive, {{"small.txt", "s"}, {"big.bin", "claims to be huge"}}, 0);
  std::string bytes;
  ASSERT_TRUE(kxtest::ReadFile(archive, bytes));
  // Raise the uncompressed size of "big.bin" in the central directory to 1 GiB.
  const size_t central = bytes.rfind("big.bin") - 46;  // fixed part of a central record
  // The name also stands in the entry's local header; rfind takes the last copy, in the central
  // directory. The signature confirms that a record begins 46 bytes before it.
  ASSERT_EQ(bytes.compare(central, 4, std::string("PK\x01\x02", 4)), 0);
  const uint32_t huge = 1u << 30;
  // The uncompressed size is a little-endian word at offset 24 of the record; 1 << 30 is written
  // as 00 00 00 40.
  for (int i = 0; i < 4; ++i) bytes[central + 24 + i] = static_cast<char>(huge >> (8 * i));
  ASSERT_TRUE(kxtest::WriteFile(archive, bytes));
  EXPECT_FALSE(UnzipFile(("::" + archive).c_str(), "cache:"));
  // "small.txt" comes first and is still absent, so a size over the cap fails the archive as a
  // whole.
  EXPECT_EQ(FilesBelow(kxtest::CacheDir()), std::vector<std::string>{});
}

}  // namespace
}  // namespace FW51
