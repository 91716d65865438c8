/*
 * Packs texts into ZXML containers and unpacks them again. Unpacking goes in stages: magic and
 * length, the two sizes, their plausibility, the presence of the packed bytes, and only then
 * inflation. The sizes come from the data and InflateExact allocates the promised size at once, so
 * the plausibility test has to stay ahead of it.
 */
#include "core/zxml.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace FW51 {

namespace {

// Deflate's best case is about 1032:1; a little slack covers the stream's own header bytes.
constexpr uint64_t kMaxInflateRatio = 1032;
constexpr uint64_t kInflateSlack = 64;
// Window bits 15 plus 32: zlib and gzip headers are both recognised.
constexpr int kAutoHeaderWindowBits = 15 + 32;

// Works byte by byte, so neither alignment nor the host's byte order matters: 0C 00 00 00 gives
// 12. The casts come before the shifts because a byte promoted to int could overflow when shifted
// by 24.
uint32_t ReadLittleEndian(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void AppendLittleEndian(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

bool IsZxml(const void* bytes, size_t length) {
  return bytes != nullptr && length >= kZxmlMagic.size() &&
         std::memcmp(bytes, kZxmlMagic.data(), kZxmlMagic.size()) == 0;
}

bool ReadZxmlHeader(const void* bytes, size_t length, TZxmlHeader& header) {
  // Demanding all 12 bytes first keeps the reads at offsets 4 and 8 inside the buffer. On failure
  // the header is left as it was.
  if (length < kZxmlHeaderSize || !IsZxml(bytes, length)) return false;
  const auto* p = static_cast<const unsigned char*>(bytes);
  header.packedSize = ReadLittleEndian(p + 4);
  header.unpackedSize = ReadLittleEndian(p + 8);
  return true;
}

bool ZxmlSizesPlausible(const TZxmlHeader& header) {
  // The product needs 64 bits: in 32 bits it would wrap for packed sizes above about 4.1 million.
  return header.unpackedSize <= kZxmlMaxUnpackedSize &&
         header.unpackedSize <= uint64_t(header.packedSize) * kMaxInflateRatio + kInflateSlack;
}

bool InflateExact(const void* packed, size_t packedSize, size_t expectedSize, std::string& text) {
  text.assign(expectedSize, '\0');
  z_stream stream{};
  if (inflateInit2(&stream, kAutoHeaderWindowBits) != Z_OK) {
    text.clear();
    return false;
  }
  // A spare byte of room shows a stream that would unpack to more than expected.
  std::string spare(1, '\0');
  stream.next_in = static_cast<Bytef*>(const_cast<void*>(packed));
  stream.avail_in = static_cast<uInt>(packedSize);
  stream.next_out = reinterpret_cast<Bytef*>(text.data());
  stream.avail_out = static_cast<uInt>(expectedSize);
  int result = inflate(&stream, Z_FINISH);
  // A full buffer can stop zlib before it has seen the end of the stream. The second call lets it
  // finish, and a longer stream shows itself by writing into the spare byte.
  if (result == Z_BUF_ERROR && stream.avail_out == 0) {
    stream.next_out = reinterpret_cast<Bytef*>(spare.data());
    stream.avail_out = 1;
    result = inflate(&stream, Z_FINISH);
  }
  // total_out counts both calls, so one byte too many gives expectedSize + 1 and fails.
  bool ok = result == Z_STREAM_END && stream.total_out == expectedSize;
  inflateEnd(&stream);
  if (!ok) text.clear();
  return ok;
}

bool UnpackZxml(const void* bytes, size_t length, std::string& text) {
  text.clear();
  TZxmlHeader header;
  if (!ReadZxmlHeader(bytes, length, header) || !ZxmlSizesPlausible(header)) return false;
  // The subtraction cannot wrap, since ReadZxmlHeader has made sure of 12 bytes. Extra bytes after
  // the stream are accepted.
  if (header.packedSize > length - kZxmlHeaderSize) return false;
  return InflateExact(static_cast<const unsigned char*>(bytes) + kZxmlHeaderSize, header.packedSize,
                      header.unpackedSize, text);
}

std::string PackZxml(std::string_view text) {
  uLongf bound = compressBound(static_cast<uLong>(text.size()));
  std::string packed(bound, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &bound,
                reinterpret_cast<const Bytef*>(text.data()), static_cast<uLong>(text.size()),
                Z_BEST_COMPRESSION) != Z_OK) {
    return {};
  }
  // bound went in as the buffer's capacity and came back as the length used.
  packed.resize(bound);
  std::string out(kZxmlMagic);
  AppendLittleEndian(out, static_cast<uint32_t>(packed.size()));
  AppendLittleEndian(out, static_cast<uint32_t>(text.size()));
  return out + packed;
}

}  // namespace FW51
