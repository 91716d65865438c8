/*
 * Unpacks a zlib or gzip stream whose output size is not known beforehand. InflateBuffer runs the
 * stream to its end, writing over the same buffer as often as needed, and reports the full size.
 * UncompressBuffer uses it first to measure with a small buffer and, if that was too small, again
 * with one of the reported size.
 */
#include "render/uncompress_buffer.h"

#include <zlib.h>

#include <limits>

#include "core/format.h"
#include "core/system.h"

namespace FW51 {

namespace {

constexpr size_t kFirstPassSize = 8192;
// 15 window bits plus 32: detect a zlib or gzip header.
constexpr int kAutoHeaderWindowBits = 47;

constexpr const char* kDataError = "Z_DATA_ERROR";
constexpr const char* kZlibError = "ZLIB Error %d";
constexpr const char* kUncompressError = "ERROR: Uncompress error %d";
constexpr const char* kTooLarge = "ERROR: Uncompressed data larger than %u bytes";

}  // namespace

int InflateBuffer(uint8_t* output, size_t* size, const uint8_t* input, size_t inputLength) {
  constexpr size_t kMaxChunk = std::numeric_limits<uInt>::max();
  // zlib counts available bytes in uInt, so larger sizes are refused rather than cut off. A zero
  // size would count as a full output on every pass and never end the loop.
  if (!output || !size || *size == 0 || *size > kMaxChunk || inputLength > kMaxChunk) {
    return Z_STREAM_ERROR;
  }
  z_stream stream{};
  stream.next_in = const_cast<Bytef*>(input);
  stream.avail_in = static_cast<uInt>(inputLength);
  if (inflateInit2(&stream, kAutoHeaderWindowBits) != Z_OK) return Z_MEM_ERROR;

  int passes = 0;
  for (;;) {
    // Rewinds to the buffer's start each pass. 20000 bytes through an 8192 byte buffer take passes
    // of 8192, 8192 and 3616, so the buffer ends up holding mixed pieces and the answer is
    // Z_BUF_ERROR.
    stream.next_out = output;
    stream.avail_out = static_cast<uInt>(*size);
    const int result = inflate(&stream, Z_FINISH);
    ++passes;
    if (result == Z_STREAM_END) break;
    // Z_OK or Z_BUF_ERROR with the output full: go round again. A stream that stops short of
    // its end with room left in the output is broken data.
    const bool outputFull = stream.avail_out == 0;
    if (result == Z_NEED_DICT || ((result == Z_BUF_ERROR || result == Z_OK) && !outputFull)) {
      TSystem::DebugOut(kDataError);
      inflateEnd(&stream);
      return Z_DATA_ERROR;
    }
    if (result != Z_BUF_ERROR && result != Z_OK) {
      TSystem::DebugOut(Format(kZlibError, result));
      inflateEnd(&stream);
      return result;
    }
    if (stream.total_out > kMaxUncompressedSize) {
      TSystem::DebugOut(Format(kTooLarge, static_cast<unsigned>(kMaxUncompressedSize)));
      inflateEnd(&stream);
      return Z_MEM_ERROR;
    }
  }
  *size = stream.total_out;
  const int endResult = inflateEnd(&stream);
  if (endResult != Z_OK) return endResult;
  return passes == 1 ? Z_OK : Z_BUF_ERROR;
}

std::optional<std::vector<uint8_t>> UncompressBuffer(const void* bytes, size_t length) {
  const auto* input = static_cast<const uint8_t*>(bytes);
  std::vector<uint8_t> out(kFirstPassSize);
  size_t size = out.size();
  int result = InflateBuffer(out.data(), &size, input, length);
  // Needed besides the check in InflateBuffer: a stream that ends on the very pass that crosses
  // the limit leaves the loop before that check.
  if (result == Z_BUF_ERROR && size > kMaxUncompressedSize) {
    TSystem::DebugOut(Format(kTooLarge, static_cast<unsigned>(kMaxUncompressedSize)));
    result = Z_MEM_ERROR;
  } else if (result == Z_BUF_ERROR) {
    out.assign(size, 0);
    result = InflateBuffer(out.data(), &size, input, length);
    // The second pass must fit exactly what the first one measured.
    if (result == Z_OK && size != out.size()) result = Z_DATA_ERROR;
  }
  if (result != Z_OK) {
    TSystem::DebugOut(Format(kUncompressError, result));
    return std::nullopt;
  }
  // Cuts a first-pass buffer down to the real output, for example from 8192 to 19 bytes.
  out.resize(size);
  return out;
}

}  // namespace FW51
