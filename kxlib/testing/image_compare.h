#pragma once
// RGBA images for drawing tests: PNG load and save, and a compare with a per-channel tolerance
// that leaves the actual image and a diff image under the artefact folder when they differ.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kxtest {

struct TImage {
  int width = 0;
  int height = 0;
  // Row after row, four bytes R, G, B, A per pixel.
  std::vector<uint8_t> rgba;

  TImage() = default;
  TImage(int w, int h) : width(w), height(h), rgba(static_cast<size_t>(w) * h * 4, 0) {}

  std::array<uint8_t, 4> At(int x, int y) const;
  void Set(int x, int y, std::array<uint8_t, 4> pixel);
  void FlipRows();
};

// False when the file cannot be read as a PNG.
bool LoadPng(const std::string& path, TImage& image);
bool SavePng(const std::string& path, const TImage& image);

// Equal sizes and every channel within tolerance. Otherwise fails with the number of differing
// pixels and the first of them, and writes "<name>.actual.png" and "<name>.diff.png" (differing
// pixels red over a faded copy of the expected image) to the artefact folder.
::testing::AssertionResult ImagesMatch(const TImage& actual, const TImage& expected, int tolerance,
                                       const std::string& name);
// The same against a reviewed PNG (a path under the source tree, e.g. a testdata file).
::testing::AssertionResult ImageMatchesPng(const TImage& actual, const std::string& expectedPath,
                                           int tolerance, const std::string& name);

}  // namespace kxtest
