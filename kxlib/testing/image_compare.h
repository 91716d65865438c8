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

// The image enlarged by a whole factor: each pixel a factor x factor square, or, smooth,
// sampled linearly between pixel centres (edges clamped), as GL magnifies a texture.
TImage Enlarge(const TImage& image, int factor, bool smooth = false);
// The image reduced by a whole factor, each factor x factor square averaged: what a drawing
// at factor times the scale covers of each pixel of the drawing at scale 1. Enlarging cannot
// sharpen the anti-aliased edges of a drawing; comparing the reduced drawing with the one at
// scale 1 checks that one is the other enlarged, edges included.
TImage Shrink(const TImage& image, int factor);
// The image with every alpha 255: for comparing what a frame shows, not the alpha that
// blending left in the framebuffer.
TImage Opaque(const TImage& image);
// The part of the image from (left, top), width x height.
TImage Crop(const TImage& image, int left, int top, int width, int height);

// False when the file cannot be read as a PNG.
bool LoadPng(const std::string& path, TImage& image);
// kFast writes quickly and larger (the screens tests keep for a person to look at, and files a
// test reads back); kSmall compresses as for a picture copied into the source tree.
enum class EPngWrite { kFast, kSmall };
bool SavePng(const std::string& path, const TImage& image, EPngWrite write = EPngWrite::kFast);

// Equal sizes and every channel within tolerance. Otherwise fails with the number of differing
// pixels and the first of them, and writes "<name>.actual.png" and "<name>.diff.png" (differing
// pixels red over a faded copy of the expected image) to the artefact folder.
::testing::AssertionResult ImagesMatch(const TImage& actual, const TImage& expected, int tolerance,
                                       const std::string& name);
// The same against a reviewed PNG (a path under the source tree, e.g. a testdata file).
::testing::AssertionResult ImageMatchesPng(const TImage& actual, const std::string& expectedPath,
                                           int tolerance, const std::string& name);

}  // namespace kxtest
