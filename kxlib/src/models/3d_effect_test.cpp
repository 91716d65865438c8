/*
 * Checks T3dEffect with and without a GL context. The plain tests cover class identity, cloning,
 * defaults and the change mark; the fixture runs Apply on a small real context and reads the
 * resulting state back from GL. Lights are told apart by their red value, which shows which light
 * landed in which slot.
 */
#include "models/3d_effect.h"

#include <gtest/gtest.h>

#include <memory>

#include "render/gl_functions.h"
#include "render/gles_render_device.h"
#include "render/renderer.h"
#include "testing/gl_context.h"

namespace FW51 {
namespace {

TEST(ThreeDEffectTest, ClassIdentityAndClone) {
  const T3dEffect plainLit;
  EXPECT_STREQ(plainLit.GetClassName(), "T3dEffect");
  EXPECT_TRUE(plainLit.IsKindOf(TBasicEffect::ClassId()));
  // Checked in both directions, so neither class passes for the other.
  EXPECT_FALSE(plainLit.IsKindOf(T2dEffect::ClassId()));
  EXPECT_FALSE(T2dEffect().IsKindOf(T3dEffect::ClassId()));

  T3dEffect lit;
  TMaterial material;
  material.shininess = 12;
  lit.SetMaterial(material);
  lit.SetOwnAmbient(true);
  std::shared_ptr<TEffect> litCopy = lit.Clone();
  // The cast below checks nothing at run time, so the kind has to be settled first, with an ASSERT
  // that ends the test.
  ASSERT_TRUE(litCopy->IsKindOf(T3dEffect::ClassId()));
  EXPECT_EQ(std::static_pointer_cast<T3dEffect>(litCopy)->GetMaterial(), material);
  EXPECT_TRUE(std::static_pointer_cast<T3dEffect>(litCopy)->GetOwnAmbient());
}

TEST(ThreeDEffectTest, StartsWithTheDefaultsOfModelFiles) {
  const T3dEffect lit;
  // By the constructor's declaration, 3 stands for clockwise culling and the wrap value 1 below
  // for repeat.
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
}

TEST(ThreeDEffectTest, LightsMarkChangesAndTheShadeModelDoesNot) {
  T3dEffect lit;
  lit.TakeDirty();
  lit.SetShadeModel(1);  // does not mark
  EXPECT_FALSE(lit.IsDirty());
  TLight light;
  // Slot 1 held a disabled light from the constructor, and this default one differs from it, so
  // the mark is set.
  lit.SetLight(1, light);
  EXPECT_TRUE(lit.TakeDirty());
  // TakeDirty has just cleared the mark; an equal light and an index beyond 3 both have to leave
  // it clear.
  lit.SetLight(1, light);
  lit.SetLight(7, light);  // no such light
  EXPECT_FALSE(lit.TakeDirty());
}

class ThreeDEffectApplyTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp makes gtest skip the test body, so no GL call runs without a context.
  void SetUp() override { ASSERT_TRUE(mContext.IsValid()); }

  // Declared first, the context exists before the device and is destroyed after it.
  kxtest::TScopedGLContext mContext{32, 32};
  TGLESRenderDevice mDevice;
  TRendererData mData;
};

TEST_F(ThreeDEffectApplyTest, ItsOwnLightsComeFirstThenTheScenes) {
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
  // The enabled lights are 0.1 and 0.3 of the effect, then 0.5, 0.7 and 0.8 of the scene. That is
  // five for four slots, so 0.8 is dropped.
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
  // GL itself starts with an ambient alpha of 1, so -1 shows that the renderer's value was sent.
  EXPECT_FLOAT_EQ(ambient[3], -1.0f);
  effect.SetOwnAmbient(true);
  effect.SetAmbientColor(TColor(0.25f, 0.5f, 0.75f, 1));
  // The setters only store their values; GL sees them when Apply runs again.
  effect.Apply(mDevice, mData);
  gl.glGetFloatv(GL_LIGHT_MODEL_AMBIENT, ambient);
  EXPECT_FLOAT_EQ(ambient[1], 0.5f);
  GLint shade = 0;
  gl.glGetIntegerv(GL_SHADE_MODEL, &shade);
  EXPECT_EQ(shade, GL_SMOOTH);
}

}  // namespace
}  // namespace FW51
