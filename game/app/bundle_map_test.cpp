// The restaurant map's pictures as the build made them: every restaurant's picture bears its
// name, and the locked one shows its name sign whole under the dimming, its padlock clear of
// the lettering. The sign's letters are the
// pixels of the title colour on the open picture; on the locked one each of them must show that
// colour dimmed as the rest of the sign is, not the padlock over it.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <string>

#include "game/testing/app_test_support.h"
#include "testing/image_compare.h"
#include "testing/test_support.h"

namespace {

using TColour = std::array<int, 3>;

// Channels within this of each other are the same colour (the pictures' own rounding).
constexpr int kSameColour = 6;
// Lettering pixels that may differ at the padlock's anti-aliased rim without hiding a letter.
constexpr int kRimPixels = 4;

// The palette's title colour, as the art is drawn with it.
TColour TitleColour() {
  std::string css;
  EXPECT_TRUE(kxtest::ReadFile(kxtest::SourcePath("bundle/art/palette.css"), css));
  std::smatch match;
  const std::regex rule(R"(\.fill-title\s*\{\s*fill:\s*#([0-9a-fA-F]{6}))");
  if (!std::regex_search(css, match, rule)) {
    ADD_FAILURE() << "no title colour in the palette";
    return {0, 0, 0};
  }
  const long value = std::strtol(match[1].str().c_str(), nullptr, 16);
  return {static_cast<int>((value >> 16) & 0xff), static_cast<int>((value >> 8) & 0xff),
          static_cast<int>(value & 0xff)};
}

bool Same(const std::array<uint8_t, 4>& pixel, const TColour& colour) {
  for (int c = 0; c < 3; ++c) {
    if (std::abs(pixel[c] - colour[c]) > kSameColour) return false;
  }
  return pixel[3] == 255;
}

struct TSignView {
  int letters = 0;  // lettering pixels on the open picture
  int hidden = 0;   // of them, those the locked picture does not show dimmed
};

// The open picture's lettering as the locked picture shows it: the dimmed title colour is the
// one most of the lettering takes there.
TSignView ViewSign(const kxtest::TImage& open, const kxtest::TImage& locked,
                   const TColour& title) {
  TSignView view;
  std::map<TColour, int> dimmed;
  for (int y = 0; y < open.height && y < locked.height; ++y) {
    for (int x = 0; x < open.width && x < locked.width; ++x) {
      if (!Same(open.At(x, y), title)) continue;
      ++view.letters;
      const auto pixel = locked.At(x, y);
      ++dimmed[{pixel[0], pixel[1], pixel[2]}];
    }
  }
  if (dimmed.empty()) return view;
  TColour usual = dimmed.begin()->first;
  for (const auto& [colour, count] : dimmed) {
    if (count > dimmed[usual]) usual = colour;
  }
  for (int y = 0; y < open.height && y < locked.height; ++y) {
    for (int x = 0; x < open.width && x < locked.width; ++x) {
      if (Same(open.At(x, y), title) && !Same(locked.At(x, y), usual)) ++view.hidden;
    }
  }
  return view;
}

TEST(BundleMap, EveryLockedRestaurantShowsItsWholeSign) {
  const TColour title = TitleColour();
  const std::filesystem::path restaurants = app_test::BuiltAssets() / "restaurants";
  int signs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(restaurants)) {
    const std::filesystem::path map = entry.path() / "map";
    if (!std::filesystem::exists(map / "locked.png")) continue;
    SCOPED_TRACE(entry.path().filename().string());
    kxtest::TImage open;
    kxtest::TImage locked;
    ASSERT_TRUE(kxtest::LoadPng((map / "up.png").string(), open));
    ASSERT_TRUE(kxtest::LoadPng((map / "locked.png").string(), locked));
    const TSignView view = ViewSign(open, locked, title);
    EXPECT_GT(view.letters, 0) << "the restaurant's name is lettered on its picture";
    ++signs;
    EXPECT_LE(view.hidden, kRimPixels) << "of " << view.letters << " lettering pixels";
  }
  EXPECT_EQ(signs, 4) << "every restaurant's picture";
}

// A sign whose padlock hangs over its middle letters, as the museum's did, and the same sign
// with the padlock below it.
TEST(BundleMapKnownBad, APadlockOverTheLetteringHidesTheSign) {
  const TColour title{255, 246, 224};
  const std::array<uint8_t, 4> letter{255, 246, 224, 255};
  const std::array<uint8_t, 4> dim{179, 168, 152, 255};
  const std::array<uint8_t, 4> lock{140, 140, 150, 255};
  kxtest::TImage open(60, 40);
  kxtest::TImage over(60, 40);
  kxtest::TImage below(60, 40);
  for (int y = 10; y < 16; ++y) {
    for (int x = 10; x < 50; ++x) {
      open.Set(x, y, letter);
      over.Set(x, y, x >= 26 && x < 34 ? lock : dim);
      below.Set(x, y, dim);
    }
  }
  for (int y = 20; y < 36; ++y) {
    for (int x = 20; x < 40; ++x) below.Set(x, y, lock);
  }
  EXPECT_GT(ViewSign(open, over, title).hidden, kRimPixels);
  EXPECT_EQ(ViewSign(open, below, title).hidden, 0);
}

}  // namespace
