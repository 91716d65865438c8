/*
 * Moves pixels between PNG files and memory by driving libpng over the engine's file calls.
 * LoadPng and SavePng own every resource through a TPngJob, while DecodePng and EncodePng hold the
 * setjmp point and do the libpng work in between. A failure inside libpng or a file callback jumps
 * back to that point and comes out as false, and the caller then releases whatever the job holds.
 * No cleanup may therefore be placed in the two inner functions, since a jump would skip it.
 */
#include "render/png_image.h"

#include <png.h>

#include <csetjmp>
#include <cstdlib>

#include "core/file.h"
#include "render/image_size.h"

namespace FW51 {

namespace {

constexpr int kSignatureSize = 8;
constexpr double kScreenGamma = 2.2;

// The library's error texts are not shown: control just goes back to the caller's setjmp.
void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

// libpng has no return value for a read callback, so a short read, such as that of a truncated
// file, is reported through png_error, which jumps out and does not return here.
void PngRead(png_structp png, png_bytep data, png_size_t length) {
  auto* file = static_cast<TFile*>(png_get_io_ptr(png));
  if (static_cast<png_size_t>(FileRead(file, data, static_cast<unsigned>(length))) != length) {
    png_error(png, "Read Error");
  }
}

void PngWrite(png_structp png, png_bytep data, png_size_t length) {
  auto* file = static_cast<TFile*>(png_get_io_ptr(png));
  if (static_cast<png_size_t>(FileWrite(file, data, static_cast<unsigned>(length))) != length) {
    png_error(png, "Write Error");
  }
}

void PngFlush(png_structp) {}

// Everything a load touches lives here, outside the function that calls setjmp, so that the
// values are still valid after a jump back.
struct TPngJob {
  const char* path = nullptr;
  TFile* file = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  png_bytep* rows = nullptr;
  TColor32* pixels = nullptr;
  const uint8_t* source = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;
  bool hasAlpha = false;
};

// Runs from the ninth byte of the file to its end and leaves its results in the job. Rows and
// pixels may already be allocated when it returns false, and LoadPng frees them.
bool DecodePng(TPngJob& job) {
  if (setjmp(png_jmpbuf(job.png))) return false;
  png_structp png = job.png;
  png_infop info = job.info;
  png_set_read_fn(png, job.file, PngRead);
  // LoadPng has already read and compared the 8 signature bytes, so libpng must be told not to
  // expect them again.
  png_set_sig_bytes(png, kSignatureSize);
  png_read_info(png, info);

  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int bitDepth = 0;
  int colorType = 0;
  png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);
  if (!CheckImageSize(job.path, width, height)) return false;

  // From here to png_read_update_info, each source format is steered to four 8-bit channels. The
  // calls only register transformations, and libpng applies them as rows are read.
  if (bitDepth == 16) png_set_strip_16(png);
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
    png_set_gray_to_rgb(png);
  }
  // The filler is added only to pixels that still have three channels, and it does not count as
  // alpha in the colour type, so hasAlpha stays false for such images.
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_bgr(png);
  double fileGamma = 0.0;
  if (png_get_gAMA(png, info, &fileGamma)) png_set_gamma(png, kScreenGamma, fileGamma);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);

  // Alpha from the file's own channel or from its transparency chunk, whatever the colour type.
  job.hasAlpha = (png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) != 0;
  // The buffer has 4 bytes per pixel, so a width of 5 gives 20. The comparison below stops the
  // load before libpng could write rows of another length into it.
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  if (png_get_rowbytes(png, info) != rowBytes) png_error(png, "Unexpected row size");

  job.pixels = static_cast<TColor32*>(std::calloc(static_cast<size_t>(height), rowBytes));
  job.rows = static_cast<png_bytep*>(std::malloc(height * sizeof(png_bytep)));
  // Either allocation may have succeeded; both pointers are already in the job, so the jump loses
  // neither.
  if (!job.pixels || !job.rows) png_error(png, "Visual PNG: out of memory");
  auto* bytes = reinterpret_cast<png_bytep>(job.pixels);
  // All rows lie in one block: at width 5, row 2 starts at byte 40.
  for (png_uint_32 y = 0; y < height; ++y) job.rows[y] = bytes + rowBytes * y;
  png_read_image(png, job.rows);
  // Reads on to the closing chunk, so a file cut off after its pixel data fails as well.
  png_read_end(png, nullptr);
  job.width = static_cast<int>(width);
  job.height = static_cast<int>(height);
  return true;
}

