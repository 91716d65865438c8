/*
 * Checks the inking effect at three levels: its class identity and state, the GL calls that Apply
 * makes, and the pixels it leaves. The first tests need no real GL context and use a call recorder
 * where calls matter. The drawing fixture renders a turned cube into a small GL context, once
 * plain and then with ink as the next pass. MeasureBand compares the two images, taking the
 * outline from the plain one and the ink from the other.
 */
#include "models/inking_effect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "models/f3d_test_fixtures.h"
#include "models/mesh.h"
#include "render/draw_cache.h"
#include "render/gles_render_device.h"
#include "render/renderer.h"
#include "testing/gl_context.h"
#include "testing/gl_recorder.h"

namespace FW51 {
namespace {

using kxtest::TGLRecorder;

TEST(InkingEffectTest, ClassIdentityDefaultsAndClone) {
  TInkingEffect ink;
  EXPECT_STREQ(ink.GetClassName(), "TInkingEffect");
  for (const void* id : {TInkingEffect::ClassId(), T3dEffect::ClassId(), TBasicEffect::ClassId(),
                         TEffect::ClassId()}) {
    EXPECT_TRUE(ink.IsKindOf(id));
  }
  // T2dEffect is no ancestor of the inking effect, so its id has to be refused.
  EXPECT_FALSE(ink.IsKindOf(T2dEffect::ClassId()));
  EXPECT_EQ(ink.GetInkColor(), TColor(0, 0, 0, 1));
  EXPECT_EQ(ink.GetLineWidth(), 3.0f);
  EXPECT_EQ(ink.GetCullMode(), 3);
  EXPECT_EQ(ink.GetWrapS(), 1);
  EXPECT_TRUE(ink.GetDepthWrite());
  // Values other than the defaults, so that a clone that merely constructed a new effect would
  // fail.
  ink.SetInkColor(TColor(1, 0, 0, 1));
  ink.SetLineWidth(5);
  auto copy = std::static_pointer_cast<TInkingEffect>(ink.Clone());
  EXPECT_STREQ(copy->GetClassName(), "TInkingEffect");
  EXPECT_EQ(copy->GetInkColor(), TColor(1, 0, 0, 1));
  EXPECT_EQ(copy->GetLineWidth(), 5.0f);
}

TEST(InkingEffectTest, ApplyLightsWithTheInkOnlyAndMarksTheChangeOnce) {
  TGLRecorder gl;
  TGLESRenderDevice device;
  TRendererData data;
  TInkingEffect ink;
  EXPECT_FALSE(ink.IsDirty());
  EXPECT_TRUE(ink.Apply(device, data));
  EXPECT_TRUE(ink.IsDirty());
  // Taking the flag also clears it, so the second Apply below starts from an unchanged effect.
  EXPECT_TRUE(ink.TakeDirty());
  TMaterial expected;
  // Shininess stays at TMaterial's default, so the comparison also needs that default to equal the
  // 0 that Apply sets.
  expected.diffuse = expected.ambient = expected.specular = expected.emission = TColor(0, 0, 0, 1);
  EXPECT_EQ(ink.GetMaterial(), expected);
  EXPECT_TRUE(ink.GetOwnAmbient());
  EXPECT_EQ(ink.GetAmbientColor(), TColor(0, 0, 0, 1));

  // Drops the calls of the first Apply; the light model check below expects exactly one call.
  gl.Clear();
  ink.Apply(device, data);
  EXPECT_FALSE(ink.IsDirty());  // same ink colour: nothing changed
  // Flat shading last; no culling.
  EXPECT_EQ(gl.CallsTo("glShadeModel").back(), TGLRecorder::Call("glShadeModel", GL_FLAT));
  EXPECT_EQ(gl.CallsTo("glLightModelfv"),
            std::vector<std::string>{TGLRecorder::Call("glLightModelfv", GL_LIGHT_MODEL_AMBIENT,
                                                       0.0f, 0.0f, 0.0f, 1.0f)});
  ink.SetInkColor(TColor(0, 0, 1, 1));
  // The setter has marked the effect changed already. Clearing that shows that the next mark comes
  // from Apply, as it carries the new ink into the material.
  ink.TakeDirty();
  ink.Apply(device, data);
  EXPECT_TRUE(ink.IsDirty());
  EXPECT_EQ(ink.GetMaterial().emission, TColor(0, 0, 1, 1));
}

TEST(InkingEffectTest, OnlyLitVerticesHaveAnOutline) {
  TGLRecorder gl;
  TRenderer* renderer = TRenderer::GetInstance();
  renderer->OnSetting("initcache", "1");
  TMat4 world = TMat4::Identity;
  // A world matrix other than the identity: Draw sets the identity for its own use, so a missing
  // restore would go unnoticed with it.
  world[3] = TVec4(1, 2, 3, 1);
  renderer->SetWorldMatrix(world);
  TInkingEffect ink;
  std::vector<TColorTexturedVertex> colored(3);
  const TVertexSet set{TVertexSet::kColorTextured, colored.data(), 3, 0};
  ink.Draw(renderer->GetData(), TRenderer::kTriangles, set, nullptr, 0);
  // The right kind of vertices but none of them: this one does reach the silhouette builder, with
  // a null pointer and a count of 0.
  const TVertexSet empty{TVertexSet::kNormalTextured, nullptr, 0, 0};
  ink.Draw(renderer->GetData(), TRenderer::kTriangles, empty, nullptr, 0);
  EXPECT_EQ(renderer->GetDrawCache().GetVertexCount(), 0);
  EXPECT_TRUE(gl.CallsTo("glDrawArrays").empty());
  EXPECT_EQ(renderer->GetWorldMatrix(), world);
  TRenderer::DeleteInstance();
}

// A perspective projection in the renderer's row-vector convention (camera looking down -z).
TMat4 Perspective(float fovY, float aspect, float near, float far) {
  // With near 0.5 and far 10 the third row holds -1.105 and -1, the fourth -1.053. A point at z =
  // -0.5 gets z = -0.5 and w = 0.5, hence depth -1; one at z = -10 gets 10 and 10, hence depth 1.
  const float f = 1.0f / std::tan(fovY / 2);
  return TMat4({f / aspect, 0, 0, 0}, {0, f, 0, 0}, {0, 0, (far + near) / (near - far), -1},
               {0, 0, 2 * far * near / (near - far), 0});
}

class InkingDrawTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 160;
  static constexpr int kHeight = 120;

