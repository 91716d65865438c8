/*
 * Checks, through GL queries and pixels read back, that a surface is created as asked and that its
 * picture reaches the window with the GL state left as it was. The tests that draw use plain GL
 * calls, call Present and bind the window before reading, because Create and Present both leave
 * the surface bound.
 */
#include "render/view_surface.h"

#include <gtest/gtest.h>

#include <array>

#include "render/gl_functions.h"
#include "testing/gl_context.h"

namespace FW51 {
namespace {

void* Lookup(const char* name) { return kxtest::GLProcAddress(name); }

struct TRgba {
  uint8_t r, g, b, a;
};

// Pixels are four bytes with rows packed: (4, 20) in a 64-wide image starts at (20 * 64 + 4) * 4 =
// 5136. The range is not checked, so x and y must lie inside the image.
TRgba PixelAt(const kxtest::TImage& image, int x, int y) {
  const uint8_t* p = &image.rgba[static_cast<size_t>((y * image.width + x) * 4)];
  return {p[0], p[1], p[2], p[3]};
}

TEST(ViewSurface, ShowsTheFrameScaledIntoItsRectangleOverBlack) {
  kxtest::TScopedGLContext context(64, 64);
  ASSERT_TRUE(context.IsValid());
  std::unique_ptr<TViewSurface> surface = TViewSurface::Create(16, 8, true, &Lookup);
  ASSERT_NE(surface, nullptr);
  EXPECT_NE(surface->GetFramebuffer(), 0u);
  EXPECT_NE(surface->GetDepthRenderbuffer(), 0u);

  const TGLFunctions& gl = GL();
  // Left half red, right half green, on the surface.
  gl.glEnable(GL_SCISSOR_TEST);
  gl.glScissor(0, 0, 8, 8);
  gl.glClearColor(1, 0, 0, 1);
  gl.glClear(GL_COLOR_BUFFER_BIT);
  gl.glScissor(8, 0, 8, 8);
  gl.glClearColor(0, 1, 0, 1);
  gl.glClear(GL_COLOR_BUFFER_BIT);
  // Blending and the scissor stay on, with the box still over the right half, so Present has
  // states to put back.
  gl.glEnable(GL_BLEND);

  // Twice the size, 16 rows up from the window's bottom.
  surface->Present({0, 16, 32, 32});
  GLint bound = -1;
  gl.glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &bound);
  EXPECT_EQ(static_cast<uint32_t>(bound), surface->GetFramebuffer());
  EXPECT_TRUE(gl.glIsEnabled(GL_BLEND)) << "the state it touched comes back";
  EXPECT_TRUE(gl.glIsEnabled(GL_SCISSOR_TEST));

  TViewSurface::BindWindow();
  const kxtest::TImage window = kxtest::ReadPixels(0, 0, 64, 64);
  // The frame spans columns 0 to 31 and rows 16 to 31, two window pixels to a surface pixel. So
  // (4, 20) shows surface pixel (2, 2), in the red half, (28, 28) shows (14, 6), in the green
  // half, and (40, 40) lies outside.
  const TRgba red = PixelAt(window, 4, 20);
  const TRgba green = PixelAt(window, 28, 28);
  const TRgba bar = PixelAt(window, 40, 40);
  EXPECT_EQ((std::array<int, 3>{red.r, red.g, red.b}), (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ((std::array<int, 3>{green.r, green.g, green.b}), (std::array<int, 3>{0, 255, 0}));
  EXPECT_EQ((std::array<int, 3>{bar.r, bar.g, bar.b}), (std::array<int, 3>{0, 0, 0}));
  gl.glDisable(GL_BLEND);
  gl.glDisable(GL_SCISSOR_TEST);
}

// The game's last sprite of a frame may be drawn in transparent black (a shadow): the frame
// still lands on the window in its own colours, and the drawing state is left as it was.
TEST(ViewSurface, ShowsTheFrameInItsOwnColoursWhateverColourTheLastSpriteWasDrawnIn) {
  kxtest::TScopedGLContext context(32, 32);
  ASSERT_TRUE(context.IsValid());
  std::unique_ptr<TViewSurface> surface = TViewSurface::Create(8, 8, false, &Lookup);
  ASSERT_NE(surface, nullptr);
  const TGLFunctions& gl = GL();
  gl.glClearColor(0, 0, 1, 1);
  gl.glClear(GL_COLOR_BUFFER_BIT);
  // A triangle off the surface, drawn in the shadow's colour.
  static const GLfloat kOffSurface[] = {2, 2, 3, 2, 2, 3};
  gl.glVertexPointer(2, GL_FLOAT, 0, kOffSurface);
  gl.glEnableClientState(GL_VERTEX_ARRAY);
  gl.glColor4ub(0, 0, 0, 0);
  gl.glDrawArrays(GL_TRIANGLES, 0, 3);
  gl.glDisableClientState(GL_VERTEX_ARRAY);

  surface->Present({0, 0, 32, 32});
  GLint mode = 0;
  // Under GL_MODULATE a texel is multiplied by the current colour, and zeros would turn the blue
  // frame black. Mode and colour must still read here as they did before Present.
  gl.glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
  EXPECT_EQ(mode, GL_MODULATE);
  GLfloat colour[4] = {1, 1, 1, 1};
  gl.glGetFloatv(GL_CURRENT_COLOR, colour);
  EXPECT_EQ((std::array<GLfloat, 4>{colour[0], colour[1], colour[2], colour[3]}),
            (std::array<GLfloat, 4>{0, 0, 0, 0}));

  TViewSurface::BindWindow();
  const TRgba shown = PixelAt(kxtest::ReadPixels(0, 0, 32, 32), 16, 16);
  EXPECT_EQ((std::array<int, 3>{shown.r, shown.g, shown.b}), (std::array<int, 3>{0, 0, 255}));
}

TEST(ViewSurface, NoDepthBufferWhenNotAsked) {
  kxtest::TScopedGLContext context(32, 32);
  ASSERT_TRUE(context.IsValid());
  std::unique_ptr<TViewSurface> surface = TViewSurface::Create(8, 8, false, &Lookup);
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(surface->GetDepthRenderbuffer(), 0u);
  TViewSurface::BindWindow();
}

// The first call has a usable size and the second a usable lookup, so each null has a single
// cause.
TEST(ViewSurface, WithoutTheLookupThereIsNoSurface) {
  kxtest::TScopedGLContext context(32, 32);
  ASSERT_TRUE(context.IsValid());
  EXPECT_EQ(TViewSurface::Create(8, 8, false, nullptr), nullptr);
  EXPECT_EQ(TViewSurface::Create(0, 8, false, &Lookup), nullptr);
}

}  // namespace
}  // namespace FW51
