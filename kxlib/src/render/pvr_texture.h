#pragma once
// PVR textures (the legacy PowerVR container, version 2 header): plain ".pvr", zlib- or
// gzip-compressed ".pvz", or the entry stem + ".pvr" of a 7z archive ".pv7". PVRTC levels are
// decoded to RGBA on the CPU (this GL has no PVRTC); the other pixel types upload as they are.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/str.h"

namespace FW51 {

// What a PVR load gives its caller.
struct TPVRTextureInfo {
  uint32_t glName = 0;  // 0 for a slow texture
  int imageWidth = 0;   // the part of the texture the image covers (size trailer)
  int imageHeight = 0;
  int textureWidth = 0;
  int textureHeight = 0;
  uint32_t glFormat = 0;
  uint32_t glType = 0;
  bool alphaMask = false;
  bool hasAlpha = false;
  // Slow textures only: level 0 as 32-bit pixels in the engine's layout, texture-sized.
  std::vector<uint32_t> keptPixels;
};

// One mip level of a PVR file, ready for GL: the format and type it uploads with and its bytes
// (decoded RGBA for PVRTC, else the file's own bytes).
struct TPVRLevel {
  int level = 0;
  int width = 0;
  int height = 0;
  uint32_t glFormat = 0;
  uint32_t glType = 0;
  const uint8_t* data = nullptr;
  size_t size = 0;
};

// The header fields the reader uses.
struct TPVRHeader {
  static constexpr size_t kSize = 52;
  uint32_t height = 0;
  uint32_t width = 0;
  uint32_t pixelType = 0;
  uint32_t dataSize = 0;
  uint32_t alphaMask = 0;
  // Image size from the "FW_PVR_SIZE" trailer, else the texture's.
  int imageWidth = 0;
  int imageHeight = 0;
};

// The whole (decompressed, extracted) PVR file; none, with a trace line, when it cannot be read.
std::optional<std::vector<uint8_t>> ReadPVRFile(const str& path);

// Checks the header of PVR bytes against their length: tag, a known pixel type, sizes that
// are not 0 and a first level that lies inside the data. None, with a trace line naming path,
// when the file is bad.
std::optional<TPVRHeader> ParsePVRHeader(const std::vector<uint8_t>& bytes, const str& path);

// Calls upload for each level of the chain that lies wholly inside the data, largest first,
// PVRTC decoded to RGBA; false when upload does, or when the header is bad.
bool ForEachPVRLevel(const std::vector<uint8_t>& bytes, const TPVRHeader& header,
                     const std::function<bool(const TPVRLevel&)>& upload);

// Reads the PVR at path (with its alpha texture for pixel types 16-18 when alphaPath is not
// empty) into a GL texture, or into main memory when slow; none, with a trace line, on failure.
std::optional<TPVRTextureInfo> LoadPVRTexture(const str& path, const str& alphaPath,
                                              bool declaredSlow);

// Decodes PVRTC 1 data (4 or 2 bits per pixel) of width x height into RGBA bytes (4 per
// pixel). The data must hold max(width / 4 or 8, 2) x max(height / 4, 2) blocks of 8 bytes.
void DecodePVRTC(const uint8_t* data, int width, int height, bool twoBitsPerPixel,
                 uint8_t* rgba);
// Bytes of one PVRTC level, 2 x 2 blocks at least.
size_t PVRTCLevelSize(int width, int height, bool twoBitsPerPixel);

// The bytes of the entry of a 7z archive at a native path; false when the archive cannot be
// read or has no such regular, non-empty entry, or a file name before it is not ASCII.
bool ExtractArchiveEntry(const char* nativePath, const char* entryName,
                         std::vector<uint8_t>& bytes);
// The same over the archive's bytes in memory.
bool ExtractArchiveEntryFromMemory(const std::vector<uint8_t>& archiveBytes,
                                   const char* entryName, std::vector<uint8_t>& bytes);
// The whole file at a native path; none, with a trace line, when it cannot be read.
std::optional<std::vector<uint8_t>> ReadArchiveFile(const char* nativePath);

}  // namespace FW51
