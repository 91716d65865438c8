/*
 * Runs the atomic save and the leftover cleanup on real folders and checks file contents, modes
 * and directory listings. Failures are provoked with a file size limit, a missing folder and an
 * empty file name; contention comes from two writer threads beside a reader, and from a folder
 * lock the test holds itself. Listing the folder after a save shows whether a temporary file
 * stayed behind.
 */
#include "core/atomic_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/file.h"
#include "testing/test_support.h"

namespace FW51 {
namespace {

namespace fs = std::filesystem;

// Gives the permission bits without the file type. A failed stat is reported as a test failure,
// and the zeroed struct then yields 0.
mode_t ModeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0);
  return info.st_mode & 07777;
}

// Every name in the folder, so a test can see that no temporary file stayed.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

TEST(AtomicFile, WritesNewFilesWithTheModeAndKeepsTheModeOfReplacedOnes) {
  const std::string path = kxtest::UserDir() + "/save.dat";
  ASSERT_TRUE(WriteFileAtomically(path, "first", 0600));
  std::string bytes;
  ASSERT_TRUE(kxtest::ReadFile(path, bytes));
  EXPECT_EQ(bytes, "first");
  EXPECT_EQ(ModeOf(path), 0600u);

  // 0640 differs from the default mode of the next save, so finding it afterwards proves that it
  // was taken from the old file.
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  // Saving no bytes is valid: the write loop does not run and an empty file replaces the old one.
  ASSERT_TRUE(WriteFileAtomically(path, std::string_view("", 0)));
  ASSERT_TRUE(kxtest::ReadFile(path, bytes));
  EXPECT_EQ(bytes, "");
  EXPECT_EQ(ModeOf(path), 0640u);
  EXPECT_EQ(Names(kxtest::UserDir()), std::vector<std::string>{"save.dat"});
}

TEST(AtomicFile, AFailedSaveLeavesTheOldFileAndNoTemporaryFile) {
  const std::string path = kxtest::UserDir() + "/save.dat";
  ASSERT_TRUE(WriteFileAtomically(path, "old"));
  {
    // 64 bytes exceed the limit of 8, so the write fails when the temporary file already exists
    // and the save has to remove it. The scope confines the limit to this one save.
    kxtest::TFileSizeLimit limit(8);
    EXPECT_FALSE(WriteFileAtomically(path, std::string(64, 'n')));
  }
  std::string bytes;
  ASSERT_TRUE(kxtest::ReadFile(path, bytes));
  EXPECT_EQ(bytes, "old");
  EXPECT_EQ(Names(kxtest::UserDir()), std::vector<std::string>{"save.dat"});

  // The native-path overload makes no folders, so opening the missing one fails.
  EXPECT_FALSE(WriteFileAtomically(kxtest::UserDir() + "/missing/save.dat", "x"));
  // Nothing follows the last "/", so the file name is empty.
  EXPECT_FALSE(WriteFileAtomically(kxtest::UserDir() + "/", "x"));
}

TEST(AtomicFile, VirtualPathsMakeTheirFoldersAndOnlyWritableRootsAreWritten) {
  SetFolderRoots(kxtest::UserDir().c_str(), kxtest::CommonDir().c_str(), "",
                 kxtest::CacheDir().c_str());
  // The str argument picks the file layer's overload; a std::string would be taken as a native
  // path.
  ASSERT_TRUE(WriteFileAtomically(str("user:a/b/save.dat"), "bytes"));
  std::string bytes;
  ASSERT_TRUE(kxtest::ReadFile(kxtest::UserDir() + "/a/b/save.dat", bytes));
  EXPECT_EQ(bytes, "bytes");
  EXPECT_TRUE(FileExists("user:a/b/save.dat"));

  EXPECT_FALSE(WriteFileAtomically(str("common:save.dat"), "x"));
  EXPECT_FALSE(WriteFileAtomically(str("user:../escape.dat"), "x"));
  EXPECT_FALSE(fs::exists(kxtest::CommonDir() + "/save.dat"));
  // The roots outlive the test, so they are emptied for the tests that follow.
  SetFolderRoots("", "", "", "");
}