  void SetUp() override {
    ASSERT_TRUE(mContext.IsValid());
    mRenderer = TRenderer::GetInstance();
    mRenderer->OnSetting("initcache", "1");
    mRenderer->SetViewport(TRect(0, 0, kWidth, kHeight));
    mRenderer->PushClipRect(TRect(0, 0, kWidth, kHeight));
    FwProtoBuf::Mesh cube;
    // The facing turns over only within this border, so the silhouette stays close to the cube's
    // visible edge. At the distance of the cube's centre one unit is about 56 pixels, so 0.03 is
    // under 2 pixels, within the 3 that MeasureBand allows.
    f3dtest::FillBevelledCube(&cube, "Cube", 0.03f);
    mCube = TMeshImpl::CreateFromMessage("test", cube);
    ASSERT_NE(mCube, nullptr);
  }
  void TearDown() override { TRenderer::DeleteInstance(); }

  // The cube turned to show three faces, two units in front of the eye, on white, drawn with
  // the effect; the renderer's matrices before and after the draw.
  kxtest::TImage DrawCube(const std::shared_ptr<TEffect>& effect, TMat4 (&before)[3],
                          TMat4 (&after)[3]) {
    EXPECT_TRUE(mRenderer->BeginDraw());
    // The renderer draws only inside a 2D block, where it keeps its own effect: the test makes
    // the cube's effect current itself.
    EXPECT_TRUE(mRenderer->Begin2d());
    mRenderer->FillRect(TRect(0, 0, kWidth, kHeight), TColor(1, 1, 1, 1), nullptr);
    // The fill runs under whatever depth state the last pass left: start the depth anew.
    mRenderer->Clear();
    mRenderer->GetData().currentEffect = effect;
    TMat4 view = TMat4::Identity;
    view[3] = TVec4(0, 0, -2.2f, 1);
    mRenderer->SetProjectionMatrix(Perspective(0.9f, float(kWidth) / kHeight, 0.5f, 10.0f));
    mRenderer->SetViewMatrix(view);
    // The components are only roughly of unit length (their squares sum to 1.0026); normalizing
    // makes the matrix a pure rotation.
    mRenderer->SetWorldMatrix(TQuat(0.28f, 0.36f, 0.05f, 0.89f).Normalize().ToMatrix());
    // Taken right around the mesh's draw, so that a difference can only come from the effect's
    // passes and not from the 2D block.
    before[0] = mRenderer->GetWorldMatrix();
    before[1] = mRenderer->GetViewMatrix();
    before[2] = mRenderer->GetProjectionMatrix();
    mCube->Draw();
    after[0] = mRenderer->GetWorldMatrix();
    after[1] = mRenderer->GetViewMatrix();
    after[2] = mRenderer->GetProjectionMatrix();
    mRenderer->End2d();
    mRenderer->EndDraw();
    return kxtest::ReadPixels(0, 0, kWidth, kHeight, true);
  }

