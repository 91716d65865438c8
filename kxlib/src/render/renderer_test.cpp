/*
 * Runs the renderer on a GL context of 200 x 120 pixels and checks it from three sides: the trace
 * lines it writes, the draws recorded on their way to GL, and the pixels read back. The test class
 * builds a new renderer for each test and deletes it afterwards, so stacks, flags and batches do
 * not carry over. Recorded draws appear at a flush and not at the draw call, so most batching
 * tests count them after EndDraw. An index count of 6 stands for one sprite.
 */
#include "render/renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "core/asset_manager.h"
#include "core/platform.h"
#include "core/system.h"
#include "render/draw_cache.h"
#include "render/effect.h"
#include "render/gl_state.h"
#include "render/proxy_texture.h"
#include "render/surface_texture.h"
#include "render/test_gl.h"
#include "render/texture_data.h"
#include "testing/gl_context.h"

namespace FW51 {
namespace {

using testing::TDrawRecorder;
using testing::TPixelTexture;
using testing::TTestTexture;

constexpr int kWidth = 200;
constexpr int kHeight = 120;

// A sprite fan over the whole texture at the origin.
struct TFan {
  // An 8 x 8 square of four corners. Drawn as a fan it makes two triangles, so it counts as 6
  // indices in a recorded draw, and two batched fans count as 12.
  TColorTexturedVertex vertices[4] = {{0, 0, 0, 0xFFFFFFFFu, 0, 0},
                                      {8, 0, 0, 0xFFFFFFFFu, 1, 0},
                                      {8, 8, 0, 0xFFFFFFFFu, 1, 1},
                                      {0, 8, 0, 0xFFFFFFFFu, 0, 1}};
  TVertexSet set{TVertexSet::kSprite, vertices, 4, 0};
};

class RendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The renderer creates its device as it is built, so the context has to be there first.
    ASSERT_TRUE(mContext.IsValid());
    mRenderer = TRenderer::GetInstance();
    // What the platform does when it sets the display mode.
    mRenderer->OnSetting("initcache", "1");
    // Fills the bottom entries of both stacks, which the pops below leave in place.
    mRenderer->SetViewport(TRect(0, 0, kWidth, kHeight));
    mRenderer->PushClipRect(TRect(0, 0, kWidth, kHeight));
  }
  // Deletes the renderer while mContext, a member, is still alive, so the device goes before its
  // context.
  void TearDown() override { TRenderer::DeleteInstance(); }

  // Trace lines written while the hook lives.
  std::vector<std::string> mLines;
  // Writes into mLines, so it is declared after it and destroyed before it.
  TSystem::TDebugOutHook mHook{[this](std::string_view line) { mLines.emplace_back(line); }};
  kxtest::TScopedGLContext mContext{kWidth, kHeight};
  TRenderer* mRenderer = nullptr;
};

TEST_F(RendererTest, Begin2dTwiceKeepsTheFirst2dMode) {
  ASSERT_TRUE(mRenderer->BeginDraw());
  EXPECT_TRUE(mRenderer->Begin2d());
  EXPECT_FALSE(mRenderer->Begin2d());
  EXPECT_EQ(mLines, std::vector<std::string>{"Begin2d called when already in Begin2d state"});
  EXPECT_TRUE(mRenderer->IsIn2d());
  mRenderer->End2d();
  EXPECT_FALSE(mRenderer->IsIn2d());
  mRenderer->EndDraw();
  // The End2d above was legal, since the refused second Begin2d left the first mode open; the one
  // line is still that refusal.
  EXPECT_EQ(mLines.size(), 1u);
}

TEST_F(RendererTest, Begin2dOutsideAFrame) {
  // Neither call changes any mode: Begin2d is refused for want of a frame, and End2d then finds no
  // 2D mode to leave.
  EXPECT_FALSE(mRenderer->Begin2d());
  mRenderer->End2d();
  EXPECT_EQ(mLines, (std::vector<std::string>{
                        "ERROR: Calling Begin2d outside of a BeginDraw or BeginRenderTarget block!",
                        "End2d called when not in Begin2d state"}));
  EXPECT_FALSE(mRenderer->IsIn2d());
}

TEST_F(RendererTest, End2dAfterTheFrameStillLeaves2dMode) {
  ASSERT_TRUE(mRenderer->BeginDraw());
  ASSERT_TRUE(mRenderer->Begin2d());
  // EndDraw clears the frame flag but leaves in2d set, which is the state that makes End2d
  // complain and still do its work.
  mRenderer->EndDraw();
  mRenderer->End2d();
  EXPECT_EQ(mLines,
            std::vector<std::string>{"ERROR: Calling End2d after EndDraw or EndRenderTarget!"});
  EXPECT_FALSE(mRenderer->IsIn2d());
}

