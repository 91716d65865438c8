/*
 * Checks the toon-shading effect by its change flag and by the GL calls it causes. One test covers
 * identity, defaults, cloning and which setter calls count as a change. The other applies the
 * effect to a device over a GL recorder and reads back lights, ambient colour, shade model and
 * second texture.
 */
#include "models/toon_shading_effect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "render/gles_render_device.h"
#include "render/renderer.h"
#include "render/test_texture.h"
#include "testing/gl_recorder.h"

namespace FW51 {
namespace {

using kxtest::TGLRecorder;

// Only the colour is set; the light stays enabled as TLight starts out, so it takes a device slot.
// The red value tells the lights apart in the recorded calls.
TLight Light(float red) {
  TLight light;
  light.diffuse = TColor(red, 0, 0, 1);
  return light;
}

// Calls about one device light (GL_LIGHT0 + slot).
std::vector<std::string> CallsOfLight(const TGLRecorder& gl, int slot) {
  // The opening bracket before the id limits matches to a call's first argument, and the comma or
  // closing bracket after it keeps a longer number with the same leading digits from matching.
  const std::string id = std::to_string(GL_LIGHT0 + slot);
  std::vector<std::string> calls;
  for (const std::string& call : gl.Calls()) {
    if (call.find("(" + id + ",") != std::string::npos ||
        call.find("(" + id + ")") != std::string::npos) {
      calls.push_back(call);
    }
  }
  return calls;
}

TEST(ToonShadingEffectTest, ClassIdentityDefaultsAndClone) {
  TToonShadingEffect toon;
  EXPECT_STREQ(toon.GetClassName(), "TToonShadingEffect");
  EXPECT_TRUE(toon.IsKindOf(TEffect::ClassId()));
  EXPECT_FALSE(toon.IsKindOf(TBasicEffect::ClassId()));
  EXPECT_EQ(toon.GetCullMode(), 3);
  EXPECT_TRUE(toon.GetDepthTest());
  EXPECT_TRUE(toon.GetDepthWrite());
  EXPECT_FALSE(toon.IsDirty());
  for (int i = 0; i < TToonShadingEffect::kLightCount; ++i) EXPECT_FALSE(toon.GetLight(i).enabled);

  toon.SetLight(1, Light(0.5f));
  // TakeDirty also clears the flag, so the check after the next two calls sees only what those
  // calls did.
  EXPECT_TRUE(toon.TakeDirty());
  toon.SetLight(1, Light(0.5f));
  toon.SetLight(3, Light(0.5f));  // no such light
  EXPECT_FALSE(toon.TakeDirty());
  toon.SetOwnAmbient(true);
  auto copy = std::static_pointer_cast<TToonShadingEffect>(toon.Clone());
  EXPECT_STREQ(copy->GetClassName(), "TToonShadingEffect");
  EXPECT_TRUE(copy->GetOwnAmbient());
  EXPECT_EQ(copy->GetLight(1).diffuse, TColor(0.5f, 0, 0, 1));
}

TEST(ToonShadingEffectTest, ThreeLightsItsOwnFirstAndTheSecondTextureToTheDevice) {
  TGLRecorder gl;
  TGLESRenderDevice device;
  TRendererData data;
  TToonShadingEffect toon;
  toon.SetLight(0, Light(0.1f));
  // One light of its own and five of the scene compete for three slots. The effect's other two
  // lights are off and take none, so the reds come out as 0.1, 0.5 and 0.6, and 0.7 to 0.9 are
  // left out.
  for (float red : {0.5f, 0.6f, 0.7f, 0.8f, 0.9f}) data.sceneLights.push_back(Light(red));
  auto ramp = testing::TTestTexture::Make(4, 4, "ramp");
  toon.SetSecondTexture(ramp);
  // Drops the calls made during setup, so that the checks see those of Apply alone.
  gl.Clear();
  EXPECT_TRUE(toon.Apply(device, data));

  const float expected[3] = {0.1f, 0.5f, 0.6f};
  for (int slot = 0; slot < 3; ++slot) {
    SCOPED_TRACE(slot);
    const std::vector<std::string> calls = CallsOfLight(gl, slot);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0], TGLRecorder::Call("glEnable", GL_LIGHT0 + slot));
    const std::string diffuse = TGLRecorder::Call("glLightfv", GL_LIGHT0 + slot, GL_DIFFUSE,
                                                  expected[slot], 0.0f, 0.0f, 1.0f);
    EXPECT_NE(std::find(calls.begin(), calls.end(), diffuse), calls.end());
  }
  EXPECT_TRUE(CallsOfLight(gl, 3).empty());
  // Without an ambient colour of its own the device's stays as the previous pass set it.
  EXPECT_TRUE(gl.CallsTo("glLightModelfv").empty());
  EXPECT_EQ(gl.CallsTo("glShadeModel"),
            std::vector<std::string>{TGLRecorder::Call("glShadeModel", GL_SMOOTH)});
  EXPECT_EQ(device.GetSecondTexture(), ramp);

  toon.SetOwnAmbient(true);
  toon.SetAmbientColor(TColor(0.25f, 0.5f, 0.75f, 1));
  gl.Clear();
  toon.Apply(device, data);
  EXPECT_EQ(gl.CallsTo("glLightModelfv"),
            std::vector<std::string>{TGLRecorder::Call("glLightModelfv", GL_LIGHT_MODEL_AMBIENT,
                                                       0.25f, 0.5f, 0.75f, 1.0f)});
}

}  // namespace
}  // namespace FW51