TEST(AtomicFile, ConcurrentWritersLeaveOneWholeFileForEveryReader) {
  const std::string path = kxtest::UserDir() + "/shared.dat";
  // The two contents differ in letter and in length, so a mixed or a shortened file equals
  // neither.
  const std::string a(64 * 1024, 'a');
  const std::string b(96 * 1024, 'b');
  // The file has to exist before the reader starts, because a failed read counts as torn.
  ASSERT_TRUE(WriteFileAtomically(path, a));
  std::atomic<bool> stop{false};
  std::atomic<int> torn{0};
  std::thread reader([&] {
    while (!stop) {
      std::string bytes;
      // A rename replaces the file in one step, so there is no moment at which the path may be
      // missing.
      if (!kxtest::ReadFile(path, bytes) || (bytes != a && bytes != b)) ++torn;
    }
  });
  auto writer = [&](const std::string& bytes) {
    // Each save opens the folder anew, so flock also serialises threads of one process.
    for (int i = 0; i < 100; ++i) EXPECT_TRUE(WriteFileAtomically(path, bytes));
  };
  std::thread first(writer, a);
  std::thread second(writer, b);
  first.join();
  second.join();
  // Set only after both writers are joined, which keeps the reader running through all their
  // saves.
  stop = true;
  reader.join();
  EXPECT_EQ(torn.load(), 0);
  EXPECT_EQ(Names(kxtest::UserDir()), std::vector<std::string>{"shared.dat"});
}

TEST(AtomicFile, LeftoverNamesAreRecognised) {
  EXPECT_TRUE(IsAtomicWriteLeftover(".prefs.dat.tmp-a1B2c3"));
  EXPECT_FALSE(IsAtomicWriteLeftover("prefs.dat"));
  EXPECT_FALSE(IsAtomicWriteLeftover(".prefs.dat"));
  EXPECT_FALSE(IsAtomicWriteLeftover("prefs.dat.tmp-a1B2c3"));
  // Only 11 characters, below the minimum of 13: no file name is left between the leading dot and
  // the infix.
  EXPECT_FALSE(IsAtomicWriteLeftover(".tmp-abcdef"));
}

// What saves killed half-way left goes at the next start, in every folder below; everything
// else stays, and a folder another program is saving into right now is left for later.
TEST(AtomicFile, LeftoversOfKilledSavesAreRemoved) {
  const std::string root = kxtest::UserDir();
  const std::vector<std::string> leftovers = {".prefs.dat.tmp-a1B2c3",
                                              "deep/er/.x.json.tmp-zzzzzz"};
  // Near misses: ".prefs.dat" lacks the infix and "prefs.dat.tmp-a1B2c3" lacks the leading dot.
  const std::vector<std::string> kept = {"prefs.dat", ".prefs.dat", "prefs.dat.tmp-a1B2c3",
                                         "deep/notes.txt", "busy/keep.txt"};
  for (const std::string& name : leftovers) ASSERT_TRUE(kxtest::WriteFile(root + "/" + name, "x"));
  for (const std::string& name : kept) ASSERT_TRUE(kxtest::WriteFile(root + "/" + name, "x"));
  // A save in progress in another program holds its folder's lock.
  ASSERT_TRUE(kxtest::WriteFile(root + "/busy/.keep.txt.tmp-Q1w2E3", "being written"));
  const int busy = open((root + "/busy").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(busy, 0);
  ASSERT_EQ(flock(busy, LOCK_EX), 0);
  // flock tells open descriptions apart, so this one stands for another program's.
  EXPECT_EQ(RemoveAtomicWriteLeftovers(root), 2);
  for (const std::string& name : leftovers) EXPECT_FALSE(fs::exists(root + "/" + name)) << name;
  for (const std::string& name : kept) EXPECT_TRUE(fs::exists(root + "/" + name)) << name;
  EXPECT_TRUE(fs::exists(root + "/busy/.keep.txt.tmp-Q1w2E3"));
  // Closing the only descriptor of this open description releases the lock, so the next pass can
  // enter the folder and delete the third leftover.
  close(busy);
  EXPECT_EQ(RemoveAtomicWriteLeftovers(root), 1);
  EXPECT_FALSE(fs::exists(root + "/busy/.keep.txt.tmp-Q1w2E3"));
  // A folder that does not exist counts as nothing to remove.
  EXPECT_EQ(RemoveAtomicWriteLeftovers(root + "/missing"), 0);
}

}  // namespace
}  // namespace FW51