TEST_F(RendererTest, FrameHoldsTheMutex) {
  TRendererData& data = mRenderer->GetData();
  EXPECT_EQ(TRendererData::GetInstance(), &data);
  EXPECT_FALSE(mRenderer->IsDrawing());
  ASSERT_TRUE(mRenderer->BeginDraw());
  EXPECT_TRUE(mRenderer->IsDrawing());
  // One lock taken by BeginDraw; the depth returns to 0 after EndDraw, so the lock is neither
  // leaked nor released twice.
  EXPECT_EQ(data.mutex.GetDepth(), 1);
  mRenderer->EndDraw();
  EXPECT_FALSE(mRenderer->IsDrawing());
  EXPECT_EQ(data.mutex.GetDepth(), 0);
}

TEST_F(RendererTest, GuardEnds2dMode) {
  ASSERT_TRUE(mRenderer->BeginDraw());
  {
    // The guard takes the result of Begin2d, and its destructor at the closing brace calls End2d.
    TBegin2dGuard guard(mRenderer->Begin2d());
    EXPECT_TRUE(guard);
    EXPECT_TRUE(mRenderer->IsIn2d());
  }
  EXPECT_FALSE(mRenderer->IsIn2d());
  {
    TBegin2dGuard unset(false);  // ends nothing, reports nothing
  }
  mRenderer->EndDraw();
  EXPECT_TRUE(mLines.empty());
}

TEST_F(RendererTest, SetEffectIsIgnoredIn2dMode) {
  auto effect = std::make_shared<TEffect>();
  ASSERT_TRUE(mRenderer->BeginDraw());
  ASSERT_TRUE(mRenderer->Begin2d());
  TRendererData& data = mRenderer->GetData();
  // Begin2d installs the default effect before it sets in2d; from then until End2d a call to
  // SetEffect has no effect.
  EXPECT_EQ(data.currentEffect, data.default2dEffect);
  mRenderer->SetEffect(effect);
  EXPECT_EQ(data.currentEffect, data.default2dEffect);
  mRenderer->End2d();
  mRenderer->SetEffect(effect);
  EXPECT_EQ(data.currentEffect, effect);
  mRenderer->EndDraw();
}

TEST_F(RendererTest, Begin2dResetsTheDefault2dEffect) {
  std::shared_ptr<T2dEffect>& effect = mRenderer->Get2dEffect();
  auto texture = TTestTexture::Make(4, 4);
  // Moves the states that Begin2d resets away from their 2D values, and also sets a texture and an
  // alpha test, which it must not touch.
  effect->SetTexture(texture);
  effect->SetAlphaTest(100);
  effect->SetBlendMode(TEffect::kBlendAdd);
  effect->SetCullMode(TEffect::kCullCounterClockwise);
  effect->SetColorWrite(false);
  effect->SetAlphaWrite(false);
  effect->SetDepthTest(true);
  effect->SetDepthWrite(true);
  effect->SetTextureFilter(TBasicEffect::kFilterNearest);
  effect->SetWrapS(TBasicEffect::kWrapRepeat);
  effect->SetWrapT(TBasicEffect::kWrapRepeat);
  // Clears the mark left by the setters above, so a dirty effect after Begin2d can come just from
  // Begin2d's own changes.
  effect->TakeDirty();

  ASSERT_TRUE(mRenderer->BeginDraw());
  ASSERT_TRUE(mRenderer->Begin2d());
  EXPECT_EQ(effect->GetBlendMode(), TEffect::kBlendAlpha);
  EXPECT_EQ(effect->GetCullMode(), TEffect::kCullNone);
  EXPECT_TRUE(effect->GetColorWrite());
  EXPECT_TRUE(effect->GetAlphaWrite());
  EXPECT_FALSE(effect->GetDepthTest());
  EXPECT_FALSE(effect->GetDepthWrite());
  EXPECT_EQ(effect->GetTextureFilter(), TBasicEffect::kFilterLinear);
  EXPECT_EQ(effect->GetWrapS(), TBasicEffect::kWrapClamp);
  EXPECT_EQ(effect->GetWrapT(), TBasicEffect::kWrapClamp);
  EXPECT_TRUE(effect->IsDirty());
  // Left as they were.
  EXPECT_EQ(effect->GetTexture(), texture);
  EXPECT_EQ(effect->GetAlphaTest(), 100);
  mRenderer->End2d();

  // Entering again changes nothing, so nothing is marked.
  effect->TakeDirty();
  ASSERT_TRUE(mRenderer->Begin2d());
  EXPECT_FALSE(effect->IsDirty());
  mRenderer->End2d();
  mRenderer->EndDraw();
}

