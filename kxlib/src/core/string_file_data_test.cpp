/*
 * Checks the memory-backed file through its public calls: growth, the end flag, clipping at the
 * edges and reopening. Each test makes its own object, so none depends on content left by another.
 * Exact capacities are asserted, so a change to the growth rule needs new numbers here.
 */
#include "core/string_file_data.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace FW51 {
namespace {

std::string Content(TStringFileData& file) {
  // A file not yet written to has a null buffer, which std::string must not be given; its length
  // is then 0.
  return std::string(file.GetBuffer() ? file.GetBuffer() : "", file.GetLength());
}

TEST(StringFileData, GrowsByDoublingAndKeepsContent) {
  TStringFileData file;
  ASSERT_TRUE(file.Open("buffer:", kFileModeWrite));
  EXPECT_EQ(file.GetBuffer(), nullptr);
  EXPECT_EQ(file.Write("hello", 5), 5);
  EXPECT_EQ(file.GetCapacity(), 10u);
  file.Seek(2, kSeekFromStart);
  // Needs 2 + 10 = 12 bytes. Twice the old capacity of 10 covers that, so the count is not added,
  // and the first two letters survive the move.
  EXPECT_EQ(file.Write("0123456789", 10), 10);
  EXPECT_EQ(file.GetCapacity(), 20u);
  EXPECT_EQ(file.GetLength(), 12);
  EXPECT_EQ(file.Tell(), 12);
  EXPECT_EQ(Content(file), "he0123456789");
  // Twice the capacity is not enough: twice the count is added.
  std::string big(100, 'x');
  EXPECT_EQ(file.Write(big.data(), 100), 100);
  EXPECT_EQ(file.GetCapacity(), 240u);
  EXPECT_EQ(file.GetLength(), 112);
}

TEST(StringFileData, EndOfFileFlag) {
  TStringFileData file;
  EXPECT_TRUE(file.IsEOF());
  ASSERT_TRUE(file.Open("buffer:", kFileModeWrite));
  EXPECT_FALSE(file.IsEOF());
  file.Write("abc", 3);
  file.Seek(0, kSeekFromStart);
  char buffer[8] = {};
  EXPECT_EQ(file.Read(buffer, 8), 3);
  EXPECT_TRUE(file.IsEOF());
  // Landing exactly on the length clears the flag; the next Read that finds too few bytes sets it
  // again.
  file.Seek(0, kSeekFromEnd);
  EXPECT_FALSE(file.IsEOF());
  EXPECT_EQ(file.Read(buffer, 1), 0);
  EXPECT_TRUE(file.IsEOF());
  // Seeking past the end clips and leaves the flag alone.
  file.Seek(50, kSeekFromStart);
  EXPECT_EQ(file.Tell(), 3);
  EXPECT_TRUE(file.IsEOF());
  file.Unget();
  EXPECT_EQ(file.Tell(), 2);
  EXPECT_FALSE(file.IsEOF());
  EXPECT_EQ(file.Read(buffer, 1), 1);
  EXPECT_EQ(buffer[0], 'c');
}

TEST(StringFileData, UngetAtTheStartGoesToTheEnd) {
  TStringFileData file;
  ASSERT_TRUE(file.Open("buffer:", kFileModeWrite));
  file.Write("abcd", 4);
  file.Seek(0, kSeekFromStart);
  file.Unget();
  EXPECT_EQ(file.Tell(), 4);
  EXPECT_FALSE(file.IsEOF());
}

TEST(StringFileData, ReadCountNearTheTopOfTheRangeIsClipped) {
  TStringFileData file;
  ASSERT_TRUE(file.Open("buffer:", kFileModeWrite));
  file.Write("abcd", 4);
  file.Seek(1, kSeekFromStart);
  char buffer[8] = {};
  // Only 3 bytes follow position 1, so the huge count shrinks before the copy into the 8-byte
  // array, whose zero fill ends the string.
  EXPECT_EQ(file.Read(buffer, UINT32_MAX - 2), 3);
  EXPECT_EQ(std::string(buffer), "bcd");
}

TEST(StringFileData, OpeningAgainDiscardsTheContent) {
  TStringFileData file;
  ASSERT_TRUE(file.Open("buffer:", kFileModeWrite));
  file.Write("abc", 3);
  ASSERT_TRUE(file.Open("buffer:", kFileModeWrite));
  EXPECT_EQ(file.GetLength(), 0);
  EXPECT_EQ(file.GetCapacity(), 0u);
  EXPECT_EQ(file.GetBuffer(), nullptr);
  file.Close();
  EXPECT_TRUE(file.IsEOF());
  EXPECT_EQ(file.Tell(), 0);
}

}  // namespace
}  // namespace FW51
