/*
 * Checks ReadTextureCover on PNG files that are written, then loaded back as surface textures, so
 * decoding and locking take part. One test compares exact rectangle lists and counts the coverage
 * of each texel; the other goes through inputs that are answered with one whole rectangle. The
 * fixture holds a GL context and installs its own asset manager around each test.
 */
#include "render/texture_cover.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/asset_manager.h"
#include "core/file_test_fixture.h"
#include "render/surface_texture.h"
#include "render/test_images.h"
#include "render/texture.h"
#include "testing/gl_context.h"

namespace FW51 {
namespace {

using testing::TPngSpec;
using testing::WriteUserFile;

// An opaque RGBA picture with the listed texels given their alpha.
struct TTexelAlpha {
  int x;
  int y;
  uint8_t alpha;
};

// Starts with opaque texels and overwrites the fourth byte of the listed ones: (39, 19) in a width
// of 40 is byte (19 * 40 + 39) * 4 + 3 = 3199.
std::string PictureWithAlpha(int width, int height, const std::vector<TTexelAlpha>& texels) {
  TPngSpec form;
  form.width = width;
  form.height = height;
  for (int i = 0; i < width * height; ++i) form.rows.insert(form.rows.end(), {90, 60, 30, 0xFF});
  for (const TTexelAlpha& texel : texels)
    form.rows[static_cast<size_t>(texel.y * width + texel.x) * 4 + 3] = texel.alpha;
  return testing::EncodePng(form);
}

class TextureCoverTest : public testing::FileSystemTest {
 protected:
  void SetUp() override {
    FileSystemTest::SetUp();
    ASSERT_TRUE(context.IsValid());
    TAssetManager::SetInstance(&manager);
  }
  // The manager is a member of the fixture, so its address is withdrawn before the fixture is
  // destroyed.
  void TearDown() override {
    TAssetManager::SetInstance(nullptr);
    FileSystemTest::TearDown();
  }

  // Every texel lies in exactly one rectangle of the cover.
  static void ExpectCoveredOnce(const TTextureCover& cover, int width, int height) {
    std::vector<int> hits(static_cast<size_t>(width) * height);
    for (const std::vector<TRect>* list : {&cover.opaque, &cover.seeThrough}) {
      for (const TRect& rect : *list) {
        // Checked before counting, since a rectangle outside the picture would index past the end
        // of hits. A failure here leaves only this function, and the caller goes on to its next
        // case.
        ASSERT_TRUE(rect.left >= 0 && rect.top >= 0 && rect.right <= width &&
                    rect.bottom <= height && rect.left < rect.right && rect.top < rect.bottom);
        for (int y = rect.top; y < rect.bottom; ++y) {
          for (int x = rect.left; x < rect.right; ++x) ++hits[static_cast<size_t>(y * width + x)];
        }
      }
    }
    for (size_t i = 0; i < hits.size(); ++i)
      ASSERT_EQ(hits[i], 1) << "texel " << i % width << ", " << i / width;
  }