TEST_F(RendererTest, Begin2dRestoresWhat3dCodeChanged) {
  TMat4 moved;
  // A translation by (5, 6, 7), so the matrix is plainly different from the identity that Begin2d
  // must bring back.
  moved[3] = TVec4(5, 6, 7, 1);
  mRenderer->SetViewMatrix(moved);
  mRenderer->SetWorldMatrix(moved);
  mRenderer->SetProjectionMatrix(moved);
  EXPECT_EQ(mRenderer->GetViewMatrix(), moved);
  ASSERT_TRUE(mRenderer->BeginDraw());
  ASSERT_TRUE(mRenderer->Begin2d());
  EXPECT_EQ(mRenderer->GetViewMatrix(), TMat4::Identity);
  EXPECT_EQ(mRenderer->GetWorldMatrix(), TMat4::Identity);
  TMat4 ortho;
  // The 2D projection follows the viewport from SetUp, 200 x 120, with the depth range 0 to 1 that
  // Begin2d asks for.
  ortho.SetOrtho(0, kWidth, kHeight, 0, 0, 1);
  EXPECT_EQ(mRenderer->GetProjectionMatrix(), ortho);
  mRenderer->End2d();
  mRenderer->EndDraw();
}

TEST_F(RendererTest, ClipStackKeepsItsBottomEntry) {
  EXPECT_EQ(mRenderer->GetClipRect(), TRect(0, 0, kWidth, kHeight));
  mRenderer->PushClipRect(TRect(10, 10, 50, 50));
  EXPECT_EQ(mRenderer->GetClipRect(), TRect(10, 10, 50, 50));
  // The stack and the device are checked separately, because a push has to reach both.
  EXPECT_EQ(mRenderer->GetDevice().GetClipRect(), TRect(10, 10, 50, 50));
  mRenderer->PopClipRect();
  EXPECT_EQ(mRenderer->GetDevice().GetClipRect(), TRect(0, 0, kWidth, kHeight));
  // One entry is left, so this pop returns without changing anything.
  mRenderer->PopClipRect();
  EXPECT_EQ(mRenderer->GetClipRect(), TRect(0, 0, kWidth, kHeight));
  EXPECT_EQ(mRenderer->GetData().clipRects.size(), 1u);

  // Emptied by hand, as pops cannot get the stack below one entry.
  mRenderer->GetData().clipRects.clear();
  EXPECT_EQ(mRenderer->GetClipRect(), TRect(0, 0, 0, 0));
}

TEST_F(RendererTest, PopViewportRestoresTheViewportBeforeThePush) {
  const TRect full(0, 0, kWidth, kHeight);
  // The stack goes from [full] to [full, A], then [full, A, B] after the next push. The first pop
  // must show A again and the second the full rectangle.
  mRenderer->PushViewport(TRect(20, 10, 120, 60));
  EXPECT_EQ(*mRenderer->GetViewport(), TRect(20, 10, 120, 60));
  mRenderer->PushViewport(TRect(30, 30, 40, 40));
  mRenderer->PopViewport();
  EXPECT_EQ(*mRenderer->GetViewport(), TRect(20, 10, 120, 60));
  mRenderer->PopViewport();
  EXPECT_EQ(*mRenderer->GetViewport(), full);
  mRenderer->PopViewport();  // the bottom entry stays
  EXPECT_EQ(mRenderer->GetData().viewports, std::vector<TRect>{full});

  // Setting the same rectangle again leaves the 2D projection valid.
  ASSERT_TRUE(mRenderer->BeginDraw());
  ASSERT_TRUE(mRenderer->Begin2d());
  mRenderer->SetViewport(full);
  EXPECT_TRUE(mRenderer->GetData().projectionIs2d);
  // A different rectangle in mid-mode invalidates the projection; the next Begin2d would set it
  // again.
  mRenderer->SetViewport(TRect(0, 0, 100, 100));
  EXPECT_FALSE(mRenderer->GetData().projectionIs2d);
  mRenderer->End2d();
  mRenderer->EndDraw();
}

TEST_F(RendererTest, TwoSpriteFansOfOneTextureAreOneDraw) {
  auto texture = TPixelTexture::Make(8, 8, 0xFFFFFFFFu);
  TFan first;
  TFan second;
  ASSERT_TRUE(mRenderer->BeginDraw());
  ASSERT_TRUE(mRenderer->Begin2d());
  mRenderer->Get2dEffect()->SetTexture(texture);
  TDrawRecorder recorder;
  mRenderer->DrawVertices(TRenderer::kTriangleFan, first.set);
  mRenderer->DrawVertices(TRenderer::kTriangleFan, second.set);
  // Both fans share texture, effect and states, so nothing has forced a flush and both still wait
  // in the draw cache.
  EXPECT_TRUE(recorder.draws.empty());
  mRenderer->End2d();
  mRenderer->EndDraw();
  ASSERT_EQ(recorder.draws.size(), 1u);
  // Two fans of 6 indices, sent out together by EndDraw.
  EXPECT_EQ(recorder.draws[0].count, 12);
  EXPECT_EQ(mRenderer->GetDevice().GetTexture(), texture);
}

