/*
 * Checks proxies against a real surface texture of 128 x 64 in a GL context. The source records
 * the draws it receives instead of performing them, so tests can compare the translated rectangles
 * and flags directly. The fixture installs its own asset manager, through which Create registers
 * proxies by name.
 */
#include "render/proxy_texture.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/asset_manager.h"
#include "render/surface_texture.h"
#include "render/test_texture.h"
#include "testing/gl_context.h"

namespace FW51 {
namespace {

// A surface texture of a blank GL texture, with its draws recorded.
class TRecordingSurface : public TSurfaceTexture {
 public:
  void Draw(const TDrawParams& params) override { draws.push_back(params); }
  std::vector<TDrawParams> draws;
};

class ProxyTextureTest : public ::testing::Test {
 protected:
  // The source must be marked loaded and have its size before a test builds proxies on it, as the
  // coordinate checks divide by 128 and 64.
  void SetUp() override {
    ASSERT_TRUE(context.IsValid());
    TAssetManager::SetInstance(&manager);
    ASSERT_TRUE(source->GetData()->Create(128, 64, true));
    source->SetState(TAsset::kLoaded);
  }
  // The manager is a member of the fixture, so the global pointer to it is cleared before it is
  // destroyed.
  void TearDown() override { TAssetManager::SetInstance(nullptr); }

  // Declared first and therefore destroyed last, after the source that holds a GL texture.
  kxtest::TScopedGLContext context{16, 16};
  TAssetManager manager;
  std::shared_ptr<TRecordingSurface> source = std::make_shared<TRecordingSurface>();
};

// The expected coordinates are the rectangle over the source size: 32 / 128 = 0.25, 96 / 128 =
// 0.75 and 64 / 64 = 1.
TEST_F(ProxyTextureTest, StandsForARectangleOfItsSource) {
  std::shared_ptr<TProxyTexture> proxy =
      TProxyTexture::Create("frame", 32, 0, 96, 64, source, false);
  ASSERT_NE(proxy, nullptr);
  EXPECT_EQ(proxy->GetWidth(), 64u);
  EXPECT_EQ(proxy->GetHeight(), 64u);
  TUvRect uv;
  // Starts as true so that the check below proves the call wrote false.
  bool rotated = true;
  ASSERT_TRUE(proxy->GetSourceRect(&uv, &rotated));
  EXPECT_EQ(uv, (TUvRect{0.25f, 0.0f, 0.75f, 1.0f}));
  EXPECT_FALSE(rotated);
  EXPECT_EQ(TTexture::Find("frame"), proxy);
  EXPECT_EQ(proxy->GetState(), TAsset::kLoaded);
  EXPECT_TRUE(proxy->IsProxy());
  EXPECT_FALSE(proxy->IsSurface());
  EXPECT_TRUE(proxy->IsKindOf(TProxyTexture::ClassId()));
  EXPECT_FALSE(proxy->IsKindOf(TSurfaceTexture::ClassId()));
  EXPECT_EQ(TSurfaceTexture::FromTexture(proxy), source);
  // A proxy over a proxy still finds the surface.
  EXPECT_EQ(TSurfaceTexture::FromTexturePtr(proxy.get()), source.get());

  // Saving is not a proxy's: it has no pixels of its own.
  EXPECT_FALSE(proxy->Save("user:x.png", 1.0f));
}

// Three draws reach the source in order: the whole plain proxy, a part of it, and the same part of
// the rotated one. The first must arrive with a rectangle although the caller set none.
TEST_F(ProxyTextureTest, DrawsMapTheRectangleIntoTheSource) {
  std::shared_ptr<TProxyTexture> plain = TProxyTexture::Create("a", 32, 0, 96, 64, source, false);
  std::shared_ptr<TProxyTexture> turned = TProxyTexture::Create("b", 0, 0, 20, 10, source, true);
  ASSERT_NE(turned, nullptr);
  EXPECT_EQ(turned->GetWidth(), 10u);
  EXPECT_EQ(turned->GetHeight(), 20u);

  plain->Draw(TDrawParams(TVec2(0, 0), 1.0f, 1.0f, 0));
  TDrawParams part(TVec2(0, 0), 1.0f, 1.0f, TDrawParams::kUseSourceRect);
  part.sourceRect = TRect(1, 2, 3, 4);
  plain->Draw(part);
  turned->Draw(part);
  ASSERT_EQ(source->draws.size(), 3u);
  EXPECT_EQ(source->draws[0].sourceRect, TRect(32, 0, 96, 64));
  EXPECT_EQ(source->draws[0].flags, TDrawParams::kUseSourceRect);
  EXPECT_EQ(source->draws[1].sourceRect, TRect(33, 2, 35, 4));
  // The part (1, 2, 3, 4) with its axes swapped; the rotated proxy starts at the sheet's origin,
  // so no offset is added.
  EXPECT_EQ(source->draws[2].sourceRect, TRect(2, 1, 4, 3));
  EXPECT_EQ(source->draws[2].flags, TDrawParams::kUseSourceRect | TDrawParams::kSourceRotated);
}

TEST_F(ProxyTextureTest, NoRotateOnlyAfterTheQuestionMark) {
  EXPECT_TRUE(TProxyTexture::Create("frame1?norotate", 0, 0, 4, 4, source, false)
                  ->IsRotationDisabled());
  EXPECT_FALSE(TProxyTexture::Create("norotate", 0, 0, 4, 4, source, false)->IsRotationDisabled());
}

// The unchanged entry count shows that a refused proxy is not left registered under its name.
TEST_F(ProxyTextureTest, NeedsASurfaceSource) {
  const size_t entries = manager.GetCacheEntryCount();
  EXPECT_EQ(TProxyTexture::Create("none", 0, 0, 4, 4, nullptr, false), nullptr);
  EXPECT_EQ(TProxyTexture::Create("test", 0, 0, 4, 4, testing::TTestTexture::Make(8, 8), false),
            nullptr);
  EXPECT_EQ(manager.GetCacheEntryCount(), entries);
}

}  // namespace
}  // namespace FW51
