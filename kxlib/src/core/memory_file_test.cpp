#include "core/memory_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace FW51 {
namespace {

const char kTen[] = "0123456789";

TEST(MemoryFile, ReadsThroughItsNameAndClipsAtTheEnd) {
  TMemoryFile file;
  ASSERT_TRUE(file.Open(TMemoryFile::MakeName(kTen, 10), kFileModeRead));
  EXPECT_EQ(file.GetLength(), 10);
  file.Seek(4, kSeekFromStart);
  char buffer[100] = {};
  EXPECT_EQ(file.Read(buffer, sizeof buffer), 6);
  EXPECT_STREQ(buffer, "456789");
  EXPECT_TRUE(file.IsEOF());
  EXPECT_EQ(file.Tell(), 10);
  EXPECT_EQ(file.Read(buffer, 1), 0);
}

TEST(MemoryFile, CountNearTheTopOfTheRangeIsStillClipped) {
  TMemoryFile file;
  ASSERT_TRUE(file.Open(TMemoryFile::MakeName(kTen, 10), kFileModeRead));
  file.Seek(8, kSeekFromStart);
  char buffer[4] = {};
  // position + count wraps in 32 bits; the read must still stop at the end of the block.
  EXPECT_EQ(file.Read(buffer, UINT32_MAX - 4), 2);
  EXPECT_EQ(std::memcmp(buffer, "89", 2), 0);
}

TEST(MemoryFile, SeeksWrapAndClipToTheSize) {
  struct Case {
    uint32_t start;
    uint32_t offset;
    int origin;
    uint32_t expected;
  } cases[] = {
      {3, 2, kSeekFromCurrent, 5},
      {3, static_cast<uint32_t>(-2), kSeekFromCurrent, 1},
      {3, 7, kSeekFromStart, 7},
      {3, 50, kSeekFromStart, 10},
      {3, static_cast<uint32_t>(-4), kSeekFromEnd, 6},
      {3, 0, kSeekFromEnd, 10},
      {3, 5, 9, 3},  // unknown origin: unchanged
  };
  for (const Case& c : cases) {
    TMemoryFile file;
    ASSERT_TRUE(file.Open(TMemoryFile::MakeName(kTen, 10), kFileModeRead));
    file.Seek(c.start, kSeekFromStart);
    file.Seek(c.offset, c.origin);
    EXPECT_EQ(file.Tell(), static_cast<int>(c.expected)) << c.offset << " from " << c.origin;
  }
}

TEST(MemoryFile, UngetStepsBackAndWrapsToTheEndAtTheStart) {
  TMemoryFile file;
  ASSERT_TRUE(file.Open(TMemoryFile::MakeName(kTen, 10), kFileModeRead));
  char byte = 0;
  file.Read(&byte, 1);
  file.Unget();
  EXPECT_EQ(file.Tell(), 0);
  file.Unget();
  EXPECT_EQ(file.Tell(), 10);
  EXPECT_TRUE(file.IsEOF());
}

TEST(MemoryFile, RefusesWritingAndMalformedNames) {
  const str good = TMemoryFile::MakeName(kTen, 10);
  for (int mode : {kFileModeWrite, kFileModeAppend, kFileModeReadUpdate}) {
    TMemoryFile file;
    EXPECT_FALSE(file.Open(good, mode)) << mode;
  }
  for (const char* name : {"&0,10", "&12345", "", "12345,6", "&,4"}) {
    TMemoryFile file;
    EXPECT_FALSE(file.Open(name, kFileModeRead)) << name;
    EXPECT_EQ(file.GetLength(), 0);
  }
  TMemoryFile file;
  ASSERT_TRUE(file.Open(good, kFileModeRead));
  EXPECT_EQ(file.Write("x", 1), 0);
  EXPECT_EQ(file.GetBuffer(), nullptr);
}

TEST(MemoryFile, NameIsAddressAndSizeInDecimal) {
  const void* data = reinterpret_cast<const void*>(uintptr_t{4096});
  EXPECT_EQ(TMemoryFile::MakeName(data, 17), str("&4096,17"));
}

}  // namespace
}  // namespace FW51