TEST_F(RendererTest, TextureSwitchesFlushAndAreTraced) {
  auto a = TPixelTexture::Make(8, 8, 0xFF0000FFu, "a");
  auto b = TPixelTexture::Make(8, 8, 0xFF00FF00u, "b");
  TFan fan;
  mRenderer->OnSetting("textureswitches", "1");
  ASSERT_TRUE(mRenderer->BeginDraw());
  ASSERT_TRUE(mRenderer->Begin2d());
  TDrawRecorder recorder;
  // The second a is the texture already bound, so it neither flushes nor traces. Switching to b
  // sends out 12 indices, switching back sends 6, and EndDraw sends the last 6.
  for (const auto& texture : {a, a, b, a}) {
    mRenderer->Get2dEffect()->SetTexture(texture);
    mRenderer->DrawVertices(TRenderer::kTriangleFan, fan.set);
  }
  mRenderer->End2d();
  mRenderer->EndDraw();
  ASSERT_EQ(recorder.draws.size(), 3u);
  EXPECT_EQ(recorder.draws[0].count, 12);
  EXPECT_EQ(recorder.draws[1].count, 6);
  EXPECT_EQ(recorder.draws[2].count, 6);
  ASSERT_EQ(mLines.size(), 4u);
  // The frame number comes from a process-wide counter, so its value depends on what was traced
  // before this test.
  EXPECT_TRUE(std::regex_match(mLines[0], std::regex("NEW FRAME: [0-9]+")));
  EXPECT_EQ(mLines[1], "\tTexture switch: a");
  EXPECT_EQ(mLines[2], "\tTexture switch: b");
  EXPECT_EQ(mLines[3], "\tTexture switch: a");

  mRenderer->OnSetting("textureswitches", "0");
  // With the setting off, even the frame line is gone, so the count stays at 4.
  ASSERT_TRUE(mRenderer->BeginDraw());
  mRenderer->EndDraw();
  EXPECT_EQ(mLines.size(), 4u);
}

TEST_F(RendererTest, SlowTexturesDrawUntexturedAndUnloadedOnesLoad) {
  auto slow = TTestTexture::Make(8, 8, "slow");
  // Marks a texture that cannot be bound. BindTexture turns it into null, and the draw goes on
  // without a texture.
  slow->slow = true;
  auto unloaded = TTestTexture::Make(8, 8, "later");
  // Sends BindTexture down its loading path; the load happens inside the draw call, so the texture
  // is bound for that same draw.
  unloaded->SetState(TAsset::kNotLoaded);
  TFan fan;
  ASSERT_TRUE(mRenderer->BeginDraw());
  ASSERT_TRUE(mRenderer->Begin2d());
  mRenderer->Get2dEffect()->SetTexture(slow);
  mRenderer->DrawVertices(TRenderer::kTriangleFan, fan.set);
  EXPECT_EQ(mRenderer->GetDevice().GetTexture(), nullptr);
  mRenderer->Get2dEffect()->SetTexture(unloaded);
  mRenderer->DrawVertices(TRenderer::kTriangleFan, fan.set);
  EXPECT_EQ(unloaded->loads, 1);
  EXPECT_TRUE(unloaded->IsLoaded());
  EXPECT_EQ(mRenderer->GetDevice().GetTexture(), unloaded);
  mRenderer->End2d();
  mRenderer->EndDraw();
}

TEST_F(RendererTest, ChangedEffectStateAndPassesFlush) {
  auto texture = TPixelTexture::Make(8, 8, 0xFFFFFFFFu);
  TFan fan;
  ASSERT_TRUE(mRenderer->BeginDraw());
  ASSERT_TRUE(mRenderer->Begin2d());
  std::shared_ptr<T2dEffect>& effect = mRenderer->Get2dEffect();
  effect->SetTexture(texture);
  TDrawRecorder recorder;
  mRenderer->DrawVertices(TRenderer::kTriangleFan, fan.set);
  // Marks the effect dirty. The next draw flushes before applying it, so the first fan is drawn
  // with the blending it was given.
  effect->SetBlendMode(TEffect::kBlendAdd);
  mRenderer->DrawVertices(TRenderer::kTriangleFan, fan.set);
  ASSERT_EQ(recorder.draws.size(), 1u);  // the first fan, under the old blend mode

  // A second pass draws the set again after the first pass's batch.
  effect->SetNextPass(effect->Clone());
  recorder.draws.clear();
  mRenderer->DrawVertices(TRenderer::kTriangleFan, fan.set);
  mRenderer->End2d();
  mRenderer->EndDraw();
  // The fan still waiting (the new pass changed the effect), then one draw per pass.
  ASSERT_EQ(recorder.draws.size(), 3u);
  for (const TDrawRecorder::TDraw& draw : recorder.draws) EXPECT_EQ(draw.count, 6);
}

