/*
 * Checks MD5 digests against fixed reference values, first for messages in memory and then for
 * files written to a temporary folder. The memory tests also compare a message given in two pieces
 * with the same message given whole. The file tests cover sizes around the read block, files that
 * cannot be read and paths of the file layer.
 */
#include "services/md5_context.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_test_fixture.h"
#include "core/system.h"
#include "testing/test_support.h"

namespace {

using FW51::testing::FileSystemTest;

// md5sum of each text, worked out with the coreutils tool.
struct TDigestCase {
  std::string bytes;
  const char* hex;
};

std::string Pattern(size_t length) {
  std::string bytes(length, '\0');
  // The bytes run 3, 10, 17 and so on, and since 7 is odd they repeat only after 256. Neighbouring
  // 64-byte blocks therefore differ, and swapped or repeated blocks would change the digest.
  for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>((i * 7 + 3) & 0xFF);
  return bytes;
}

TEST(MD5ContextTest, DigestsOfKnownMessages) {
  const TDigestCase cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const TDigestCase& c : cases) {
    TMD5Context context;
    // The empty message passes length 0, which Update ignores, so Final then digests nothing but
    // the initial state.
    context.Update(c.bytes.data(), c.bytes.size());
    ASSERT_TRUE(context.Final());
    EXPECT_STREQ(context.GetHex(), c.hex) << c.bytes;
  }
}

TEST(MD5ContextTest, PiecesGiveTheDigestOfTheWhole) {
  const std::string message = Pattern(300);
  TMD5Context whole;
  whole.Update(message.data(), message.size());
  ASSERT_TRUE(whole.Final());
  // Splits across and at the 64-byte block boundaries.
  for (size_t split : {size_t{1}, size_t{63}, size_t{64}, size_t{65}, size_t{128}, size_t{299}}) {
    TMD5Context pieces;
    pieces.Update(message.data(), split);
    pieces.Update(message.data() + split, message.size() - split);
    ASSERT_TRUE(pieces.Final());
    EXPECT_STREQ(pieces.GetHex(), whole.GetHex()) << split;
  }
  // The context is ready for the next message after Init.
  whole.Init();
  whole.Update("abc", 3);
  ASSERT_TRUE(whole.Final());
  EXPECT_STREQ(whole.GetHex(), "900150983cd24fb0d6963f7d28e17f72");
}

class MD5FileTest : public FileSystemTest {};

TEST_F(MD5FileTest, FilesOfEverySizeAroundTheReadBlock) {
  const TDigestCase cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      // head -c N /dev/zero | tr '\0' x | md5sum, N = 1024 and 1025.
      {std::string(1024, 'x'), "7265f4d211b56873a381d321f586e4a9"},
      {std::string(1025, 'x'), "41b2b8ce59ecc0c64c9c7ecaae3002c3"},
  };
  // MD5File reads 1024 bytes at a time: the third case fills exactly one read and the fourth needs
  // another for its single last byte.
  for (const TDigestCase& c : cases) {
    const std::string path = kxtest::TempRoot() + "/file.bin";
    ASSERT_TRUE(kxtest::WriteFile(path, c.bytes));
    TMD5Context context;
    const char* hex = MD5File(context, path.c_str());
    ASSERT_NE(hex, nullptr);
    EXPECT_STREQ(hex, c.hex) << c.bytes.size();
    // This compares the pointers, not the text: the result must be the context's own buffer.
    EXPECT_EQ(hex, context.GetHex());
  }
}

TEST_F(MD5FileTest, MissingFileGivesNullAndItsLine) {
  const std::string path = kxtest::TempRoot() + "/missing.zip";
  TMD5Context context;
  std::vector<std::string> lines;
  // The hook gathers the trace lines, which are compared before the later calls, since those may
  // add lines of their own.
  FW51::TSystem::TDebugOutHook hook([&lines](std::string_view line) { lines.emplace_back(line); });
  testing::internal::CaptureStdout();
  EXPECT_EQ(MD5File(context, path.c_str()), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "it traces, never prints";
  EXPECT_EQ(lines, std::vector<std::string>{path + " can't be opened"});
  // A folder opens but cannot be read: no digest either.
  EXPECT_EQ(MD5File(context, kxtest::TempRoot().c_str()), nullptr);
  EXPECT_EQ(MD5OfFile("cache:missing.zip"), FW51::str());
}

TEST_F(MD5FileTest, FileLayerPath) {
  // The fixture's Cache path and the "cache:" prefix must lead to the same file, so this also
  // tests the translation to a native path.
  ASSERT_TRUE(kxtest::WriteFile(Cache("promo/download/a.zip"), "abc"));
  EXPECT_EQ(std::string(MD5OfFile("cache:promo/download/a.zip").c_str()),
            "900150983cd24fb0d6963f7d28e17f72");
}

}  // namespace
