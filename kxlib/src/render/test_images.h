#pragma once
// Test-only encoders that build image files with exactly the properties a decoder test needs
// (palettes, bit depths, colour spaces, alpha channels), straight through the image libraries.
// Included by tests only.
#include <png.h>
#include <webp/encode.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>
// clang-format off: jpeglib needs stdio first
#include <jpeglib.h>
// clang-format on
#include <openjpeg.h>

#include "core/system.h"
#include "testing/test_support.h"

namespace FW51::testing {

// Collects the trace lines written while it lives.
class TTraceLines {
 public:
  TTraceLines() : mHook([this](std::string_view line) { lines.emplace_back(line); }) {}
  bool Has(const std::string& line) const {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  std::vector<std::string> lines;

 private:
  TSystem::TDebugOutHook mHook;
};

// A file of the user folder that links to /dev/full, where every write fails for lack of
// space; "" when the system has no such device.
inline std::string FullDiskFile(const std::string& name) {
  std::error_code error;
  if (!std::filesystem::exists("/dev/full", error)) return "";
  std::filesystem::create_symlink("/dev/full", kxtest::UserDir() + "/" + name, error);
  return error ? "" : "user:" + name;
}

// Writes the bytes to the test's user folder; answers the virtual path "user:<name>".
inline std::string WriteUserFile(const std::string& name, const std::string& bytes) {
  kxtest::WriteFile(kxtest::UserDir() + "/" + name, bytes);
  return "user:" + name;
}

struct TPngSpec {
  int width = 1;
  int height = 1;
  int colorType = PNG_COLOR_TYPE_RGB_ALPHA;
  int bitDepth = 8;
  // Rows as the file holds them: packed, 16-bit samples high byte first.
  std::vector<uint8_t> rows;
  std::vector<png_color> palette;
  // Alpha of each palette entry (a transparency chunk); empty for none.
  std::vector<uint8_t> paletteAlpha;
  // The grey level a transparency chunk makes transparent in a grey image; -1 for none.
  int transparentGrey = -1;
  // File gamma for a gAMA chunk; 0 for none.
  double gamma = 0.0;
  bool interlaced = false;
};

namespace detail {

inline void AppendPng(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), length);
}
inline void FlushPng(png_structp) {}

// Holds no C++ objects of its own across setjmp; the output string is the caller's.
inline bool WritePng(const TPngSpec& spec, png_structp png, png_infop info, std::string& out) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, &out, AppendPng, FlushPng);
  png_set_IHDR(png, info, spec.width, spec.height, spec.bitDepth, spec.colorType,
               spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!spec.palette.empty()) {
    png_set_PLTE(png, info, spec.palette.data(), static_cast<int>(spec.palette.size()));
  }
  if (!spec.paletteAlpha.empty()) {
    png_set_tRNS(png, info, spec.paletteAlpha.data(), static_cast<int>(spec.paletteAlpha.size()),
                 nullptr);
  }
  if (spec.transparentGrey >= 0) {
    png_color_16 grey{};
    grey.gray = static_cast<png_uint_16>(spec.transparentGrey);
    png_set_tRNS(png, info, nullptr, 0, &grey);
  }
  if (spec.gamma > 0.0) png_set_gAMA(png, info, spec.gamma);
  png_write_info(png, info);
  const size_t rowBytes = png_get_rowbytes(png, info);
  std::vector<png_bytep> rows(static_cast<size_t>(spec.height));
  for (int y = 0; y < spec.height; ++y) {
    rows[y] = const_cast<png_bytep>(spec.rows.data() + rowBytes * y);
  }
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  return true;
}

}  // namespace detail

// The PNG file of the spec; empty when libpng refuses it.
inline std::string EncodePng(const TPngSpec& spec) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (!detail::WritePng(spec, png, info, out)) out.clear();
  png_destroy_write_struct(&png, &info);
  return out;
}

