/*
 * Decodes JPEG 2000 files into 32-bit pixels through OpenJPEG. LoadJp2 tells the container from a
 * bare codestream by the first bytes, checks the size and tile count in the codestream header, and
 * only then lets the library read the file through the stream callbacks. The decoded components
 * are copied one at a time into byte lanes of the output. The helpers share one TFile and its
 * position, so each that reads ahead must rewind before the decoder starts.
 */
#include "render/jp2_image.h"

#include <openjpeg.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/file.h"
#include "core/format.h"
#include "core/system.h"
#include "render/image_size.h"

namespace FW51 {

namespace {

constexpr OPJ_SIZE_T kStreamBufferSize = 64 * 1024;
// Decoded samples are 32-bit words per component: cap their total like a 4-channel image.
constexpr int64_t kMaxSamples = kMaxImagePixels * 4;
// Each tile costs a full decoding pass: thousands of tiny tiles take minutes.
constexpr int64_t kMaxTiles = 4096;

constexpr uint8_t kJp2Signature[] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50,
                                     0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A};
constexpr uint8_t kJ2kSignature[] = {0xFF, 0x4F, 0xFF, 0x51};

constexpr const char* kUnknownFormat = "ERROR: %s is not a JPEG 2000 file.";
constexpr const char* kDecodeFailed = "ERROR: Failed to decode JPEG 2000 image %s.";
constexpr const char* kTooManyTiles = "ERROR: JPEG 2000 image %s has %d tiles, more than %d.";

// OpenJPEG takes -1, cast to its unsigned size, as the end of the data, so both an empty read and
// a failed one are turned into it.
OPJ_SIZE_T StreamRead(void* buffer, OPJ_SIZE_T count, void* user) {
  const int read = static_cast<TFile*>(user)->Read(buffer, static_cast<unsigned>(count));
  return read > 0 ? static_cast<OPJ_SIZE_T>(read) : static_cast<OPJ_SIZE_T>(-1);
}

OPJ_BOOL StreamSeek(OPJ_OFF_T position, void* user) {
  auto* file = static_cast<TFile*>(user);
  // A position equal to the length is allowed, as it is simply the end of the file. Passing this
  // test also means the position is no larger than the file length when it is narrowed to int.
  if (position < 0 || position > file->GetLength()) return OPJ_FALSE;
  file->Seek(static_cast<int>(position), kSeekFromStart);
  return OPJ_TRUE;
}

OPJ_OFF_T StreamSkip(OPJ_OFF_T count, void* user) {
  auto* file = static_cast<TFile*>(user);
  // The skip is relative to the current position and may be negative. It goes through StreamSeek
  // for the bounds and returns -1 when the target lies outside the file.
  const OPJ_OFF_T target = file->Tell() + count;
  if (!StreamSeek(target, user)) return -1;
  return count;
}

void TraceOpenJpeg(const char* message, void*) {
  str text(message);
  // OpenJPEG ends its messages with a line break, which is trimmed before the text goes to the
  // trace.
  while (!text.IsEmpty() && (text.GetChar(-1) == '\n' || text.GetChar(-1) == '\r')) {
    text.Erase(-1, 1);
  }
  TSystem::DebugOut(text);
}

void IgnoreOpenJpeg(const char*, void*) {}

// Byte b of a sample of the given precision; 0 above 8 bits.
uint8_t SampleByte(OPJ_INT32 sample, OPJ_UINT32 precision) {
  // The shift moves the sample to the top of the byte: the 4-bit value 0xF becomes 0xF0. The cast
  // to unsigned keeps the shift well defined for negative samples.
  if (precision > 8 || precision == 0) return 0;
  return static_cast<uint8_t>(static_cast<uint32_t>(sample) << (8 - precision));
}

// A component that covers the whole image one sample per pixel; null when it does not.
const opj_image_comp_t* Component(const opj_image_t& image, OPJ_UINT32 index, int width,
                                  int height) {
  if (index >= image.numcomps) return nullptr;
  const opj_image_comp_t& c = image.comps[index];
  // CopyComponent reads width * height samples without further checks, so a subsampled component
  // or one of another size must be turned away here or the read would pass its end.
  if (!c.data || c.dx != 1 || c.dy != 1 || c.w != static_cast<OPJ_UINT32>(width) ||
      c.h != static_cast<OPJ_UINT32>(height)) {
    return nullptr;
  }
  return &c;
}

// Copies a component into byte lane (0 blue .. 3 alpha) of every pixel; false when missing.
bool CopyComponent(const opj_image_t& image, OPJ_UINT32 index, int lane, int width, int height,
                   uint8_t* out) {
  const opj_image_comp_t* c = Component(image, index, width, height);
  // The component is checked before anything is written, so a false result leaves the lane as it
  // was.
  if (!c) return false;
  const size_t count = static_cast<size_t>(width) * height;
  for (size_t i = 0; i < count; ++i) out[i * 4 + lane] = SampleByte(c->data[i], c->prec);
  return true;
}

void FillLane(int lane, uint8_t value, size_t count, uint8_t* out) {
  for (size_t i = 0; i < count; ++i) out[i * 4 + lane] = value;
}

bool IsGrey(const opj_image_t& image) {
  if (image.color_space == OPJ_CLRSPC_GRAY) return true;
  // When the file does not name its colour space the component count decides: one or two mean grey
  // with optional alpha, three or more mean colour.
  const bool unspecified =
      image.color_space == OPJ_CLRSPC_UNSPECIFIED || image.color_space == OPJ_CLRSPC_UNKNOWN;
  return unspecified && image.numcomps < 3;
}

// Turns a decoded image into BGRA pixels.
TColor32* ToPixels(const opj_image_t& image, int width, int height, bool* hasAlpha) {
  const size_t count = static_cast<size_t>(width) * height;
  // The zeroed buffer gives a colour lane whose component is missing the value 0. It comes from
  // the C allocator, so FreeJp2Pixels must release it with free.
  auto* out = static_cast<uint8_t*>(std::calloc(count, 4));
  if (!out) return nullptr;
  *hasAlpha = false;
  if (IsGrey(image)) {
    if (CopyComponent(image, 0, 2, width, height, out)) {
      // The grey value was put into the red lane first and is spread from there to blue and green.
      for (size_t i = 0; i < count; ++i) out[i * 4] = out[i * 4 + 1] = out[i * 4 + 2];
      FillLane(3, 0xFF, count, out);
      if (CopyComponent(image, 1, 3, width, height, out)) *hasAlpha = true;
    }
  } else {
    constexpr int kLanes[] = {2, 1, 0};  // red, green, blue
    for (OPJ_UINT32 i = 0; i < 3; ++i) CopyComponent(image, i, kLanes[i], width, height, out);
    *hasAlpha = CopyComponent(image, 3, 3, width, height, out);
    if (!*hasAlpha) FillLane(3, 0xFF, count, out);
  }
  return reinterpret_cast<TColor32*>(out);
}

uint64_t ReadBigEndian(const uint8_t* bytes, int count) {
  uint64_t value = 0;
  for (int i = 0; i < count; ++i) value = value << 8 | bytes[i];
  return value;
}

// The file offset of the codestream: 0 for a bare codestream, the contents of the "jp2c" box of
// a JP2 file; -1 when the boxes do not lead to one.
int64_t FindCodestream(TFile& file, int codec) {
  if (codec == OPJ_CODEC_J2K) return 0;
  const int64_t length = file.GetLength();
  int64_t offset = 0;
  // Walks the boxes one after another. Each starts with a 4-byte length, which counts the header
  // too, and a 4-byte type. A 12-byte box followed by one of 20 puts the next at offset 32.
  while (offset + 8 <= length) {
    uint8_t header[16];
    file.Seek(static_cast<int>(offset), kSeekFromStart);
    if (file.Read(header, 8) != 8) return -1;
    uint64_t boxLength = ReadBigEndian(header, 4);
    int64_t headerLength = 8;
    // A length of 1 says that the real length follows in 8 more bytes, which makes the header 16
    // bytes long.
    if (boxLength == 1) {
      if (file.Read(header + 8, 8) != 8) return -1;
      boxLength = ReadBigEndian(header + 8, 8);
      headerLength = 16;
    }
    // The type is tested before the length, so a last box with length 0, which runs to the end of
    // the file, is still found.
    if (std::memcmp(header + 4, "jp2c", 4) == 0) return offset + headerLength;
    // A length shorter than its own header might never move the offset forward, and one beyond the
    // rest of the file would take it past the end.
    if (boxLength < static_cast<uint64_t>(headerLength) ||
        boxLength > static_cast<uint64_t>(length - offset)) {
      return -1;
    }
    offset += static_cast<int64_t>(boxLength);
  }
  return -1;
}

// Refuses, before the decoder allocates anything, a codestream whose image is too large or cut
// into more than kMaxTiles tiles (each tile costs a decoding pass of its own). A header that
// cannot be read is left to the decoder to refuse.
bool CheckCodestreamSize(const str& path, TFile& file, int codec) {
  const int64_t start = FindCodestream(file, codec);
  uint8_t siz[42];
  file.Seek(static_cast<int>(std::max<int64_t>(start, 0)), kSeekFromStart);
  const bool read = start >= 0 && file.Read(siz, sizeof siz) == static_cast<int>(sizeof siz);
  // Rewinds whether or not the read worked, because the decoder must start at the first byte.
  file.Seek(0, kSeekFromStart);
  if (!read || std::memcmp(siz, kJ2kSignature, sizeof kJ2kSignature) != 0) return true;
  const auto field = [&](int offset) {
    return static_cast<int64_t>(ReadBigEndian(siz + offset, 4));
  };
  // The unsigned 32-bit fields are widened to 64 bits, so a left edge beyond the right one gives a
  // negative width, which CheckImageSize refuses, instead of a huge one.
  const int64_t right = field(8);
  const int64_t bottom = field(12);
  const int64_t left = field(16);
  const int64_t top = field(20);
  const int64_t tileWidth = field(24);
  const int64_t tileHeight = field(28);
  const int64_t tileLeft = field(32);
  const int64_t tileTop = field(36);
  // Keeps the tile count below from dividing by zero or starting from a negative span.
  if (tileWidth == 0 || tileHeight == 0 || right < tileLeft || bottom < tileTop) return true;
  if (!CheckImageSize(path, right - left, bottom - top)) return false;
  // Rounds up, as a partly covered tile counts in full: a span of 1000 with tiles of 256 is (1000
  // + 255) / 256 = 4. The span starts at the tile origin, not at the left edge of the image.
  const int64_t tiles = ((right - tileLeft + tileWidth - 1) / tileWidth) *
                        ((bottom - tileTop + tileHeight - 1) / tileHeight);
  if (tiles <= kMaxTiles) return true;
  TSystem::DebugOut(
      Format(kTooManyTiles, path, static_cast<long long>(tiles), static_cast<int>(kMaxTiles)));
  return false;
}

// The codec of the file's first bytes; -1 when it is neither a JP2 file nor a codestream.
int DetectCodec(TFile* file) {
  uint8_t head[sizeof kJp2Signature] = {};
  const int read = file->Read(head, sizeof head);
  file->Seek(0, kSeekFromStart);
  // Each signature is compared only when enough bytes were read, so a file shorter than the first
  // one can still match the second.
  if (read >= static_cast<int>(sizeof kJp2Signature) &&
      std::memcmp(head, kJp2Signature, sizeof kJp2Signature) == 0) {
    return OPJ_CODEC_JP2;
  }
  if (read >= static_cast<int>(sizeof kJ2kSignature) &&
      std::memcmp(head, kJ2kSignature, sizeof kJ2kSignature) == 0) {
    return OPJ_CODEC_J2K;
  }
  return -1;
}

}  // namespace