// Expects SavePng to have checked size and stride. The row table stays in the job for SavePng to
// free, also after a jump.
bool EncodePng(TPngJob& job) {
  if (setjmp(png_jmpbuf(job.png))) return false;
  png_structp png = job.png;
  png_set_write_fn(png, job.file, PngWrite, PngFlush);
  png_set_IHDR(png, job.info, static_cast<png_uint_32>(job.width),
               static_cast<png_uint_32>(job.height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, job.info);
  // The source has blue first and PNG stores red first; libpng swaps them in its own copy of the
  // row, so the caller's pixels stay as they are.
  png_set_bgr(png);
  job.rows = static_cast<png_bytep*>(std::malloc(job.height * sizeof(png_bytep)));
  if (!job.rows) png_error(png, "Visualpng: Out of memory");
  for (int y = 0; y < job.height; ++y) {
    job.rows[y] = const_cast<png_bytep>(job.source + static_cast<size_t>(job.stride) * y);
  }
  png_write_image(png, job.rows);
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

bool LoadPng(const char* path, TColor32** pixels, int* width, int* height, bool* hasAlpha) {
  if (!pixels || !width || !height || !hasAlpha) return false;
  // The earlier buffer goes in every case: on failure the pointer is cleared anyway.
  FreePngPixels(*pixels);
  *pixels = nullptr;

  TPngJob job;
  job.path = path;
  job.file = FileOpenCStr(path, kFileModeRead);
  png_byte signature[kSignatureSize];
  if (!job.file || FileRead(job.file, signature, kSignatureSize) != kSignatureSize ||
      png_sig_cmp(signature, 0, kSignatureSize) != 0) {
    FileClose(job.file);
    return false;
  }
  job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  if (job.png) job.info = png_create_info_struct(job.png);
  // A null info stands for failure of either create call, so DecodePng never runs with a missing
  // structure.
  const bool ok = job.info && DecodePng(job);
  png_destroy_read_struct(&job.png, &job.info, nullptr);
  std::free(job.rows);
  FileClose(job.file);
  if (!ok) {
    // On failure the job still owns the pixels; on success they pass to the caller, who releases
    // them with FreePngPixels.
    std::free(job.pixels);
    return false;
  }
  *pixels = job.pixels;
  *width = job.width;
  *height = job.height;
  *hasAlpha = job.hasAlpha;
  return true;
}

bool SavePng(const char* path, float, int width, int height, int stride, const void* pixels) {
  // The product is taken in 64 bits because width * 4 can overflow an int. Bad arguments are
  // refused before the file is opened for writing.
  if (!pixels || width <= 0 || height <= 0 || stride < int64_t{width} * 4) return false;
  TPngJob job;
  job.path = path;
  job.source = static_cast<const uint8_t*>(pixels);
  job.width = width;
  job.height = height;
  job.stride = stride;
  job.file = FileOpenCStr(path, kFileModeWrite);
  if (!job.file) return false;
  job.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  if (job.png) job.info = png_create_info_struct(job.png);
  const bool ok = job.info && EncodePng(job);
  png_destroy_write_struct(&job.png, &job.info);
  std::free(job.rows);
  FileClose(job.file);
  return ok;
}

// Matches the calloc in DecodePng, so memory from new must not be passed here or into LoadPng.
void FreePngPixels(TColor32* pixels) { std::free(pixels); }

}  // namespace FW51
