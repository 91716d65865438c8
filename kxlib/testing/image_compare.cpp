/*
 * Works on RGBA images held as four bytes per pixel, row after row: reading and writing pixels,
 * scaling, cropping, PNG input and output through libpng, and comparison for tests. The transforms
 * build a new image and leave their source alone, while FlipRows and Set change the image in
 * place. ImageMatchesPng loads the expected picture and hands over to ImagesMatch, which on a
 * mismatch writes PNGs under ArtifactDir() and describes the failure in its result.
 */
#include "testing/image_compare.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>

#include "testing/test_support.h"

namespace kxtest {
namespace {

// Lets TFile close the stream on every way out of SavePng. unique_ptr skips the deleter for a null
// pointer, so a failed fopen never reaches fclose.
struct TFileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
using TFile = std::unique_ptr<FILE, TFileCloser>;

}  // namespace

std::array<uint8_t, 4> TImage::At(int x, int y) const {
  // In an image 10 wide, pixel (3, 2) starts at byte (2 * 10 + 3) * 4 = 92. The cast comes first
  // so that the product is computed in size_t. Coordinates aren't checked here: the caller keeps
  // them inside the image.
  const size_t i = (static_cast<size_t>(y) * width + x) * 4;
  return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

void TImage::Set(int x, int y, std::array<uint8_t, 4> pixel) {
  const size_t i = (static_cast<size_t>(y) * width + x) * 4;
  for (int c = 0; c < 4; ++c) rgba[i + c] = pixel[c];
}

void TImage::FlipRows() {
  // Whole rows by memcpy: a screen read back is flipped every kept frame.
  const size_t row = static_cast<size_t>(width) * 4;
  if (row == 0) return;
  std::vector<uint8_t> spare(row);
  // Swaps pairs from the outside in. With height 5, rows 0 and 4 swap, then 1 and 3, and row 2
  // stays; with height 0, bottom starts at -1 and nothing runs.
  for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
    uint8_t* upper = rgba.data() + static_cast<size_t>(top) * row;
    uint8_t* lower = rgba.data() + static_cast<size_t>(bottom) * row;
    std::memcpy(spare.data(), upper, row);
    std::memcpy(upper, lower, row);
    std::memcpy(lower, spare.data(), row);
  }
}

TImage Enlarge(const TImage& image, int factor, bool smooth) {
  TImage out(image.width * factor, image.height * factor);
  if (image.width == 0 || image.height == 0) return out;
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      if (!smooth) {
        // Integer division repeats each source pixel as a block: with factor 3, output columns 3
        // to 5 read source column 1.
        out.Set(x, y, image.At(x / factor, y / factor));
        continue;
      }
      // The output pixel's centre in source pixels, less half a pixel: between which centres.
      const double sx = std::clamp((x + 0.5) / factor - 0.5, 0.0, image.width - 1.0);
      const double sy = std::clamp((y + 0.5) / factor - 0.5, 0.0, image.height - 1.0);
      const int x0 = static_cast<int>(sx);
      const int y0 = static_cast<int>(sy);
      // On the last column or row the neighbour is the pixel itself, which keeps At inside the
      // image.
      const int x1 = std::min(x0 + 1, image.width - 1);
      const int y1 = std::min(y0 + 1, image.height - 1);
      const double fx = sx - x0;
      const double fy = sy - y0;
      std::array<uint8_t, 4> pixel{};
      for (int c = 0; c < 4; ++c) {
        // Blends along x in both rows, then along y between the two results. The weights add up to
        // 1, so the rounded value still fits a byte.
        const double top = image.At(x0, y0)[c] * (1 - fx) + image.At(x1, y0)[c] * fx;
        const double bottom = image.At(x0, y1)[c] * (1 - fx) + image.At(x1, y1)[c] * fx;
        pixel[c] = static_cast<uint8_t>(std::lround(top * (1 - fy) + bottom * fy));
      }
      out.Set(x, y, pixel);
    }
  }
  return out;
}

TImage Shrink(const TImage& image, int factor) {
  // The division drops a remainder: a width of 10 with factor 4 gives 2 columns, and source
  // columns 8 and 9 are not read. The factor must be at least 1.
  TImage out(image.width / factor, image.height / factor);
  const int area = factor * factor;
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      std::array<int, 4> sum{};
      for (int dy = 0; dy < factor; ++dy) {
        for (int dx = 0; dx < factor; ++dx) {
          const auto p = image.At(x * factor + dx, y * factor + dy);
          for (int c = 0; c < 4; ++c) sum[c] += p[c];
        }
      }
      std::array<uint8_t, 4> pixel{};
      // Adding half the area rounds to nearest instead of down: with factor 2, a sum of 11 gives
      // (11 + 2) / 4 = 3 for a mean of 2.75.
      for (int c = 0; c < 4; ++c) pixel[c] = static_cast<uint8_t>((sum[c] + area / 2) / area);
      out.Set(x, y, pixel);
    }
  }
  return out;
}