// A JPEG of width x height samples in the colour space (components interleaved).
inline std::string EncodeJpeg(int width, int height, J_COLOR_SPACE space, int components,
                              const std::vector<uint8_t>& samples, int quality = 95,
                              bool progressive = false) {
  jpeg_compress_struct info{};
  jpeg_error_mgr error{};
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = components;
  info.in_color_space = space;
  jpeg_set_defaults(&info);
  jpeg_set_colorspace(&info, space == JCS_EXT_BGRX ? JCS_YCbCr : space);
  jpeg_set_quality(&info, quality, TRUE);
  if (progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  for (int y = 0; y < height; ++y) {
    JSAMPROW row =
        const_cast<JSAMPLE*>(samples.data() + static_cast<size_t>(y) * width * components);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  std::string out(reinterpret_cast<char*>(buffer), size);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return out;
}

struct TJp2Spec {
  OPJ_CODEC_FORMAT codec = OPJ_CODEC_JP2;
  int width = 1;
  int height = 1;
  OPJ_COLOR_SPACE colorSpace = OPJ_CLRSPC_SRGB;
  int precision = 8;
  // One vector of width x height samples per component.
  std::vector<std::vector<int>> components;
  // The component marked as alpha (a channel-definition box in JP2 files); -1 for none.
  int alphaComponent = -1;
};

namespace detail {

struct TMemoryStream {
  std::string bytes;
  size_t position = 0;
};

inline OPJ_SIZE_T WriteStream(void* buffer, OPJ_SIZE_T count, void* user) {
  auto* s = static_cast<TMemoryStream*>(user);
  if (s->bytes.size() < s->position + count) s->bytes.resize(s->position + count);
  std::memcpy(s->bytes.data() + s->position, buffer, count);
  s->position += count;
  return count;
}
inline OPJ_OFF_T SkipStream(OPJ_OFF_T count, void* user) {
  auto* s = static_cast<TMemoryStream*>(user);
  s->position += static_cast<size_t>(count);
  if (s->bytes.size() < s->position) s->bytes.resize(s->position);
  return count;
}
inline OPJ_BOOL SeekStream(OPJ_OFF_T position, void* user) {
  auto* s = static_cast<TMemoryStream*>(user);
  s->position = static_cast<size_t>(position);
  if (s->bytes.size() < s->position) s->bytes.resize(s->position);
  return OPJ_TRUE;
}

}  // namespace detail

// A lossless JPEG 2000 file or codestream of the spec; empty when OpenJPEG refuses it.
inline std::string EncodeJp2(const TJp2Spec& spec) {
  const auto count = static_cast<OPJ_UINT32>(spec.components.size());
  std::vector<opj_image_cmptparm_t> parameters(count);
  for (auto& p : parameters) {
    p = opj_image_cmptparm_t{};
    p.dx = p.dy = 1;
    p.w = static_cast<OPJ_UINT32>(spec.width);
    p.h = static_cast<OPJ_UINT32>(spec.height);
    p.prec = static_cast<OPJ_UINT32>(spec.precision);
  }
  opj_image_t* image = opj_image_create(count, parameters.data(), spec.colorSpace);
  image->x1 = static_cast<OPJ_UINT32>(spec.width);
  image->y1 = static_cast<OPJ_UINT32>(spec.height);
  for (OPJ_UINT32 c = 0; c < count; ++c) {
    for (size_t i = 0; i < spec.components[c].size(); ++i) {
      image->comps[c].data[i] = spec.components[c][i];
    }
    image->comps[c].alpha = static_cast<int>(c) == spec.alphaComponent ? 1 : 0;
  }
  opj_cparameters_t encoding;
  opj_set_default_encoder_parameters(&encoding);
  encoding.numresolution = 1;
  encoding.tcp_numlayers = 1;
  encoding.tcp_rates[0] = 0;
  encoding.cp_disto_alloc = 1;
  encoding.tcp_mct = count >= 3 ? 1 : 0;
  opj_codec_t* codec = opj_create_compress(spec.codec);
  detail::TMemoryStream memory;
  opj_stream_t* stream = opj_stream_create(4096, OPJ_FALSE);
  opj_stream_set_user_data(stream, &memory, nullptr);
  opj_stream_set_write_function(stream, detail::WriteStream);
  opj_stream_set_skip_function(stream, detail::SkipStream);
  opj_stream_set_seek_function(stream, detail::SeekStream);
  const bool ok = opj_setup_encoder(codec, &encoding, image) &&
                  opj_start_compress(codec, image, stream) && opj_encode(codec, stream) &&
                  opj_end_compress(codec, stream);
  opj_stream_destroy(stream);
  opj_destroy_codec(codec);
  opj_image_destroy(image);
  return ok ? memory.bytes : std::string();
}

// A WebP of RGBA (alpha) or RGB bytes; lossless ones keep the colour of transparent pixels.
inline std::string EncodeWebP(int width, int height, bool alpha,
                              const std::vector<uint8_t>& samples, bool lossless = true) {
  WebPConfig config;
  WebPConfigInit(&config);
  config.lossless = lossless ? 1 : 0;
  config.exact = 1;
  WebPPicture picture;
  WebPPictureInit(&picture);
  picture.use_argb = 1;
  picture.width = width;
  picture.height = height;
  WebPMemoryWriter writer;
  WebPMemoryWriterInit(&writer);
  picture.writer = WebPMemoryWrite;
  picture.custom_ptr = &writer;
  const bool ok = (alpha ? WebPPictureImportRGBA(&picture, samples.data(), width * 4)
                         : WebPPictureImportRGB(&picture, samples.data(), width * 3)) &&
                  WebPEncode(&config, &picture);
  std::string out = ok ? std::string(reinterpret_cast<char*>(writer.mem), writer.size) : "";
  WebPPictureFree(&picture);
  WebPMemoryWriterClear(&writer);
  return out;
}

// Bytes compressed with a zlib wrapper, or a gzip one.
inline std::string Deflate(const std::string& bytes, bool gzip = false) {
  z_stream stream{};
  deflateInit2(&stream, 9, Z_DEFLATED, gzip ? 31 : 15, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&stream, bytes.size()) + 32, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// The uncompressed bytes of a palette mask: the bit count, then each row packed from the most
// significant bit down, every row starting on a new byte.
inline std::string PalBytes(int bits, const std::vector<std::vector<int>>& rows) {
  std::string out(1, static_cast<char>(bits));
  for (const auto& row : rows) {
    const size_t start = out.size();
    out.append((row.size() * bits + 7) / 8, '\0');
    for (size_t x = 0; x < row.size(); ++x) {
      const size_t bit = x * bits;
      out[start + bit / 8] = static_cast<char>(static_cast<uint8_t>(out[start + bit / 8]) |
                                               row[x] << (8 - bits - bit % 8));
    }
  }
  return out;
}

}  // namespace FW51::testing