  // Declared before the context, so it is destroyed after it.
  TAssetManager manager;
  kxtest::TScopedGLContext context{64, 64};
};

// Cells of 16: a cell with any texel short of full alpha is see-through; runs of a row and equal
// runs of rows below one another make one rectangle; the last column and row are cut short.
TEST_F(TextureCoverTest, OpaqueAndSeeThroughCellsMakeRectanglesThatCoverThePictureOnce) {
  // The lists are compared in order: by the row of cells where a rectangle starts, then from left
  // to right. In the first case the run from 0 to 64 at row 16 has no match above and starts a
  // rectangle, which the next row lengthens to 48.
  const struct {
    const char* name;
    int width;
    int height;
    std::vector<TTexelAlpha> texels;
    std::vector<TRect> opaque;
    std::vector<TRect> seeThrough;
  } cases[] = {
      {"a hole in the top row's third cell",
       64,
       48,
       {{40, 10, 0}, {42, 12, 0}},
       {{0, 0, 32, 16}, {48, 0, 64, 16}, {0, 16, 64, 48}},
       {{32, 0, 48, 16}}},
      {"one texel of alpha 254 in the cut-short corner",
       40,
       20,
       {{39, 19, 254}},
       {{0, 0, 40, 16}, {0, 16, 32, 20}},
       {{32, 16, 40, 20}}},
      {"a window two cells high, then a door below",
       48,
       64,
       {{16, 0, 0}, {31, 31, 128}, {0, 63, 0}},
       {{0, 0, 16, 32}, {32, 0, 48, 32}, {0, 32, 48, 48}, {16, 48, 48, 64}},
       {{16, 0, 32, 32}, {0, 48, 16, 64}}},
      {"all opaque", 20, 20, {}, {{0, 0, 20, 20}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The case's index in the array gives each picture a file name of its own.
    const std::string name = "cover" + std::to_string(&c - cases);
    WriteUserFile(name + ".png", PictureWithAlpha(c.width, c.height, c.texels));
    const std::shared_ptr<TSurfaceTexture> texture =
        TSurfaceTexture::CreateForFile(("user:" + name).c_str());
    ASSERT_NE(texture, nullptr);
    const TTextureCover cover = ReadTextureCover(*texture, 16);
    EXPECT_EQ(cover.opaque, c.opaque);
    EXPECT_EQ(cover.seeThrough, c.seeThrough);
    ExpectCoveredOnce(cover, c.width, c.height);
  }
}

// What cannot be read, or read in cells, shows through whole; a picture without alpha hides all.
TEST_F(TextureCoverTest, UnreadablePicturesShowThroughWholeAndOnesWithoutAlphaHideAll) {
  WriteUserFile("hole.png", PictureWithAlpha(24, 8, {{3, 3, 0}}));
  const std::shared_ptr<TSurfaceTexture> hole = TSurfaceTexture::CreateForFile("user:hole");
  const std::vector<TRect> whole{{0, 0, 24, 8}};
  // A side of 0 has to be turned away before the column count divides by it.
  EXPECT_EQ(ReadTextureCover(*hole, 0).seeThrough, whole) << "cells of no side";
  EXPECT_TRUE(ReadTextureCover(*hole, 0).opaque.empty());
  TColor32* pixels = nullptr;
  int pitch = 0;
  ASSERT_TRUE(hole->Lock(&pixels, &pitch, TTexture::kLockRead));
  EXPECT_EQ(ReadTextureCover(*hole, 8).seeThrough, whole) << "lent out";
  hole->Unlock();
  // The picture is one row of three cells and the hole at (3, 3) lies in the first, so only that
  // cell shows through. The earlier answers were not kept: each call reads afresh.
  EXPECT_EQ(ReadTextureCover(*hole, 8).seeThrough, (std::vector<TRect>{{0, 0, 8, 8}}))
      << "read once it is back";

  const std::shared_ptr<TSurfaceTexture> target = TSurfaceTexture::CreateBlank(
      16, 16, true, TTexture::kRenderTargetKind, true, true, "cover target");
  ASSERT_NE(target, nullptr);
  ASSERT_TRUE(target->IsRenderTarget());
  // One rectangle of 16 x 16 despite cells of 8, because a render target is answered before any
  // cell is looked at.
  EXPECT_EQ(ReadTextureCover(*target, 8).seeThrough, (std::vector<TRect>{{0, 0, 16, 16}}));

  TPngSpec form;
  form.width = 12;
  form.height = 10;
  // Without an alpha channel the answer comes before the lock and the cells, so the height of 10,
  // no multiple of 4, leaves no cut-short row in the result.
  form.colorType = PNG_COLOR_TYPE_RGB;
  form.rows.assign(12 * 10 * 3, 0x40);
  WriteUserFile("solid.png", testing::EncodePng(form));
  const std::shared_ptr<TSurfaceTexture> solid = TSurfaceTexture::CreateForFile("user:solid");
  ASSERT_FALSE(solid->HasAlpha());
  const TTextureCover cover = ReadTextureCover(*solid, 4);
  EXPECT_EQ(cover.opaque, (std::vector<TRect>{{0, 0, 12, 10}}));
  EXPECT_TRUE(cover.seeThrough.empty());
}

}  // namespace
}  // namespace FW51