TImage Opaque(const TImage& image) {
  TImage out = image;
  // Alpha is the fourth byte of each pixel, hence the start at 3 and the step of 4.
  for (size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
  return out;
}

TImage Crop(const TImage& image, int left, int top, int width, int height) {
  TImage out(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int sx = left + x;
      const int sy = top + y;
      // The rectangle may reach outside the source; output pixels there keep the value the TImage
      // constructor gave them. With left -2, the first two columns are such pixels.
      if (sx >= 0 && sy >= 0 && sx < image.width && sy < image.height) {
        out.Set(x, y, image.At(sx, sy));
      }
    }
  }
  return out;
}

bool LoadPng(const std::string& path, TImage& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
  // Set after the header has been read, this makes libpng convert whatever the file holds to 8-bit
  // RGBA, matching the buffer sized below.
  png.format = PNG_FORMAT_RGBA;
  TImage loaded(static_cast<int>(png.width), static_cast<int>(png.height));
  if (!png_image_finish_read(&png, nullptr, loaded.rgba.data(), 0, nullptr)) {
    png_image_free(&png);
    return false;
  }
  // Assigned only after a complete decode, so a failed load leaves the caller's image as it was.
  image = std::move(loaded);
  return true;
}

bool SavePng(const std::string& path, const TImage& image, EPngWrite write) {
  TFile file(std::fopen(path.c_str(), "wb"));
  if (!file) return false;
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGBA;
  // The fast flag trades a larger file for quicker compression.
  if (write == EPngWrite::kFast) png.flags = PNG_IMAGE_FLAG_FAST;
  return png_image_write_to_stdio(&png, file.get(), 0, image.rgba.data(), 0, nullptr) != 0;
}

::testing::AssertionResult ImagesMatch(const TImage& actual, const TImage& expected, int tolerance,
                                       const std::string& name) {
  const std::string base = ArtifactDir() + "/" + name;
  if (actual.width != expected.width || actual.height != expected.height) {
    // Without equal sizes there is no pixel-by-pixel diff, so only the actual image is written.
    SavePng(base + ".actual.png", actual, EPngWrite::kSmall);
    return ::testing::AssertionFailure()
           << name << ": size " << actual.width << "x" << actual.height << ", expected "
           << expected.width << "x" << expected.height;
  }
  TImage diff(expected.width, expected.height);
  int differing = 0;
  std::ostringstream first;
  for (int y = 0; y < expected.height; ++y) {
    for (int x = 0; x < expected.width; ++x) {
      const auto a = actual.At(x, y);
      const auto e = expected.At(x, y);
      bool same = true;
      // The tolerance holds for each channel separately, alpha included: with tolerance 2, 100
      // against 102 passes and 100 against 103 does not.
      for (int c = 0; c < 4; ++c) same &= std::abs(a[c] - e[c]) <= tolerance;
      if (same) {
        // Matching pixels show the expected colour at a quarter of its brightness, 200 becoming
        // 50, so that the red of differing ones stands out.
        diff.Set(x, y,
                 {static_cast<uint8_t>(e[0] / 4), static_cast<uint8_t>(e[1] / 4),
                  static_cast<uint8_t>(e[2] / 4), 255});
        continue;
      }
      diff.Set(x, y, {255, 0, 0, 255});
      // Only the first difference in row order is described; later ones just count. The unary plus
      // makes the stream print bytes as numbers, not characters.
      if (differing++ == 0) {
        first << " first at (" << x << ", " << y << "): rgba(" << +a[0] << ", " << +a[1] << ", "
              << +a[2] << ", " << +a[3] << "), expected (" << +e[0] << ", " << +e[1] << ", "
              << +e[2] << ", " << +e[3] << ")";
      }
    }
  }
  if (differing == 0) return ::testing::AssertionSuccess();
  SavePng(base + ".actual.png", actual, EPngWrite::kSmall);
  SavePng(base + ".diff.png", diff);
  return ::testing::AssertionFailure()
         << name << ": " << differing << " pixels differ by more than " << tolerance << ";"
         << first.str() << "; see " << base << ".diff.png";
}

::testing::AssertionResult ImageMatchesPng(const TImage& actual, const std::string& expectedPath,
                                           int tolerance, const std::string& name) {
  TImage expected;
  if (!LoadPng(expectedPath, expected)) {
    // The actual image is written even when there is nothing to compare it with, so it can still
    // be looked at.
    SavePng(ArtifactDir() + "/" + name + ".actual.png", actual, EPngWrite::kSmall);
    return ::testing::AssertionFailure() << "cannot read " << expectedPath;
  }
  return ImagesMatch(actual, expected, tolerance, name);
}

}  // namespace kxtest
