/*
 * Checks effects in two groups. The first works on the objects alone: their defaults, the changed
 * flag that setters raise and TakeDirty clears, and what a clone copies or shares. The second
 * needs a GL context: Apply pushes an effect's state through the device, and the outcome is read
 * back from the shared TGLState; Draw is checked through the vertex and index counts of the
 * renderer's draw cache.
 */
#include "render/effect.h"

#include <gtest/gtest.h>

#include <memory>

#include "render/draw_cache.h"
#include "render/gl_functions.h"
#include "render/gl_state.h"
#include "render/gles_render_device.h"
#include "render/renderer.h"
#include "render/test_texture.h"
#include "testing/gl_context.h"

namespace FW51 {
namespace {

using testing::TTestTexture;

TEST(EffectTest, ClassIdentity) {
  const TEffect plain;
  const T2dEffect flat;
  EXPECT_STREQ(plain.GetClassName(), "TEffect");
  EXPECT_STREQ(flat.GetClassName(), "T2dEffect");
  // The qualified call bypasses virtual dispatch. TBasicEffect has only protected constructors, so
  // its own name can be reached only through an object of a derived kind.
  EXPECT_STREQ(flat.TBasicEffect::GetClassName(), "TBasicEffect");

  EXPECT_TRUE(flat.IsKindOf(T2dEffect::ClassId()));
  EXPECT_TRUE(flat.IsKindOf(TBasicEffect::ClassId()));
  EXPECT_TRUE(flat.IsA(TEffect::ClassId()));
  EXPECT_FALSE(plain.IsKindOf(TBasicEffect::ClassId()));
}

TEST(EffectTest, Defaults) {
  const T2dEffect flat;
  // Plain numbers instead of the named constants: renumbering a constant such as kCullNone fails
  // here as well.
  EXPECT_EQ(flat.GetBlendMode(), 0);
  EXPECT_EQ(flat.GetCullMode(), 1);
  EXPECT_TRUE(flat.GetColorWrite());
  EXPECT_TRUE(flat.GetAlphaWrite());
  EXPECT_FALSE(flat.GetDepthTest());
  EXPECT_FALSE(flat.GetDepthWrite());
  EXPECT_EQ(flat.GetAlphaTest(), 0);
  EXPECT_FALSE(flat.IsDirty());
  EXPECT_EQ(flat.GetTexture(), nullptr);
  EXPECT_EQ(flat.GetTextureFilter(), 1);
  EXPECT_EQ(flat.GetWrapS(), 0);
  EXPECT_EQ(flat.GetWrapT(), 0);
  EXPECT_EQ(flat.GetNextPass(), nullptr);

  // SetDefaults differs from construction: culling goes from 1 to 3, and depth test and depth
  // writes go from off to on.
  TEffect plain;
  plain.SetDefaults();
  EXPECT_EQ(plain.GetCullMode(), 3);
  EXPECT_TRUE(plain.GetDepthTest() && plain.GetDepthWrite());
  EXPECT_EQ(plain.GetTexture(), nullptr);
}

TEST(EffectTest, SettersMarkOnlyRealChanges) {
  T2dEffect effect;
  // Blend 0, cull 1 and filter 1 are the values the effect was constructed with, so Change returns
  // before it marks anything.
  effect.SetBlendMode(0);
  effect.SetCullMode(1);
  effect.SetTextureFilter(1);
  effect.SetTexture(TTestTexture::Make(2, 2));  // the texture never marks
  EXPECT_FALSE(effect.IsDirty());

  // The first TakeDirty drops whatever flag an earlier step left, so the second one reports this
  // setter alone. The effect has no next pass that could answer in its place.
  auto change = [&](auto setter) {
    effect.TakeDirty();
    setter();
    return effect.TakeDirty();
  };
  EXPECT_TRUE(change([&] { effect.SetBlendMode(6); }));
  EXPECT_TRUE(change([&] { effect.SetCullMode(2); }));
  EXPECT_TRUE(change([&] { effect.SetColorWrite(false); }));
  EXPECT_TRUE(change([&] { effect.SetAlphaWrite(false); }));
  EXPECT_TRUE(change([&] { effect.SetDepthTest(true); }));
  EXPECT_TRUE(change([&] { effect.SetDepthWrite(true); }));
  EXPECT_TRUE(change([&] { effect.SetAlphaTest(128); }));
  EXPECT_TRUE(change([&] { effect.SetTextureFilter(0); }));
  EXPECT_TRUE(change([&] { effect.SetWrapS(1); }));
  EXPECT_TRUE(change([&] { effect.SetWrapT(2); }));
  // Depends on the line before it: wrap T is already 2, so setting it again is no change.
  EXPECT_FALSE(change([&] { effect.SetWrapT(2); }));
}

TEST(EffectTest, TakeDirtyAsksTheNextPassWhenClean) {
  auto first = std::make_shared<T2dEffect>();
  auto second = std::make_shared<TEffect>();
  first->SetNextPass(second);
  EXPECT_TRUE(first->TakeDirty());  // the new pass
  first->SetNextPass(second);       // the same pass again
  EXPECT_FALSE(first->TakeDirty());

  // The first effect is clean by now, so its TakeDirty passes the question down the chain and
  // clears the flag of the second.
  second->SetBlendMode(TEffect::kBlendOff);
  EXPECT_TRUE(first->TakeDirty());
  EXPECT_FALSE(second->IsDirty());  // the pass's flag was the one taken
  EXPECT_FALSE(first->TakeDirty());

  // A dirty effect answers for itself and leaves its pass's flag alone.
  first->SetBlendMode(TEffect::kBlendAdd);
  // A real change even though kBlendAlpha is the construction default, because the second effect
  // was switched to kBlendOff above.
  second->SetBlendMode(TEffect::kBlendAlpha);
  EXPECT_TRUE(first->TakeDirty());
  // A single call takes a single flag: with both effects changed, the second one's change is left
  // for a later TakeDirty.
  EXPECT_TRUE(second->IsDirty());
}

TEST(EffectTest, CloneCopiesEveryFieldAndSharesPassAndTexture) {
  auto texture = TTestTexture::Make(2, 2);
  auto next = std::make_shared<TEffect>();
  auto effect = std::make_shared<T2dEffect>();
  effect->SetTexture(texture);
  effect->SetNextPass(next);
  // The fields set here all differ from their construction defaults, so a clone that missed one of
  // them would show the default instead.
  effect->SetBlendMode(TEffect::kBlendAddOne);
  effect->SetAlphaTest(9);
  effect->SetWrapT(TBasicEffect::kWrapRepeat);

  std::shared_ptr<TEffect> copy = effect->Clone();
  // Must hold before the static cast below, which does no check of its own.
  ASSERT_TRUE(copy->IsKindOf(T2dEffect::ClassId()));
  auto flat = std::static_pointer_cast<T2dEffect>(copy);
  EXPECT_NE(flat, effect);
  EXPECT_EQ(flat->GetTexture(), texture);
  EXPECT_EQ(flat->GetNextPass(), next);
  EXPECT_EQ(flat->GetBlendMode(), TEffect::kBlendAddOne);
  EXPECT_EQ(flat->GetAlphaTest(), 9);
  EXPECT_EQ(flat->GetWrapT(), TBasicEffect::kWrapRepeat);
  EXPECT_TRUE(flat->IsDirty());  // copied with the rest
  // Copying an enable_shared_from_this base does not copy its owner, so the clone has to get its
  // own from the shared pointer that Clone returns. Without one, shared_from_this would throw.
  EXPECT_EQ(flat->shared_from_this(), copy);

  // Clone also works on an effect that no shared pointer owns, here a temporary.
  EXPECT_STREQ(TEffect().Clone()->GetClassName(), "TEffect");
}

// Gives each test its own context, device and renderer data. The context is declared first, so it
// is current-test state that is built before the device and destroyed after it.
class EffectApplyTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp makes the test framework skip the test body, so no GL call is made
  // without a valid context.
  void SetUp() override { ASSERT_TRUE(mContext.IsValid()); }