// A surface texture of a blank GL texture, the source of the proxies below.
std::shared_ptr<TSurfaceTexture> Sheet(int width, int height) {
  auto sheet = std::make_shared<TSurfaceTexture>();
  // Returns null when the GL texture cannot be made, which callers assert on. Marking the sheet as
  // loaded keeps BindTexture from trying to load it.
  if (!sheet->GetData()->Create(width, height, true)) return nullptr;
  sheet->SetState(TAsset::kLoaded);
  return sheet;
}

// An animated texture as the renderer sees one: a current frame, a proxy of its sheet.
class TFrames : public TTestTexture {
 public:
  using TTestTexture::TTestTexture;
  // The test sets frame directly, so it decides which frame the renderer sees at each draw, with
  // no clock involved.
  bool IsAnimated() const override { return true; }
  std::shared_ptr<TTexture> GetCurrentFrameTexture() override { return frame; }
  std::shared_ptr<TTexture> frame;
};

// Adds an asset manager for the tests that create proxies. It is detached in TearDown before the
// member is destroyed, so the global pointer does not outlive it.
class RendererProxyTest : public RendererTest {
 protected:
  void SetUp() override {
    RendererTest::SetUp();
    TAssetManager::SetInstance(&mManager);
  }
  void TearDown() override {
    TAssetManager::SetInstance(nullptr);
    RendererTest::TearDown();
  }
  TAssetManager mManager;
};

TEST_F(RendererProxyTest, ProxiesOfOneSourceBindItOnceAndStayInOneBatch) {
  auto sheet = Sheet(64, 64);
  auto other = Sheet(64, 64);
  ASSERT_TRUE(sheet && other);
  std::vector<std::shared_ptr<TProxyTexture>> tiles;
  // Tiles of 16 x 16 pixels, four to a row: number 5 has column 1 and row 1, so it starts at (16,
  // 16).
  for (int i = 0; i < 10; ++i) {
    tiles.push_back(TProxyTexture::Create(str::Format("tile%d", i), (i % 4) * 16, (i / 4) * 16,
                                          (i % 4) * 16 + 16, (i / 4) * 16 + 16, sheet, false));
  }
  auto elsewhere = TProxyTexture::Create("elsewhere", 0, 0, 32, 32, other, false);
  TFan fan;
  mRenderer->OnSetting("textureswitches", "1");
  ASSERT_TRUE(mRenderer->BeginDraw());
  ASSERT_TRUE(mRenderer->Begin2d());
  TDrawRecorder recorder;
  std::shared_ptr<T2dEffect>& effect = mRenderer->Get2dEffect();
  // Neighbouring draws use different tiles, so BindTexture does its full work on each, yet the
  // source stays the same and the batch is kept.
  for (int i = 0; i < 200; ++i) {
    effect->SetTexture(tiles[static_cast<size_t>(i % 10)]);
    mRenderer->DrawVertices(TRenderer::kTriangleFan, fan.set);
  }
  EXPECT_TRUE(recorder.draws.empty()) << "proxies of one sheet never flush";
  // A proxy of another sheet, and back: a flush at each change of the GL texture.
  effect->SetTexture(elsewhere);
  mRenderer->DrawVertices(TRenderer::kTriangleFan, fan.set);
  effect->SetTexture(tiles[3]);
  mRenderer->DrawVertices(TRenderer::kTriangleFan, fan.set);
  mRenderer->End2d();
  mRenderer->EndDraw();
  mRenderer->OnSetting("textureswitches", "0");
  // The 200 tiles go out when the other sheet is bound, its single fan when tile 3 returns, and
  // that last fan at EndDraw.
  ASSERT_EQ(recorder.draws.size(), 3u);
  EXPECT_EQ(recorder.draws[0].count, 200 * 6);
  EXPECT_EQ(recorder.draws[1].count, 6);
  EXPECT_EQ(recorder.draws[2].count, 6);
  // Each quad shows its own tile of the sheet: tile 5 is (16, 16)-(32, 32) of 64 x 64.
  const std::vector<float>& uv = recorder.draws[0].texCoords;
  // Each index has its own pair of coordinates, so a quad takes 6 x 2 = 12 floats and quad 5
  // starts at 60. Offsets 0 and 1 are its first corner, 16 / 64 = 0.25; offsets 4 and 5 are the
  // opposite one, 32 / 64 = 0.5.
  ASSERT_EQ(uv.size(), 200u * 6 * 2);
  EXPECT_FLOAT_EQ(uv[5 * 12 + 0], 0.25f);
  EXPECT_FLOAT_EQ(uv[5 * 12 + 1], 0.25f);
  EXPECT_FLOAT_EQ(uv[5 * 12 + 4], 0.5f);
  EXPECT_FLOAT_EQ(uv[5 * 12 + 5], 0.5f);
  // Every proxy is still named in the texture-switch trace.
  EXPECT_EQ(std::count(mLines.begin(), mLines.end(), "\tTexture switch: tile0"), 20);
}

