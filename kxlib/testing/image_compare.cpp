#include "testing/image_compare.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>

#include "testing/test_support.h"

namespace kxtest {
namespace {

struct TFileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
using TFile = std::unique_ptr<FILE, TFileCloser>;

}  // namespace

std::array<uint8_t, 4> TImage::At(int x, int y) const {
  const size_t i = (static_cast<size_t>(y) * width + x) * 4;
  return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

void TImage::Set(int x, int y, std::array<uint8_t, 4> pixel) {
  const size_t i = (static_cast<size_t>(y) * width + x) * 4;
  for (int c = 0; c < 4; ++c) rgba[i + c] = pixel[c];
}

void TImage::FlipRows() {
  const size_t row = static_cast<size_t>(width) * 4;
  for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
    std::swap_ranges(rgba.begin() + top * row, rgba.begin() + (top + 1) * row,
                     rgba.begin() + bottom * row);
  }
}

bool LoadPng(const std::string& path, TImage& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
  png.format = PNG_FORMAT_RGBA;
  TImage loaded(static_cast<int>(png.width), static_cast<int>(png.height));
  if (!png_image_finish_read(&png, nullptr, loaded.rgba.data(), 0, nullptr)) {
    png_image_free(&png);
    return false;
  }
  image = std::move(loaded);
  return true;
}

bool SavePng(const std::string& path, const TImage& image) {
  TFile file(std::fopen(path.c_str(), "wb"));
  if (!file) return false;
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGBA;
  return png_image_write_to_stdio(&png, file.get(), 0, image.rgba.data(), 0, nullptr) != 0;
}

::testing::AssertionResult ImagesMatch(const TImage& actual, const TImage& expected, int tolerance,
                                       const std::string& name) {
  const std::string base = ArtifactDir() + "/" + name;
  if (actual.width != expected.width || actual.height != expected.height) {
    SavePng(base + ".actual.png", actual);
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
      for (int c = 0; c < 4; ++c) same &= std::abs(a[c] - e[c]) <= tolerance;
      if (same) {
        diff.Set(x, y,
                 {static_cast<uint8_t>(e[0] / 4), static_cast<uint8_t>(e[1] / 4),
                  static_cast<uint8_t>(e[2] / 4), 255});
        continue;
      }
      diff.Set(x, y, {255, 0, 0, 255});
      if (differing++ == 0) {
        first << " first at (" << x << ", " << y << "): rgba(" << +a[0] << ", " << +a[1] << ", "
              << +a[2] << ", " << +a[3] << "), expected (" << +e[0] << ", " << +e[1] << ", "
              << +e[2] << ", " << +e[3] << ")";
      }
    }
  }
  if (differing == 0) return ::testing::AssertionSuccess();
  SavePng(base + ".actual.png", actual);
  SavePng(base + ".diff.png", diff);
  return ::testing::AssertionFailure()
         << name << ": " << differing << " pixels differ by more than " << tolerance << ";"
         << first.str() << "; see " << base << ".diff.png";
}

::testing::AssertionResult ImageMatchesPng(const TImage& actual, const std::string& expectedPath,
                                           int tolerance, const std::string& name) {
  TImage expected;
  if (!LoadPng(expectedPath, expected)) {
    SavePng(ArtifactDir() + "/" + name + ".actual.png", actual);
    return ::testing::AssertionFailure() << "cannot read " << expectedPath;
  }
  return ImagesMatch(actual, expected, tolerance, name);
}

}  // namespace kxtest
