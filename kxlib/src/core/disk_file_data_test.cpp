/*
 * Opens, writes, reads and seeks real files in the test user folder to check the disk stream. Each
 * test that touches the disk uses its own file name, so none depends on what another left behind.
 * The cases follow the rules a caller relies on: which modes create or keep a file, how signed
 * offsets travel as unsigned ones, and what a folder or a closed stream answers.
 */
#include "core/disk_file_data.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "testing/test_support.h"

namespace FW51 {
namespace {

std::string PathOf(const char* name) { return kxtest::UserDir() + "/" + name; }

TEST(DiskFileData, ModesOfTheStream) {
  const std::string path = PathOf("modes.txt");
  TDiskFileData file;
  EXPECT_FALSE(file.Open("", kFileModeRead));
  EXPECT_FALSE(file.Open(path.c_str(), kFileModeRead));
  EXPECT_FALSE(file.Open(path.c_str(), kFileModeReadUpdate));  // r+ needs the file

  ASSERT_TRUE(file.Open(path.c_str(), kFileModeWrite));
  EXPECT_EQ(file.Write("abc", 3), 3);
  file.Close();
  ASSERT_TRUE(file.Open(path.c_str(), kFileModeAppend));
  EXPECT_EQ(file.Write("de", 2), 2);
  file.Close();
  ASSERT_TRUE(file.Open(path.c_str(), kFileModeReadUpdate));
  // Update mode starts at offset 0 and does not truncate, so only the first byte of abcde is
  // replaced.
  EXPECT_EQ(file.Write("X", 1), 1);
  file.Close();

  std::string content;
  ASSERT_TRUE(kxtest::ReadFile(path, content));
  EXPECT_EQ(content, "Xbcde");

  // Any other mode reads.
  ASSERT_TRUE(file.Open(path.c_str(), 7));
  // The stream is open for reading only, so nothing is written and the five bytes stay.
  EXPECT_EQ(file.Write("Z", 1), 0);
  EXPECT_EQ(file.GetLength(), 5);
}

TEST(DiskFileData, CreatedFilesArePrivate) {
  const std::string path = PathOf("private.dat");
  TDiskFileData file;
  ASSERT_TRUE(file.Open(path.c_str(), kFileModeWrite));
  file.Close();
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  // The process umask can only clear bits, so group and others stay without access.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(DiskFileData, ReadSeekTellAndLength) {
  const std::string path = PathOf("data.bin");
  ASSERT_TRUE(kxtest::WriteFile(path, "0123456789"));
  TDiskFileData file;
  ASSERT_TRUE(file.Open(path.c_str(), kFileModeRead));
  file.Seek(3, kSeekFromStart);
  EXPECT_EQ(file.GetLength(), 10);
  EXPECT_EQ(file.Tell(), 3);  // GetLength keeps the position
  // 0xFFFFFFFF is taken as -1 from the current place: 3 - 1 = 2.
  file.Seek(static_cast<uint32_t>(-1), kSeekFromCurrent);
  EXPECT_EQ(file.Tell(), 2);
  file.Seek(static_cast<uint32_t>(-2), kSeekFromEnd);
  EXPECT_EQ(file.Tell(), 8);
  file.Seek(4, 42);  // unknown origin: from the start
  EXPECT_EQ(file.Tell(), 4);
  char buffer[16] = {};
  EXPECT_FALSE(file.IsEOF());
  // Six bytes remain from offset 4; asking for 16 runs into the end and sets the EOF flag.
  EXPECT_EQ(file.Read(buffer, sizeof buffer), 6);
  EXPECT_TRUE(file.IsEOF());
  EXPECT_EQ(file.Read(buffer, 1), 0);
}

TEST(DiskFileData, UngetPushesBackOnlyTheLastByteOnce) {
  const std::string path = PathOf("unget.txt");
  ASSERT_TRUE(kxtest::WriteFile(path, "abcdef"));
  TDiskFileData file;
  ASSERT_TRUE(file.Open(path.c_str(), kFileModeRead));
  char buffer[3] = {};
  ASSERT_EQ(file.Read(buffer, 3), 3);
  file.Unget();
  file.Unget();
  // The first Unget moves the place from 3 to 2 and forgets the byte, so the second changes
  // nothing.
  EXPECT_EQ(file.Tell(), 2);
  char byte = 0;
  ASSERT_EQ(file.Read(&byte, 1), 1);
  EXPECT_EQ(byte, 'c');
  // After a seek there is no last byte to push back.
  file.Seek(5, kSeekFromStart);
  file.Unget();
  ASSERT_EQ(file.Read(&byte, 1), 1);
  EXPECT_EQ(byte, 'f');
}

TEST(DiskFileData, AFolderOpensWithNoLengthAndNoBytes) {
  const std::string path = PathOf("folder.pvr");
  ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
  TDiskFileData file;
  ASSERT_TRUE(file.Open(path.c_str(), kFileModeRead));
  EXPECT_EQ(file.GetLength(), 0);
  char byte = 0;
  EXPECT_EQ(file.Read(&byte, 1), 0);
}

TEST(DiskFileData, ClosedStreamAnswersNeutralValues) {
  TDiskFileData file;
  char byte = 0;
  EXPECT_TRUE(file.IsEOF());
  EXPECT_EQ(file.GetLength(), 0);
  EXPECT_EQ(file.Tell(), 0);
  EXPECT_EQ(file.Read(&byte, 1), 0);
  EXPECT_EQ(file.Write(&byte, 1), 0);
  file.Seek(1, kSeekFromStart);
  file.Unget();
  EXPECT_EQ(file.GetBuffer(), nullptr);
}

}  // namespace
}  // namespace FW51