TEST_F(RendererProxyTest, AnAnimatedTextureBindsItsCurrentFrame) {
  auto sheet = Sheet(64, 64);
  ASSERT_NE(sheet, nullptr);
  // Two halves of the same sheet, so going from one frame to the next keeps the GL texture.
  auto first = TProxyTexture::Create("walk1", 0, 0, 32, 32, sheet, false);
  auto second = TProxyTexture::Create("walk2", 32, 0, 64, 32, sheet, false);
  auto walk = std::make_shared<TFrames>(32, 32, "walk");
  TFan fan;
  ASSERT_TRUE(mRenderer->BeginDraw());
  ASSERT_TRUE(mRenderer->Begin2d());
  TDrawRecorder recorder;
  std::shared_ptr<T2dEffect>& effect = mRenderer->Get2dEffect();
  effect->SetTexture(walk);
  walk->frame = first;
  mRenderer->DrawVertices(TRenderer::kTriangleFan, fan.set);
  EXPECT_EQ(mRenderer->GetDevice().GetTexture(), first);
  // The effect's texture is still walk, so the change is noticed just because BindTexture asks for
  // the current frame again at each draw.
  walk->frame = second;
  mRenderer->DrawVertices(TRenderer::kTriangleFan, fan.set);
  EXPECT_EQ(mRenderer->GetDevice().GetTexture(), second);
  EXPECT_TRUE(recorder.draws.empty()) << "frames of one sheet batch";
  // No frame, or a frame that is no proxy: untextured.
  walk->frame = nullptr;
  mRenderer->DrawVertices(TRenderer::kTriangleFan, fan.set);
  EXPECT_EQ(mRenderer->GetDevice().GetTexture(), nullptr);
  // The sheet is a loaded texture, but as a frame it is refused because it is not a proxy.
  walk->frame = sheet;
  mRenderer->DrawVertices(TRenderer::kTriangleFan, fan.set);
  EXPECT_EQ(mRenderer->GetDevice().GetTexture(), nullptr);
  mRenderer->End2d();
  mRenderer->EndDraw();
  // The two frames' quads, then each untextured one.
  ASSERT_EQ(recorder.draws.size(), 3u);
  EXPECT_EQ(recorder.draws[0].count, 12);
  // The second frame's quad maps into the sheet's right half.
  EXPECT_FLOAT_EQ(recorder.draws[0].texCoords[12], 0.5f);
}

TEST_F(RendererTest, EveryChangeOfTheEffectOrTheDeviceReachesGLBetweenDrawsOfOneTexture) {
  auto texture = TPixelTexture::Make(8, 8, 0xFFFFFFFFu);
  TFan fan;
  TGLState& state = TGLState::Get();
  ASSERT_TRUE(mRenderer->BeginDraw());
  ASSERT_TRUE(mRenderer->Begin2d());
  std::shared_ptr<T2dEffect>& effect = mRenderer->Get2dEffect();
  effect->SetTexture(texture);
  mRenderer->DrawVertices(TRenderer::kTriangleFan, fan.set);
  // Apply runs inside the draw call, so the GL state can be read while the fan itself is still
  // waiting in the draw cache.
  EXPECT_EQ(state.GetBlendDestination(), static_cast<uint32_t>(GL_ONE_MINUS_SRC_ALPHA));
  effect->SetBlendMode(TEffect::kBlendAdd);
  mRenderer->DrawVertices(TRenderer::kTriangleFan, fan.set);
  EXPECT_EQ(state.GetBlendDestination(), static_cast<uint32_t>(GL_ONE));
  // Someone else's change of the device between draws, behind a flush, is put right again.
  mRenderer->FillRect(TRect(0, 0, 4, 4), TColor(1, 0, 0, 1), nullptr);
  mRenderer->GetDevice().SetBlendMode(TEffect::kBlendOff);
  mRenderer->DrawVertices(TRenderer::kTriangleFan, fan.set);
  EXPECT_TRUE(state.GetBit(TGLState::kBlend));
  EXPECT_EQ(state.GetBlendDestination(), static_cast<uint32_t>(GL_ONE));
  mRenderer->End2d();
  mRenderer->EndDraw();
}

