/*
 * Tests the ZXML container from both sides: texts packed by PackZxml have to come back unchanged,
 * and containers put together by hand have to be accepted or refused depending on whether header
 * and stream agree. Header writes the leading twelve bytes with whatever sizes a case needs, so
 * one field can be wrong while the rest stays valid. Gzip supplies a stream format that PackZxml
 * does not produce.
 */
#include "core/zxml.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

namespace FW51 {
namespace {

// Header(1, 256) gives the magic, then 01 00 00 00 and 00 01 00 00.
std::string Header(uint32_t packed, uint32_t unpacked) {
  std::string out(kZxmlMagic);
  for (uint32_t v : {packed, unpacked}) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  }
  return out;
}

// A gzip stream of the text, made with zlib's gzip wrapper.
std::string Gzip(const std::string& text) {
  z_stream s{};
  // 15 is the largest window; adding 16 makes zlib write a gzip header and trailer in place of its
  // own.
  EXPECT_EQ(deflateInit2(&s, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // A single deflate call reaches Z_STREAM_END only if the whole output fits, hence the bound with
  // some room on top.
  std::string out(deflateBound(&s, text.size()) + 32, '\0');
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  s.avail_in = static_cast<uInt>(text.size());
  s.next_out = reinterpret_cast<Bytef*>(out.data());
  s.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&s, Z_FINISH), Z_STREAM_END);
  out.resize(s.total_out);
  deflateEnd(&s);
  return out;
}

const std::string kText =
    "<?xml version=\"1.0\"?>\n<root a=\"1\">\n    <child>text</child>\n</root>\n";

TEST(ZxmlTest, PackedTextUnpacksToItself) {
  std::string container = PackZxml(kText);
  ASSERT_GT(container.size(), kZxmlHeaderSize);
  EXPECT_TRUE(IsZxml(container.data(), container.size()));
  TZxmlHeader header;
  ASSERT_TRUE(ReadZxmlHeader(container.data(), container.size(), header));
  EXPECT_EQ(header.packedSize, container.size() - kZxmlHeaderSize);
  EXPECT_EQ(header.unpackedSize, kText.size());
  std::string text;
  ASSERT_TRUE(UnpackZxml(container.data(), container.size(), text));
  EXPECT_EQ(text, kText);
  // zlib format with its header (0x78 ...), as zlib's one-call compression makes it.
  EXPECT_EQ(static_cast<unsigned char>(container[kZxmlHeaderSize]), 0x78);

  // An empty text still makes a container with a short zlib stream. InflateExact then starts with
  // no output room at all.
  std::string empty = PackZxml("");
  ASSERT_TRUE(UnpackZxml(empty.data(), empty.size(), text));
  EXPECT_EQ(text, "");
}

TEST(ZxmlTest, GzipStreamIsAcceptedToo) {
  std::string gz = Gzip(kText);
  std::string container =
      Header(static_cast<uint32_t>(gz.size()), static_cast<uint32_t>(kText.size())) + gz;
  std::string text;
  ASSERT_TRUE(UnpackZxml(container.data(), container.size(), text));
  EXPECT_EQ(text, kText);
}

// With unpacked - 1 the stream spills its last byte into the spare one, and with unpacked + 1 it
// ends a byte early; both times total_out differs from the header's size.
TEST(ZxmlTest, HeaderAndStreamMustAgree) {
  std::string good = PackZxml(kText);
  std::string stream = good.substr(kZxmlHeaderSize);
  uint32_t packed = static_cast<uint32_t>(stream.size());
  uint32_t unpacked = static_cast<uint32_t>(kText.size());
  // "header cut short" keeps 10 bytes, so the magic is whole but the second size is not. In "over
  // the cap" the packed size is large enough to satisfy the ratio, which leaves the cap to make
  // the sizes implausible.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"unpacked size too small", Header(packed, unpacked - 1) + stream},
      {"unpacked size too large", Header(packed, unpacked + 1) + stream},
      {"packed size beyond the bytes", Header(packed + 1, unpacked) + stream},
      {"stream cut short", Header(packed - 4, unpacked) + stream.substr(0, packed - 4)},
      {"corrupt stream", Header(packed, unpacked) + std::string(packed, 'x')},
      {"header cut short", good.substr(0, 10)},
      {"magic only", std::string(kZxmlMagic)},
      {"not a container", "<root/>" + std::string(20, ' ')},
      // Far more than any packed size could hold: refused before anything is allocated.
      {"implausible size", Header(packed, 0xFFFFFFF0u) + stream},
      {"over the cap", Header(0xFFFFFFFFu, kZxmlMaxUnpackedSize + 1) + stream},
  };
  for (const auto& c : cases) {
    // Starts filled to show that a refusal clears the text, even when the header alone is
    // rejected.
    std::string text = "left over";
    EXPECT_FALSE(UnpackZxml(c.bytes.data(), c.bytes.size(), text)) << c.what;
    EXPECT_EQ(text, "") << c.what;
  }
}

TEST(ZxmlTest, PlausibleSizes) {
  // Ten packed bytes allow 10 * 1032 + 64 = 10384 bytes, so 10000 passes and 20000 does not.
  EXPECT_TRUE(ZxmlSizesPlausible({10, 10000}));
  EXPECT_FALSE(ZxmlSizesPlausible({10, 20000}));
  EXPECT_TRUE(ZxmlSizesPlausible({8, 0}));
  EXPECT_FALSE(ZxmlSizesPlausible({0xFFFFFFFFu, kZxmlMaxUnpackedSize + 1}));
}

}  // namespace
}  // namespace FW51
