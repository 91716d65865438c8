#pragma once
// The "ZXML" container: a zlib-packed XML text behind a 12-byte header (the magic "ZXML", then
// the packed and the unpacked size as unsigned 32-bit little-endian words). Readers accept it
// wherever they read XML; only the packing tool writes it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace FW51 {

inline constexpr std::string_view kZxmlMagic = "ZXML";
inline constexpr size_t kZxmlHeaderSize = 12;
// The most a container may unpack to; larger sizes are refused before anything is allocated.
inline constexpr uint32_t kZxmlMaxUnpackedSize = 256u << 20;

struct TZxmlHeader {
  uint32_t packedSize = 0;
  uint32_t unpackedSize = 0;
};

// True when the bytes begin with the magic.
bool IsZxml(const void* bytes, size_t length);
// Reads the two sizes after the magic; false when the header is short or not a container.
bool ReadZxmlHeader(const void* bytes, size_t length, TZxmlHeader& header);
// True when a packed stream of that size could unpack to that size (deflate expands at most
// about 1032 times) and the size is below kZxmlMaxUnpackedSize.
bool ZxmlSizesPlausible(const TZxmlHeader& header);
// Inflates a zlib or gzip stream (told apart by its header) that must unpack to exactly
// expectedSize bytes; false (text cleared) for a broken stream or any other size.
bool InflateExact(const void* packed, size_t packedSize, size_t expectedSize, std::string& text);
// Unpacks a whole container; false when it is short, implausible or does not unpack to the size
// its header gives.
bool UnpackZxml(const void* bytes, size_t length, std::string& text);
// Packs a text into a container (zlib format, best compression); "" when zlib fails.
std::string PackZxml(std::string_view text);

}  // namespace FW51
