#include "render/effect.h"

#include <gtest/gtest.h>

#include <memory>

#include "models/3d_effect.h"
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
  const T3dEffect lit;
  EXPECT_STREQ(plain.GetClassName(), "TEffect");
  EXPECT_STREQ(flat.GetClassName(), "T2dEffect");
  EXPECT_STREQ(lit.GetClassName(), "T3dEffect");
  EXPECT_STREQ(flat.TBasicEffect::GetClassName(), "TBasicEffect");

  EXPECT_TRUE(flat.IsKindOf(T2dEffect::ClassId()));
  EXPECT_TRUE(flat.IsKindOf(TBasicEffect::ClassId()));
  EXPECT_TRUE(flat.IsA(TEffect::ClassId()));
  EXPECT_FALSE(flat.IsKindOf(T3dEffect::ClassId()));
  EXPECT_TRUE(lit.IsKindOf(TBasicEffect::ClassId()));
  EXPECT_FALSE(lit.IsKindOf(T2dEffect::ClassId()));
  EXPECT_FALSE(plain.IsKindOf(TBasicEffect::ClassId()));
}

TEST(EffectTest, Defaults) {
  const T2dEffect flat;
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

  // A 3D effect starts with the defaults of model files.
  const T3dEffect lit;
  EXPECT_EQ(lit.GetCullMode(), 3);
  EXPECT_TRUE(lit.GetDepthTest());
  EXPECT_TRUE(lit.GetDepthWrite());
  EXPECT_EQ(lit.GetWrapS(), 1);
  EXPECT_EQ(lit.GetWrapT(), 1);
  EXPECT_EQ(lit.GetShadeModel(), 2);
  EXPECT_FALSE(lit.GetOwnAmbient());
  EXPECT_EQ(lit.GetAmbientColor(), TColor(0, 0, 0, 0));
  EXPECT_EQ(lit.GetMaterial(), TMaterial());
  for (int i = 0; i < T3dEffect::kLightCount; ++i) EXPECT_FALSE(lit.GetLight(i).enabled);

  TEffect plain;
  plain.SetDefaults();
  EXPECT_EQ(plain.GetCullMode(), 3);
  EXPECT_TRUE(plain.GetDepthTest() && plain.GetDepthWrite());
  EXPECT_EQ(plain.GetTexture(), nullptr);
}

TEST(EffectTest, SettersMarkOnlyRealChanges) {
  T2dEffect effect;
  effect.SetBlendMode(0);
  effect.SetCullMode(1);
  effect.SetTextureFilter(1);
  effect.SetTexture(TTestTexture::Make(2, 2));  // the texture never marks
  EXPECT_FALSE(effect.IsDirty());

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
  EXPECT_FALSE(change([&] { effect.SetWrapT(2); }));

  T3dEffect lit;
  lit.TakeDirty();
  lit.SetShadeModel(1);  // does not mark
  EXPECT_FALSE(lit.IsDirty());
  TLight light;
  lit.SetLight(1, light);
  EXPECT_TRUE(lit.TakeDirty());
  lit.SetLight(1, light);
  lit.SetLight(7, light);  // no such light
  EXPECT_FALSE(lit.TakeDirty());
}

TEST(EffectTest, TakeDirtyAsksTheNextPassWhenClean) {
  auto first = std::make_shared<T2dEffect>();
  auto second = std::make_shared<TEffect>();
  first->SetNextPass(second);
  EXPECT_TRUE(first->TakeDirty());  // the new pass
  first->SetNextPass(second);       // the same pass again
  EXPECT_FALSE(first->TakeDirty());

  second->SetBlendMode(TEffect::kBlendOff);
  EXPECT_TRUE(first->TakeDirty());
  EXPECT_FALSE(second->IsDirty());  // the pass's flag was the one taken
  EXPECT_FALSE(first->TakeDirty());

  // A dirty effect answers for itself and leaves its pass's flag alone.
  first->SetBlendMode(TEffect::kBlendAdd);
  second->SetBlendMode(TEffect::kBlendAlpha);
  EXPECT_TRUE(first->TakeDirty());
  EXPECT_TRUE(second->IsDirty());
}

