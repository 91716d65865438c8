/*
 * Checks both decompression functions on streams packed by the test itself: output that fits the
 * first 8192 bytes, output that needs a second pass, and damaged input. The larger cases compare
 * whole contents, not just sizes, since a buffer that was written over several times could have
 * the right size and wrong bytes.
 */
#include "render/uncompress_buffer.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "render/test_images.h"

namespace FW51 {
namespace {

using testing::Deflate;
using testing::TTraceLines;

// The bytes repeat every 251 positions. 8192 is not a multiple of that, so a chunk written at the
// wrong place shows up in the comparison.
std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 % 251);
  return bytes;
}

std::string AsString(const std::vector<uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

TEST(UncompressBufferTest, SmallOutputTakesOnePass) {
  const std::string packed = Deflate("hello, hello, hello");
  std::vector<uint8_t> out(8192);
  size_t size = out.size();
  EXPECT_EQ(InflateBuffer(out.data(), &size, reinterpret_cast<const uint8_t*>(packed.data()),
                          packed.size()),
            Z_OK);
  EXPECT_EQ(size, 19u);
  const auto result = UncompressBuffer(packed.data(), packed.size());
  ASSERT_TRUE(result);
  EXPECT_EQ(AsString(*result), "hello, hello, hello");
}

TEST(UncompressBufferTest, LargeOutputIsMeasuredThenInflatedAgain) {
  for (bool gzip : {false, true}) {
    SCOPED_TRACE(gzip ? "gzip" : "zlib");
    const std::string original = Pattern(20000);
    const std::string packed = Deflate(original, gzip);
    std::vector<uint8_t> out(8192);
    // 20000 bytes do not fit in 8192, so the direct call must report the needed size along with
    // Z_BUF_ERROR.
    size_t size = out.size();
    EXPECT_EQ(InflateBuffer(out.data(), &size, reinterpret_cast<const uint8_t*>(packed.data()),
                            packed.size()),
              Z_BUF_ERROR);
    EXPECT_EQ(size, 20000u);
    const auto result = UncompressBuffer(packed.data(), packed.size());
    ASSERT_TRUE(result);
    EXPECT_EQ(AsString(*result), original);
  }
}

TEST(UncompressBufferTest, BrokenStreamsGiveNothing) {
  const std::string packed = Deflate(Pattern(30000));
  std::string corrupt = packed;
  corrupt[corrupt.size() / 2] ^= 0x55;
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"not compressed", "plain text, not a stream"},
      {"truncated", packed.substr(0, packed.size() / 2)},
      {"corrupt", corrupt},
      {"empty", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each case, so the lines checked belong to that case alone.
    TTraceLines trace;
    EXPECT_FALSE(UncompressBuffer(c.bytes.data(), c.bytes.size()));
    ASSERT_FALSE(trace.lines.empty());
    // InflateBuffer may trace its own line first, so only the last one is checked. rfind from
    // position 0 tests for a prefix and leaves the error number open.
    EXPECT_EQ(trace.lines.back().rfind("ERROR: Uncompress error ", 0), 0u);
  }
}

}  // namespace
}  // namespace FW51
