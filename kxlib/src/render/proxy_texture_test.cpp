#include "render/proxy_texture.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/asset_manager.h"
#include "render/test_texture.h"

namespace FW51 {
namespace {

using testing::TTestTexture;

class TSurface : public TTestTexture {
 public:
  using TTestTexture::TTestTexture;
  bool IsSurface() const override { return true; }
};

class ProxyTextureTest : public ::testing::Test {
 protected:
  void SetUp() override { TAssetManager::SetInstance(&manager); }
  void TearDown() override { TAssetManager::SetInstance(nullptr); }

  TAssetManager manager;
  std::shared_ptr<TSurface> source = std::make_shared<TSurface>(128, 64, "sheet");
};

TEST_F(ProxyTextureTest, StandsForARectangleOfASurface) {
  EXPECT_EQ(TProxyTexture::Create("p", 0, 0, 1, 1, nullptr, false), nullptr);
  EXPECT_EQ(TProxyTexture::Create("p", 0, 0, 1, 1, TTestTexture::Make(4, 4), false), nullptr);
  EXPECT_EQ(manager.GetCacheEntryCount(), 0u);

  const auto proxy = TProxyTexture::Create("frames/a.png?slow", 32, 0, 96, 64, source, false);
  ASSERT_NE(proxy, nullptr);
  EXPECT_EQ(proxy->GetWidth(), 64u);
  EXPECT_EQ(proxy->GetHeight(), 64u);
  EXPECT_TRUE(proxy->IsLoaded());
  EXPECT_TRUE(proxy->IsProxy());
  EXPECT_EQ(proxy->GetName(), str("frames/a.png?slow"));
  EXPECT_EQ(manager.GetAsset("frames/a"), proxy);
  EXPECT_FALSE(proxy->IsRotationDisabled());
  TUvRect uv;
  ASSERT_TRUE(proxy->GetSourceRect(&uv, nullptr));
  EXPECT_EQ(uv, (TUvRect{0.25f, 0.0f, 0.75f, 1.0f}));

  // Within a source that is itself placed inside its GL texture.
  source->sourceRect = TUvRect{0.0f, 0.0f, 0.5f, 0.5f};
  ASSERT_TRUE(proxy->GetSourceRect(&uv, nullptr));
  EXPECT_EQ(uv, (TUvRect{0.125f, 0.0f, 0.375f, 0.5f}));

  EXPECT_TRUE(TProxyTexture::Create("b?norotate", 0, 0, 1, 1, source, false)->IsRotationDisabled());
  EXPECT_FALSE(TProxyTexture::Create("norotate", 0, 0, 1, 1, source, false)->IsRotationDisabled());
}

TEST_F(ProxyTextureTest, DrawsThroughItsSource) {
  const auto proxy = TProxyTexture::Create("a", 32, 8, 96, 40, source, false);
  proxy->Draw(TDrawParams(TVec2(5, 5), 1, 1, 0));
  TDrawParams part(TVec2(5, 5), 1, 1, TDrawParams::kUseSourceRect);
  part.sourceRect = TRect(1, 2, 3, 4);
  proxy->Draw(part);
  ASSERT_EQ(source->draws.size(), 2u);
  EXPECT_EQ(source->draws[0].sourceRect, TRect(32, 8, 96, 40));
  EXPECT_EQ(source->draws[0].flags, TDrawParams::kUseSourceRect);
  EXPECT_EQ(source->draws[1].sourceRect, TRect(33, 10, 35, 12));

  // Stored a quarter turn rotated: sizes swap and the draw says so.
  const auto rotated = TProxyTexture::Create("r", 0, 0, 20, 10, source, true);
  EXPECT_EQ(rotated->GetWidth(), 10u);
  EXPECT_EQ(rotated->GetHeight(), 20u);
  EXPECT_TRUE(rotated->IsRotated());
  rotated->Draw(part);
  EXPECT_EQ(source->draws.back().sourceRect, TRect(2, 1, 4, 3));
  EXPECT_EQ(source->draws.back().flags, TDrawParams::kUseSourceRect | TDrawParams::kSourceRotated);
}

}  // namespace
}  // namespace FW51