TEST_F(RendererTest, DrawingOutside2dModeOrWithoutEffect) {
  TFan fan;
  TDrawRecorder recorder;
  ASSERT_TRUE(mRenderer->BeginDraw());
  mRenderer->DrawVertices(TRenderer::kTriangleFan, fan.set);
  EXPECT_EQ(mLines, std::vector<std::string>{
                        "DrawIndexedVertices called when not in Begin2d or Begin3d state"});
  ASSERT_TRUE(mRenderer->Begin2d());
  // Removes the effect while 2D mode stays on, to reach the second early return, which writes no
  // trace line.
  mRenderer->GetData().currentEffect.reset();
  mRenderer->DrawVertices(TRenderer::kTriangleFan, fan.set);
  mRenderer->End2d();
  mRenderer->EndDraw();
  EXPECT_TRUE(recorder.draws.empty());
  // The single line is from the draw before Begin2d; the draw without an effect was dropped
  // silently.
  EXPECT_EQ(mLines.size(), 1u);
}

TEST_F(RendererTest, RenderTargetBlocks) {
  auto target = TPixelTexture::Make(16, 16, 0);
  // Lets the plain test texture pass as a render target.
  target->renderTarget = true;
  ASSERT_TRUE(mRenderer->BeginDraw());
  EXPECT_FALSE(mRenderer->BeginRenderTarget(target));  // not inside a frame
  mRenderer->EndDraw();

  // A texture without a GL side cannot be a target; nothing stays locked.
  auto nothing = TTestTexture::Make(16, 16);
  EXPECT_FALSE(mRenderer->BeginRenderTarget(nothing));
  EXPECT_FALSE(mRenderer->IsDrawing());
  // The failing call had already taken the mutex, so a depth of 0 shows that it was given back.
  EXPECT_EQ(mRenderer->GetData().mutex.GetDepth(), 0);

  ASSERT_TRUE(mRenderer->BeginRenderTarget(target));
  EXPECT_TRUE(mRenderer->IsDrawing());
  EXPECT_FALSE(mRenderer->IsOutsideRenderTarget());
  EXPECT_FALSE(mRenderer->BeginRenderTarget(target));  // no nesting
  // Begin2d is legal here without BeginDraw, because an open render-target block also counts as
  // drawing.
  ASSERT_TRUE(mRenderer->Begin2d());
  // Inside the block the viewport covers the 16 x 16 texture; after EndRenderTarget the viewport
  // and clip rectangle from SetUp must be back.
  EXPECT_EQ(*mRenderer->GetViewport(), TRect(0, 0, 16, 16));
  mRenderer->End2d();
  mRenderer->EndRenderTarget();
  EXPECT_TRUE(mRenderer->IsOutsideRenderTarget());
  EXPECT_EQ(*mRenderer->GetViewport(), TRect(0, 0, kWidth, kHeight));
  EXPECT_EQ(mRenderer->GetClipRect(), TRect(0, 0, kWidth, kHeight));
}

TEST_F(RendererTest, FillRectIntoARenderTargetInsideAFrameFails) {
  auto target = TPixelTexture::Make(16, 16, 0);
  target->renderTarget = true;
  // Copies of both stacks, to compare with after the failed fill, which pushes to each before it
  // learns that the target is refused.
  const std::vector<TRect> clips = mRenderer->GetData().clipRects;
  const std::vector<TRect> viewports = mRenderer->GetData().viewports;
  ASSERT_TRUE(mRenderer->BeginDraw());
  // BeginRenderTarget refuses because a frame is open, so FillRect must write its trace line and
  // undo its pushes.
  mRenderer->FillRect(TRect(0, 0, 3, 3), TColor(1, 0, 0, 1), target);
  mRenderer->EndDraw();
  EXPECT_EQ(mLines, std::vector<std::string>{"Attempt to draw to a render target texture with "
                                             "FillRect, and BeginRenderTarget() failed"});
  EXPECT_EQ(mRenderer->GetData().clipRects, clips);
  EXPECT_EQ(mRenderer->GetData().viewports, viewports);
}

TEST_F(RendererTest, FillRectRejectsAndClamps) {
  // An opaque black background, so any red or green read back comes from the fills below.
  GL().glClearColor(0, 0, 0, 1);
  GL().glClear(GL_COLOR_BUFFER_BIT);
  ASSERT_TRUE(mRenderer->BeginDraw());
  mRenderer->FillRect(TRect(-30, 10, -5, 40), TColor(1, 0, 0, 1), nullptr);     // wholly left
  mRenderer->FillRect(TRect(10, -30, 40, -5), TColor(1, 0, 0, 1), nullptr);     // wholly above
  // Runs past the right and bottom edges and is cut to the corner of the target, from (180, 100)
  // to (200, 120).
  mRenderer->FillRect(TRect(180, 100, 400, 300), TColor(0, 1, 0, 1), nullptr);  // overhangs
  mRenderer->EndDraw();
  const kxtest::TImage image = kxtest::ReadPixels(0, 0, kWidth, kHeight, true);
  int red = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) red += image.At(x, y)[0] > 128;
  }
  EXPECT_EQ(red, 0);
  // Two points inside the cut rectangle, the second being the last pixel of the target, then one
  // point to its left and one above it, which must have stayed black.
  EXPECT_EQ(image.At(190, 110)[1], 255);
  EXPECT_EQ(image.At(kWidth - 1, kHeight - 1)[1], 255);
  EXPECT_EQ(image.At(170, 110)[1], 0);
  EXPECT_EQ(image.At(190, 90)[1], 0);
}