  static std::shared_ptr<T3dEffect> LitCube() {
    auto lit = std::make_shared<T3dEffect>();
    TLight light;
    light.direction = TVec3(0.3f, 0.5f, 1);
    lit->SetLight(0, light);
    TMaterial material;
    // Red is the weakest component, which keeps the lit faces from being taken for the red ink.
    material.diffuse = TColor(0.3f, 0.5f, 0.9f, 1);
    material.ambient = TColor(0.3f, 0.5f, 0.9f, 1);
    lit->SetMaterial(material);
    lit->SetOwnAmbient(true);
    lit->SetAmbientColor(TColor(0.3f, 0.3f, 0.3f, 1));
    lit->SetCullMode(TEffect::kCullCounterClockwise);
    lit->SetBlendMode(TEffect::kBlendOff);
    return lit;
  }

  // A member, so it is created before SetUp and destroyed after TearDown: the renderer is deleted
  // while the context still exists.
  kxtest::TScopedGLContext mContext{kWidth, kHeight};
  TRenderer* mRenderer = nullptr;
  std::shared_ptr<TMesh> mCube;
};

bool IsWhite(const std::array<uint8_t, 4>& p) { return p[0] > 240 && p[1] > 240 && p[2] > 240; }
// Pure red ink passes, but an even mix of it with white, about (255, 128, 128), counts as neither
// ink nor white.
bool IsInk(const std::array<uint8_t, 4>& p) { return p[0] > 200 && p[1] < 60 && p[2] < 60; }

// How the ink of an image lies along the outline of the cube in the image without ink.
struct TBandMeasure {
  int outline = 0;       // pixels of the cube's outline
  int inkedOutline = 0;  // of them, those with ink within 2 pixels
  int inkPixels = 0;
  int strayInk = 0;  // ink pixels farther than 3 pixels from the outline
  // Ink pixels per outline pixel, such as 600 / 200 = 3.0, and 0 when there is no outline to
  // divide by.
  double Width() const { return outline ? static_cast<double>(inkPixels) / outline : 0.0; }
};

TBandMeasure MeasureBand(const kxtest::TImage& plain, const kxtest::TImage& inked) {
  const int w = plain.width;
  const int h = plain.height;
  auto inside = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h; };
  std::vector<std::pair<int, int>> outline;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (IsWhite(plain.At(x, y))) continue;
      EXPECT_FALSE(IsInk(plain.At(x, y)));
      bool edge = false;
      for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        // An outline pixel belongs to the cube and has white directly beside, above or below it.
        // Neighbours outside the image do not count, so a cube cut off by the image's border has
        // no outline there.
        edge = edge || (inside(x + dx, y + dy) && IsWhite(plain.At(x + dx, y + dy)));
      }
      if (edge) outline.emplace_back(x, y);
    }
  }
  // Searches a square around the pixel: a reach of 2 looks at 5 x 5 pixels, clipped to the image.
  auto inkWithin = [&](int x, int y, int reach) {
    for (int dy = -reach; dy <= reach; ++dy) {
      for (int dx = -reach; dx <= reach; ++dx) {
        if (inside(x + dx, y + dy) && IsInk(inked.At(x + dx, y + dy))) return true;
      }
    }
    return false;
  };
  auto outlineWithin = [&](int x, int y, int reach) {
    for (auto [ox, oy] : outline) {
      if (std::abs(ox - x) <= reach && std::abs(oy - y) <= reach) return true;
    }
    return false;
  };
  TBandMeasure m;
  m.outline = static_cast<int>(outline.size());
  for (auto [x, y] : outline) m.inkedOutline += inkWithin(x, y, 2) ? 1 : 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (!IsInk(inked.At(x, y))) continue;
      ++m.inkPixels;
      if (!outlineWithin(x, y, 3)) ++m.strayInk;
    }
  }
  return m;
}