  kxtest::TScopedGLContext mContext{32, 32};
  TGLESRenderDevice mDevice;
  TRendererData mData;
};

TEST_F(EffectApplyTest, NewEffectGivesPlain2dState) {
  // Start from the opposite of every value.
  mDevice.SetBlendMode(1);
  mDevice.SetCullMode(2);
  mDevice.SetColorWrite(false);
  mDevice.SetAlphaWrite(false);
  mDevice.SetDepthTest(true);
  mDevice.SetAlphaTest(200);

  TEffect effect;
  EXPECT_TRUE(effect.Apply(mDevice, mData));
  const TGLState& state = TGLState::Get();
  EXPECT_TRUE(state.GetBit(TGLState::kBlend));
  EXPECT_EQ(state.GetBlendSource(), static_cast<uint32_t>(GL_SRC_ALPHA));
  EXPECT_EQ(state.GetBlendDestination(), static_cast<uint32_t>(GL_ONE_MINUS_SRC_ALPHA));
  EXPECT_FALSE(state.GetBit(TGLState::kCullFace));
  EXPECT_TRUE(state.GetColorWrite());
  EXPECT_TRUE(state.GetAlphaWrite());
  EXPECT_FALSE(state.GetBit(TGLState::kDepthTest));
  EXPECT_FALSE(state.GetBit(TGLState::kAlphaTest));

  // Blend mode -1 leaves the device's blending alone.
  effect.SetBlendMode(TEffect::kBlendNone);
  // Set on the device directly, behind the effect's back. Had Apply touched blending, the
  // destination factor would no longer be the GL_ONE of additive blending.
  mDevice.SetBlendMode(TEffect::kBlendAdd);
  effect.Apply(mDevice, mData);
  EXPECT_EQ(TGLState::Get().GetBlendDestination(), static_cast<uint32_t>(GL_ONE));
}

TEST_F(EffectApplyTest, DrawHandsTheSetToTheDrawCache) {
  TRenderer* renderer = TRenderer::GetInstance();
  renderer->OnSetting("initcache", "1");
  TColorTexturedVertex vertices[6] = {};
  const TVertexSet set{TVertexSet::kSprite, vertices, 6, 0};
  const uint16_t indices[3] = {0, 1, 2};
  TEffect effect;
  // Uses the data of the renderer instance and not the fixture's mData, because the counts are
  // read from that renderer's own draw cache.
  effect.Draw(renderer->GetData(), TRenderer::kTriangles, set, nullptr, 0);
  EXPECT_EQ(renderer->GetDrawCache().GetVertexCount(), 6);
  effect.Draw(renderer->GetData(), TRenderer::kTriangles, set, indices, 3);
  EXPECT_TRUE(renderer->GetDrawCache().IsIndexed());
  EXPECT_EQ(renderer->GetDrawCache().GetIndexCount(), 3);
  // The instance is shared by the whole process, so it is removed here, while the fixture's
  // context still exists. The checks above do not return early when they fail, so this line is
  // reached.
  TRenderer::DeleteInstance();
}

}  // namespace
}  // namespace FW51