TEST_F(RendererTest, TextureDrawnAtAPointCoversItsRectangle) {
  GL().glClearColor(0, 0, 0, 1);
  GL().glClear(GL_COLOR_BUFFER_BIT);
  auto texture = TPixelTexture::Make(64, 32, 0xFF0000FFu);  // opaque red, bytes R G B A
  ASSERT_TRUE(mRenderer->BeginDraw());
  ASSERT_TRUE(mRenderer->Begin2d());
  // The point is the centre of the sprite: 64 x 32 around (100, 50) spans 100 - 32 = 68 to 132
  // across and 50 - 16 = 34 to 66 down.
  texture->DrawAt(100, 50, 1.0f, 1.0f, 0.0f, 0);
  mRenderer->End2d();
  mRenderer->EndDraw();
  ASSERT_EQ(texture->draws.size(), 1u);

  const kxtest::TImage image = kxtest::ReadPixels(0, 0, kWidth, kHeight, true);
  int covered = 0;
  // Starts turned inside out, with the far corner first, so that the covered pixels alone decide
  // the result.
  TRect bounds(kWidth, kHeight, 0, 0);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (image.At(x, y)[0] < 128) continue;
      ++covered;
      bounds = TRect::Union(bounds, TRect(x, y, x + 1, y + 1));
    }
  }
  EXPECT_EQ(bounds, TRect(68, 34, 132, 66));
  // Together with the bounds this shows a solid rectangle: 2048 covered pixels are as many as the
  // bounds can hold, so there are no gaps.
  EXPECT_EQ(covered, 64 * 32);
}

TEST_F(RendererTest, SettingsReachTheirSwitches) {
  mRenderer->OnSetting("fps", "1");
  EXPECT_TRUE(mRenderer->GetData().showStats);
  mRenderer->OnSetting("fps", "0");
  EXPECT_FALSE(mRenderer->GetData().showStats);
  // A switch is off for 0 and on for other integers, so 2 works like 1.
  mRenderer->OnSetting("textureswitches", "2");
  EXPECT_TRUE(mRenderer->GetData().traceTextureSwitches);
  mRenderer->OnSetting("somethingelse", "1");  // the device ignores it
  EXPECT_EQ(mRenderer->GetDrawCache().GetIndexCount(), 0);
}

TEST_F(RendererTest, StatisticsEverySixtyFrames) {
  // The statistics line is written at most once a second of engine time.
  const uint32_t now = TSystem::GetMilliseconds();
  // The time of the last write starts at 0 and a write needs more than 1000 ms since then, so the
  // clock is brought past that mark, with some margin, before the frames start.
  if (now <= 1100) TSystem::Sleep(static_cast<int>(1100 - now));
  // In bytes: 54525952 / 1048576 = 52, the number expected at the end of the line.
  TPlatform::SetSetting("virtualvram", "54525952");
  mRenderer->OnSetting("fps", "1");
  // One frame short of a full round, so the index stands at 59 and no statistics have been worked
  // out yet.
  for (int i = 0; i < 59; ++i) {
    ASSERT_TRUE(mRenderer->BeginDraw());
    mRenderer->EndDraw();
  }
  EXPECT_TRUE(mLines.empty());
  EXPECT_EQ(mRenderer->GetData().ringIndex, 59);
  // Sixty empty frames may all end within one millisecond. The pause makes the elapsed time
  // non-zero, without which the rate would stay at 0.
  TSystem::Sleep(2);
  ASSERT_TRUE(mRenderer->BeginDraw());
  mRenderer->EndDraw();
  EXPECT_EQ(mRenderer->GetData().ringIndex, 0);
  EXPECT_GT(mRenderer->GetData().framesPerSecond, 0.0f);
  ASSERT_EQ(mLines.size(), 1u);
  // The average is printed in a field of nine characters, so 0.0 gets six spaces in front, plus
  // the one after the colon, which makes the seven in the pattern. Both thrash figures are 0
  // because EndDraw stores 0 for each frame.
  EXPECT_TRUE(std::regex_match(mLines[0],
                               std::regex("fps: *[0-9]+\\.[0-9]{2} \\| avg thrash: {7}0\\.0kB  max "
                                          "thrash: 0kB @ virtual VRAM capacity 52Mb")))
      << mLines[0];
  TPlatform::SetSetting("virtualvram", "");
}

}  // namespace
}  // namespace FW51