TEST_F(InkingDrawTest, TheOutlineIsABandOfInkAlongTheCubesEdge) {
  TMat4 before[3];
  TMat4 after[3];
  const kxtest::TImage plain = DrawCube(LitCube(), before, after);
  int covered = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) covered += IsWhite(plain.At(x, y)) ? 0 : 1;
  }
  // Of 19200 pixels the cube must cover more than 3000; on a blank image the later checks would
  // have nothing to measure.
  ASSERT_GT(covered, 3000);

  // As model files make it: the inner half of the band lies behind the cube's faces.
  std::shared_ptr<T3dEffect> lit = LitCube();
  auto ink = std::make_shared<TInkingEffect>();
  // Red rather than the default black, so that ink can be told from dark faces.
  ink->SetInkColor(TColor(1, 0, 0, 1));
  lit->SetNextPass(ink);
  const kxtest::TImage inked = DrawCube(lit, before, after);
  kxtest::SavePng(kxtest::ArtifactDir() + "/inking_cube.png", inked);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(after[i], before[i]) << i;
  const TBandMeasure outer = MeasureBand(plain, inked);
  ASSERT_GT(outer.outline, 200);
  // Integer arithmetic rounds the bound down: for 201 outline pixels it is 190, so at least 191
  // must have ink nearby.
  EXPECT_GT(outer.inkedOutline, outer.outline * 95 / 100);
  EXPECT_EQ(outer.strayInk, 0);

  // Without the depth test the whole band shows: about 3 pixels wide.
  ink->SetDepthTest(false);
  const kxtest::TImage whole = DrawCube(lit, before, after);
  kxtest::SavePng(kxtest::ArtifactDir() + "/inking_cube_whole_band.png", whole);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(after[i], before[i]) << i;
  const TBandMeasure band = MeasureBand(plain, whole);
  EXPECT_GT(band.inkedOutline, band.outline * 95 / 100);
  EXPECT_EQ(band.strayInk, 0);
  // The range lies around the default width of 3, as the ratio depends on slope: outline pixels of
  // a 45 degree edge are 1.41 apart, so the same band gives about 4.2 ink pixels for each, against
  // 3 along a level edge.
  EXPECT_GT(band.Width(), 2.2) << band.inkPixels << " ink pixels along " << band.outline;
  EXPECT_LT(band.Width(), 3.8) << band.inkPixels << " ink pixels along " << band.outline;
  // More ink than before shows that the depth test had really hidden part of the band.
  EXPECT_GT(band.inkPixels, outer.inkPixels);
}

}  // namespace
}  // namespace FW51
