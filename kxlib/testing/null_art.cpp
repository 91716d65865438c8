/*
 * Stands in for image loading: the texture maker installed here resolves a name to a file, reads
 * the size from the file's first bytes and returns a texture with that size but no pixels. The
 * size readers are tried in turn, each rejecting bytes without its own signature. The maker is a
 * static function, so it reaches the live object's list of missing names through a file-wide
 * pointer.
 */
#include "testing/null_art.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/asset_manager.h"
#include "core/file.h"
#include "render/surface_texture.h"

namespace kxtest {
namespace {

TNullArt* gActive = nullptr;
// Enough of a header for every kind read here.
constexpr unsigned kHeaderBytes = 64 * 1024;

unsigned Big16(const unsigned char* p) { return (p[0] << 8) | p[1]; }
// The top byte is widened to unsigned before the shift, as 0x89 << 24 does not fit a signed int.
unsigned Big32(const unsigned char* p) {
  return (static_cast<unsigned>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}
unsigned Little16(const unsigned char* p) { return p[0] | (p[1] << 8); }
unsigned Little24(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16); }

bool PngSize(const std::vector<unsigned char>& b, unsigned* w, unsigned* h) {
  static const unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // 24 bytes reach the end of the height: signature 8, chunk length 4, chunk type 4, width 4,
  // height 4.
  if (b.size() < 24 || std::memcmp(b.data(), kSignature, 8) != 0) return false;
  *w = Big32(&b[16]);
  *h = Big32(&b[20]);
  return true;
}

bool JpegSize(const std::vector<unsigned char>& b, unsigned* w, unsigned* h) {
  if (b.size() < 4 || b[0] != 0xff || b[1] != 0xd8) return false;
  size_t at = 2;
  // The bound keeps the size bytes of a frame header, up to at + 8, inside the buffer.
  while (at + 9 < b.size()) {
    if (b[at] != 0xff) return false;
    const unsigned marker = b[at + 1];
    const unsigned length = Big16(&b[at + 2]);
    // 0xc4, 0xc8 and 0xcc lie within the range of frame markers but do not start a frame.
    const bool frame =
        marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
    if (frame) {
      *h = Big16(&b[at + 5]);
      *w = Big16(&b[at + 7]);
      return true;
    }
    if (length < 2) return false;
    // The length counts its own two bytes but not the marker: a segment at 2 with length 6 is
    // followed by one at 10.
    at += 2 + length;
  }
  return false;
}

bool WebpSize(const std::vector<unsigned char>& b, unsigned* w, unsigned* h) {
  if (b.size() < 30 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(&b[8], "WEBP", 4) != 0)
    return false;
  if (std::memcmp(&b[12], "VP8 ", 4) == 0) {
    *w = Little16(&b[26]) & 0x3fff;
    *h = Little16(&b[28]) & 0x3fff;
    return true;
  }
  if (std::memcmp(&b[12], "VP8L", 4) == 0 && b[20] == 0x2f) {
    // Width and height, each less one, are packed in 14 bits from bit 0 up: 300 x 9 is stored as
    // 299 | (8 << 14).
    const unsigned bits =
        b[21] | (b[22] << 8) | (b[23] << 16) | (static_cast<unsigned>(b[24]) << 24);
    *w = (bits & 0x3fff) + 1;
    *h = ((bits >> 14) & 0x3fff) + 1;
    return true;
  }
  if (std::memcmp(&b[12], "VP8X", 4) == 0) {
    *w = Little24(&b[24]) + 1;
    *h = Little24(&b[27]) + 1;
    return true;
  }
  return false;
}

}  // namespace

TNullArtTexture::TNullArtTexture(unsigned w, unsigned h, const FW51::str& textureName)
    : width(w), height(h), name(textureName) {
  SetState(kLoaded);
}

bool ReadImageSize(const FW51::str& file, unsigned* width, unsigned* height) {
  FW51::TFile handle;
  if (!handle.Open(file)) return false;
  std::vector<unsigned char> bytes(
      std::min<unsigned>(static_cast<unsigned>(std::max(handle.GetLength(), 0)), kHeaderBytes));
  // Cut to what was really read, a failed read counting as 0, so the size readers judge by bytes
  // from the file.
  bytes.resize(static_cast<size_t>(
      std::max(handle.Read(bytes.data(), static_cast<unsigned>(bytes.size())), 0)));
  return PngSize(bytes, width, height) || JpegSize(bytes, width, height) ||
         WebpSize(bytes, width, height);
}

std::string PngHeader(unsigned width, unsigned height) {
  const auto big32 = [](unsigned value) {
    return std::string{static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                       static_cast<char>(value >> 8), static_cast<char>(value)};
  };
  // Length 13, "IHDR", the size, 8 bits per channel of RGBA, then an unchecked CRC.
  return std::string("\x89PNG\r\n\x1a\n", 8) + big32(13) + "IHDR" + big32(width) + big32(height) +
         std::string("\x08\x06\x00\x00\x00", 5) + big32(0);
}

TNullArt::TNullArt() : previous(FW51::TTexture::SetFileTextureMaker(Make)) { gActive = this; }

TNullArt::~TNullArt() {
  FW51::TTexture::SetFileTextureMaker(previous);
  gActive = nullptr;
}

std::shared_ptr<FW51::TTexture> TNullArt::Make(const FW51::str& name) {
  const FW51::str file = FW51::TSurfaceTexture::ResolveImageFile(name);
  if (file.IsEmpty()) {
    if (gActive) {
      const int question = name.FindChar('?');
      // With the options cut, "art/none?noqueue" and "art/none" count as one missing name.
      const std::string plain = (question >= 0 ? name.Mid(0, question) : name).c_str();
      auto& list = gActive->missing;
      if (std::find(list.begin(), list.end(), plain) == list.end()) list.push_back(plain);
    }
    return nullptr;
  }
  // An image of a kind whose header is not read here counts as found, without a size.
  unsigned width = 0;
  unsigned height = 0;
  const int options = file.FindChar('?');
  if (!ReadImageSize(options >= 0 ? file.Mid(0, options) : file, &width, &height))
    width = height = 0;
  auto texture = std::make_shared<TNullArtTexture>(width, height, name);
  // Stored under the full name, options included, so that asking for the same name again can find
  // this texture.
  if (FW51::TAssetManager* manager = FW51::TAssetManager::GetInstance())
    manager->AddAsset(name, texture, true);
  return texture;
}

}  // namespace kxtest
