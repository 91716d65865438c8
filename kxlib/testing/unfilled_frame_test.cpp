/*
 * Reads pixels back to tell which calls reached the driver while a TUnfilledFrame lives. The
 * screen starts red and gets blue clears and draws, so red means they were held back; a texture's
 * framebuffer gets green, which must arrive. A last blue clear after the frame has ended must
 * show.
 */
#include "testing/unfilled_frame.h"

#include <GLES/gl.h>
#include <GLES/glext.h>
#include <gtest/gtest.h>

#include <array>

#include "render/gl_functions.h"
#include "testing/gl_context.h"

namespace kxtest {
namespace {

std::array<uint8_t, 3> Colour(const TImage& image) {
  const auto p = image.At(0, 0);
  return {p[0], p[1], p[2]};
}

void ClearTo(float r, float g, float b) {
  const FW51::TGLFunctions& gl = FW51::GL();
  gl.glClearColor(r, g, b, 1);
  gl.glClear(GL_COLOR_BUFFER_BIT);
}

// Clears and draws into the screen reach no pixel of it; into a texture's framebuffer they do,
// and the screen is the screen again once that one is unbound. Afterwards the screen fills.
TEST(UnfilledFrameTest, OnlyTheScreensPixelsAreLeftUnfilled) {
  TScopedGLContext context(8, 8);
  ASSERT_TRUE(context.IsValid());
  const FW51::TGLFunctions& gl = FW51::GL();
  ASSERT_TRUE(gl.hasFramebufferObjects);
  GLint screen = 0;
  gl.glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &screen);
  ClearTo(1, 0, 0);

  GLuint texture = 0;
  gl.glGenTextures(1, &texture);
  gl.glBindTexture(GL_TEXTURE_2D, texture);
  gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 8, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  GLuint target = 0;
  gl.glGenFramebuffersOES(1, &target);
  {
    TUnfilledFrame unfilled;
    // The engine's table while the frame lasts.
    const FW51::TGLFunctions& frame = FW51::GL();
    ClearTo(0, 0, 1);
    // A strip over the whole of clip space: if the draw got through, the corner pixel read below
    // would turn blue.
    const GLfloat quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    frame.glDisable(GL_TEXTURE_2D);
    frame.glEnableClientState(GL_VERTEX_ARRAY);
    frame.glVertexPointer(2, GL_FLOAT, 0, quad);
    frame.glColor4ub(0, 0, 255, 255);
    frame.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    EXPECT_EQ(Colour(ReadPixels(0, 0, 1, 1)), (std::array<uint8_t, 3>{255, 0, 0}))
        << "the screen as it was";

    frame.glBindFramebufferOES(GL_FRAMEBUFFER_OES, target);
    frame.glFramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D,
                                    texture, 0);
    ASSERT_EQ(frame.glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES),
              GLenum(GL_FRAMEBUFFER_COMPLETE_OES));
    ClearTo(0, 1, 0);
    EXPECT_EQ(Colour(ReadPixels(0, 0, 1, 1)), (std::array<uint8_t, 3>{0, 255, 0}))
        << "the texture filled";

    frame.glBindFramebufferOES(GL_FRAMEBUFFER_OES, static_cast<GLuint>(screen));
    ClearTo(0, 0, 1);
    EXPECT_EQ(Colour(ReadPixels(0, 0, 1, 1)), (std::array<uint8_t, 3>{255, 0, 0}))
        << "the screen again as it was";
    frame.glDisableClientState(GL_VERTEX_ARRAY);
  }
  ClearTo(0, 0, 1);
  EXPECT_EQ(Colour(ReadPixels(0, 0, 1, 1)), (std::array<uint8_t, 3>{0, 0, 255}))
      << "the next frame fills";
  gl.glDeleteFramebuffersOES(1, &target);
  gl.glDeleteTextures(1, &texture);
}

}  // namespace
}  // namespace kxtest