bool LoadJp2(const str& path, TColor32** pixels, int* width, int* height, bool* hasAlpha) {
  // The outputs are written only on success; after a failure they keep what the caller had in
  // them.
  if (!pixels || !width || !height || !hasAlpha) return false;
  TFile file;
  if (!file.Open(path, kFileModeRead)) return false;
  const int codec = DetectCodec(&file);
  if (codec < 0) {
    TSystem::DebugOut(Format(kUnknownFormat, path));
    return false;
  }
  if (!CheckCodestreamSize(path, file, codec)) return false;

  opj_stream_t* stream = opj_stream_create(kStreamBufferSize, OPJ_TRUE);
  opj_codec_t* decoder = opj_create_decompress(static_cast<OPJ_CODEC_FORMAT>(codec));
  opj_image_t* image = nullptr;
  TColor32* out = nullptr;
  int w = 0;
  int h = 0;
  bool alpha = false;
  // Either object may be null here. Every later step depends on ok, and the cleanup tests each
  // pointer by itself.
  bool ok = stream && decoder;
  if (ok) {
    // No release function is given, because the file is a local object that closes itself after
    // the stream is gone.
    opj_stream_set_user_data(stream, &file, nullptr);
    opj_stream_set_user_data_length(stream, static_cast<OPJ_UINT64>(file.GetLength()));
    opj_stream_set_read_function(stream, StreamRead);
    opj_stream_set_skip_function(stream, StreamSkip);
    opj_stream_set_seek_function(stream, StreamSeek);
    opj_set_error_handler(decoder, TraceOpenJpeg, nullptr);
    opj_set_warning_handler(decoder, IgnoreOpenJpeg, nullptr);
    opj_set_info_handler(decoder, IgnoreOpenJpeg, nullptr);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    ok = opj_setup_decoder(decoder, &parameters) && opj_read_header(stream, decoder, &image);
  }
  if (ok) {
    // Checks the size again as the library understood it, before opj_decode allocates the samples.
    // The component count matters too: 4096 x 4096 with five components passes the pixel limit but
    // exceeds kMaxSamples.
    const int64_t imageWidth = int64_t{image->x1} - image->x0;
    const int64_t imageHeight = int64_t{image->y1} - image->y0;
    ok = CheckImageSize(path, imageWidth, imageHeight) &&
         imageWidth * imageHeight * image->numcomps <= kMaxSamples;
    w = static_cast<int>(imageWidth);
    h = static_cast<int>(imageHeight);
  }
  ok = ok && opj_decode(decoder, stream, image) && opj_end_decompress(decoder, stream);
  if (ok) {
    out = ToPixels(*image, w, h, &alpha);
    ok = out != nullptr;
  } else {
    TSystem::DebugOut(Format(kDecodeFailed, path));
  }
  // Runs on success and failure alike. The pixels in out are a separate copy, so they outlive the
  // decoded image.
  if (image) opj_image_destroy(image);
  if (decoder) opj_destroy_codec(decoder);
  if (stream) opj_stream_destroy(stream);
  if (!ok) return false;
  *pixels = out;
  *width = w;
  *height = h;
  *hasAlpha = alpha;
  return true;
}

void FreeJp2Pixels(TColor32* pixels) { std::free(pixels); }

}  // namespace FW51
