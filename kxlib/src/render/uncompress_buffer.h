#pragma once
// Whole-buffer zlib decompression of ".pal" masks and ".pvz" textures: zlib or gzip wrappers,
// told apart by their header.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace FW51 {

// Output larger than this is refused: a bad file cannot ask for an unbounded buffer.
inline constexpr size_t kMaxUncompressedSize = size_t{256} << 20;

// Inflates input into output, reusing the output buffer while it comes back full, so that the
// whole stream is checked and measured even when the buffer is too small. size: the buffer's
// size in, the stream's full output size out. Answers 0 when it fitted, Z_BUF_ERROR when it did
// not (size tells what is needed), or a zlib error code (traced).
int InflateBuffer(uint8_t* output, size_t* size, const uint8_t* input, size_t inputLength);

// Inflates in two passes: into 8192 bytes first, then into a buffer of exactly the size the
// first pass measured. Empty on failure, with a trace line ("ERROR: Uncompress error %d").
std::optional<std::vector<uint8_t>> UncompressBuffer(const void* bytes, size_t length);

}  // namespace FW51