TEST(EffectTest, CloneCopiesEveryFieldAndSharesPassAndTexture) {
  auto texture = TTestTexture::Make(2, 2);
  auto next = std::make_shared<TEffect>();
  auto effect = std::make_shared<T2dEffect>();
  effect->SetTexture(texture);
  effect->SetNextPass(next);
  effect->SetBlendMode(TEffect::kBlendAddOne);
  effect->SetAlphaTest(9);
  effect->SetWrapT(TBasicEffect::kWrapRepeat);

  std::shared_ptr<TEffect> copy = effect->Clone();
  ASSERT_TRUE(copy->IsKindOf(T2dEffect::ClassId()));
  auto flat = std::static_pointer_cast<T2dEffect>(copy);
  EXPECT_NE(flat, effect);
  EXPECT_EQ(flat->GetTexture(), texture);
  EXPECT_EQ(flat->GetNextPass(), next);
  EXPECT_EQ(flat->GetBlendMode(), TEffect::kBlendAddOne);
  EXPECT_EQ(flat->GetAlphaTest(), 9);
  EXPECT_EQ(flat->GetWrapT(), TBasicEffect::kWrapRepeat);
  EXPECT_TRUE(flat->IsDirty());  // copied with the rest
  EXPECT_EQ(flat->shared_from_this(), copy);

  T3dEffect lit;
  TMaterial material;
  material.shininess = 12;
  lit.SetMaterial(material);
  lit.SetOwnAmbient(true);
  std::shared_ptr<TEffect> litCopy = lit.Clone();
  ASSERT_TRUE(litCopy->IsKindOf(T3dEffect::ClassId()));
  EXPECT_EQ(std::static_pointer_cast<T3dEffect>(litCopy)->GetMaterial(), material);
  EXPECT_TRUE(std::static_pointer_cast<T3dEffect>(litCopy)->GetOwnAmbient());
  EXPECT_STREQ(TEffect().Clone()->GetClassName(), "TEffect");
}

class EffectApplyTest : public ::testing::Test {
 protected:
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
  mDevice.SetBlendMode(TEffect::kBlendAdd);
  effect.Apply(mDevice, mData);
  EXPECT_EQ(TGLState::Get().GetBlendDestination(), static_cast<uint32_t>(GL_ONE));
}

TEST_F(EffectApplyTest, ThreeDEffectLightsItsOwnFirstThenTheScenes) {
  auto lightWith = [](float red, bool enabled) {
    TLight light;
    light.diffuse = TColor(red, 0, 0, 1);
    light.enabled = enabled;
    return light;
  };
  T3dEffect effect;
  effect.SetLight(0, lightWith(0.1f, true));
  effect.SetLight(1, lightWith(0.2f, false));
  effect.SetLight(2, lightWith(0.3f, true));
  mData.sceneLights = {lightWith(0.5f, true), lightWith(0.6f, false), lightWith(0.7f, true),
                       lightWith(0.8f, true)};
  EXPECT_TRUE(effect.Apply(mDevice, mData));

  // The engine's GL table has no light query: the context's own entry point reads it back.
  const auto getLightfv =
      reinterpret_cast<decltype(&::glGetLightfv)>(kxtest::GLProcAddress("glGetLightfv"));
  ASSERT_NE(getLightfv, nullptr);
  const TGLFunctions& gl = GL();
  const float expected[4] = {0.1f, 0.3f, 0.5f, 0.7f};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(gl.glIsEnabled(GL_LIGHT0 + i));
    GLfloat diffuse[4] = {};
    getLightfv(GL_LIGHT0 + i, GL_DIFFUSE, diffuse);
    EXPECT_FLOAT_EQ(diffuse[0], expected[i]);
  }

  // Without an ambient colour of its own the renderer's default is used.
  GLfloat ambient[4] = {};
  gl.glGetFloatv(GL_LIGHT_MODEL_AMBIENT, ambient);
  EXPECT_FLOAT_EQ(ambient[3], -1.0f);
  effect.SetOwnAmbient(true);
  effect.SetAmbientColor(TColor(0.25f, 0.5f, 0.75f, 1));
  effect.Apply(mDevice, mData);
  gl.glGetFloatv(GL_LIGHT_MODEL_AMBIENT, ambient);
  EXPECT_FLOAT_EQ(ambient[1], 0.5f);
  GLint shade = 0;
  gl.glGetIntegerv(GL_SHADE_MODEL, &shade);
  EXPECT_EQ(shade, GL_SMOOTH);
}

TEST_F(EffectApplyTest, DrawHandsTheSetToTheDrawCache) {
  TRenderer* renderer = TRenderer::GetInstance();
  renderer->OnSetting("initcache", "1");
  TColorTexturedVertex vertices[6] = {};
  const TVertexSet set{TVertexSet::kSprite, vertices, 6, 0};
  const uint16_t indices[3] = {0, 1, 2};
  TEffect effect;
  effect.Draw(renderer->GetData(), TRenderer::kTriangles, set, nullptr, 0);
  EXPECT_EQ(renderer->GetDrawCache().GetVertexCount(), 6);
  effect.Draw(renderer->GetData(), TRenderer::kTriangles, set, indices, 3);
  EXPECT_TRUE(renderer->GetDrawCache().IsIndexed());
  EXPECT_EQ(renderer->GetDrawCache().GetIndexCount(), 3);
  TRenderer::DeleteInstance();
}

}  // namespace
}  // namespace FW51
