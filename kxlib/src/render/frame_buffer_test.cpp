/*
 * Checks the framebuffer object in two ways: against a recorder that notes the GL calls, and
 * against a real driver whose pixels are read back. The recorder tests compare exact call lists,
 * so they clear the recorder after setup and before the step they examine. The driver tests go
 * through TGLState, where a push or pop has no effect on GL until Apply or a drawing helper runs.
 */
#include "render/frame_buffer.h"

#include <gtest/gtest.h>

#include "render/gl_state.h"
#include "render/gl_test_fakes.h"
#include "testing/gl_context.h"
#include "testing/gl_recorder.h"

using namespace FW51;
using kxtest::TFakeGLTexture;
using C = kxtest::TGLRecorder;

namespace {

// The recorder is a member, so it exists before the test body runs and outlives the framebuffers
// that the body creates.
class FrameBufferTest : public ::testing::Test {
 protected:
  kxtest::TGLRecorder gl;
};

TEST_F(FrameBufferTest, CreatesAndDeletesItsFramebuffer) {
  // Chooses the name that the next generate call hands out, so the delete can be matched to it.
  gl.nextName = 12;
  {
    TFrameBuffer fb;
    EXPECT_EQ(fb.GetName(), 12u);
    EXPECT_FALSE(fb.IsAttached());
    EXPECT_EQ(fb.GetTarget(), nullptr);
    // Index 0 is the value for which ReturnToDisplay asks the display for its framebuffer.
    EXPECT_EQ(fb.GetThreadIndex(), 0);
  }
  // The inner scope has ended, so the destructor has run: one name deleted, and that name is 12.
  EXPECT_EQ(gl.CallsTo("glDeleteFramebuffersOES"),
            std::vector<std::string>{C::Call("glDeleteFramebuffersOES", 1, 12)});

  // A framebuffer the driver did not give is not deleted.
  gl.nextName = 0;
  gl.Clear();
  { TFrameBuffer none; }
  EXPECT_TRUE(gl.CallsTo("glDeleteFramebuffersOES").empty());
}

TEST_F(FrameBufferTest, DisplayWithoutAttachedTextureIssuesNoCall) {
  TFrameBuffer fb;
  // Drops the generate call of the constructor, so an empty list below speaks for SetTarget alone.
  gl.Clear();
  fb.SetTarget(nullptr);
  EXPECT_TRUE(gl.Calls().empty());
  EXPECT_FALSE(fb.IsAttached());
}

TEST_F(FrameBufferTest, AttachesThenReturnsToTheDisplay) {
  gl.nextName = 3;
  TFrameBuffer fb;
  TFakeGLTexture texture(42, 32, 32);
  gl.Clear();
  fb.SetTarget(&texture);
  // The order matters: the attach and the status check both act on the bound framebuffer, so the
  // bind to 3 must come first.
  EXPECT_EQ(gl.Calls(),
            (std::vector<std::string>{C::Call("glBindFramebufferOES", GL_FRAMEBUFFER_OES, 3),
                                      C::Call("glFramebufferTexture2DOES", GL_FRAMEBUFFER_OES,
                                              GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, 42, 0),
                                      C::Call("glCheckFramebufferStatusOES", GL_FRAMEBUFFER_OES)}));
  EXPECT_TRUE(fb.IsAttached());
  EXPECT_EQ(fb.GetTarget(), &texture);

  // Starts a new list, so the way back is compared without the attach calls.
  gl.Clear();
  fb.SetTarget(nullptr);
  // No GL view: the display is framebuffer 0.
  EXPECT_EQ(gl.Calls(),
            (std::vector<std::string>{C::Call("glBindFramebufferOES", GL_FRAMEBUFFER_OES, 3),
                                      C::Call("glFramebufferTexture2DOES", GL_FRAMEBUFFER_OES,
                                              GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, 0, 0),
                                      C::Call("glBindFramebufferOES", GL_FRAMEBUFFER_OES, 0)}));
  EXPECT_FALSE(fb.IsAttached());
  EXPECT_EQ(fb.GetTarget(), nullptr);
}

TEST_F(FrameBufferTest, RefusedTargetsTraceAndStayDetached) {
  TFrameBuffer fb;
  // Each case pairs a texture with the status the recorder will answer, the exact trace line, and
  // whether GL is reached at all.
  struct TCase {
    TFakeGLTexture texture;
    GLenum status;
    const char* line;
    // False for the slow texture, which is refused before the first GL call; an incomplete
    // framebuffer is found out only by asking GL.
    bool callsGL;
  } cases[] = {
      {TFakeGLTexture(1, 8, 8, true, "big.png"), GL_FRAMEBUFFER_COMPLETE_OES,
       "ERROR: Attempt to set slow texture (big.png) as render target.  Only HW textures can be "
       "render targets.  Ignoring request.",
       false},
      {TFakeGLTexture(2, 8, 8, false, "art/tile.png"), GL_FRAMEBUFFER_UNSUPPORTED_OES,
       "Failed to connect texture (art/tile.png) to frame buffer", true},
      {TFakeGLTexture(3, 8, 8, false, ""), GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_OES,
       "Failed to connect texture (<unnamed>) to frame buffer", true},
  };
  // One framebuffer serves all three cases. None of them attaches, so the flag stays false from
  // one case to the next.
  for (TCase& c : cases) {
    gl.framebufferStatus = c.status;
    gl.Clear();
    kxtest::TTraceCatcher trace;
    fb.SetTarget(&c.texture);
    EXPECT_EQ(trace.lines, std::vector<std::string>{c.line});
    EXPECT_FALSE(fb.IsAttached());
    // The refused texture is still reported as the target, because SetTarget stores it before
    // checking.
    EXPECT_EQ(fb.GetTarget(), &c.texture);
    EXPECT_EQ(!gl.Calls().empty(), c.callsGL) << c.line;
  }
  // Nothing was attached, so going back to the display calls nothing.
  gl.Clear();
  fb.SetTarget(nullptr);
  EXPECT_TRUE(gl.Calls().empty());
}

TEST_F(FrameBufferTest, StateRecordsAFailedTargetAsApplied) {
  // Removes a record left on this thread, so Get builds a new one whose starting values come from
  // the recorder.
  TGLState::Discard();
  TGLState& state = TGLState::Get();
  TFakeGLTexture texture(8, 16, 16, false, "rt");
  // 0 is not the complete status, so the attach fails after its GL calls.
  gl.framebufferStatus = 0;
  state.PushRenderTarget(&texture);
  {
    kxtest::TTraceCatcher trace;
    state.Apply();
    // One line means one attempt, and it was this Apply that made it.
    EXPECT_EQ(trace.lines.size(), 1u);
  }
  // Not retried until the target changes.
  gl.Clear();
  // The wanted target still equals the recorded one, so ApplyRenderTarget returns before touching
  // the framebuffer.
  state.Apply();
  EXPECT_TRUE(gl.CallsTo("glBindFramebufferOES").empty());
  state.PopRenderTarget();
  // Drops the record seeded from the recorder, so later tests on this thread do not inherit its
  // values.
  TGLState::Discard();
}

// On the driver: draw into a texture through the framebuffer object and read it back, then
// return to the display, which the drawing did not touch.
TEST(FrameBufferDriverTest, DrawsIntoATextureAndReturnsToTheDisplay) {
  kxtest::TScopedGLContext context(32, 32);
  ASSERT_TRUE(context.IsValid());
  const TGLFunctions& gl = GL();
  ASSERT_TRUE(gl.hasFramebufferObjects);
  // Paints the display blue before any target is pushed, to tell later whether the drawing leaked
  // into it.
  gl.glClearColor(0, 0, 1, 1);
  gl.glClear(GL_COLOR_BUFFER_BIT);

  auto texture = TFakeGLTexture::Allocate(16, 16);
  TGLState& state = TGLState::Get();
  state.PushRenderTarget(texture.get());
  state.PushViewport({0, 0, 16, 16});
  // Sixteen units across a viewport of sixteen pixels: one unit is one pixel, so the quad's
  // corners can be compared with pixel indices.
  state.PushOrtho(0, 16, 0, 16, -1, 1);
  state.PushModelView(TMat4::Identity);
  state.SetColor(0xFF00FF00u);  // opaque green
  // The helper calls Apply, which attaches the texture and sends the viewport, matrices and colour
  // before drawing.
  GLDrawFilledQuad(4, 2, 12, 6);
  EXPECT_TRUE(state.GetFrameBuffer().IsAttached());

  // The texture is still attached, so these pixels come from it and not from the display.
  const kxtest::TImage drawn = kxtest::ReadPixels(0, 0, 16, 16);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      // The far edges are exclusive: x runs from 4 to 11 and y from 2 to 5, which makes 8 by 4, or
      // 32, green pixels.
      const bool inside = x >= 4 && x < 12 && y >= 2 && y < 6;
      EXPECT_EQ(drawn.At(x, y)[1], inside ? 255 : 0) << x << "," << y;
    }
  }

  state.PopRenderTarget();
  state.PopViewport();
  state.PopProjection();
  state.PopModelView();
  // The pops changed the stacks alone; this call detaches the texture and restores the earlier
  // viewport and matrices.
  state.Apply();
  EXPECT_FALSE(state.GetFrameBuffer().IsAttached());
  // -1 is no framebuffer name, so a query that wrote nothing would fail the check.
  GLint bound = -1;
  gl.glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &bound);
  EXPECT_EQ(bound, 0);
  const kxtest::TImage display = kxtest::ReadPixels(0, 0, 32, 32);
  // Pixel (8, 4) lies inside the quad drawn above, so it would be green if the drawing had reached
  // the display.
  EXPECT_EQ(display.At(8, 4), (std::array<uint8_t, 4>{0, 0, 255, 255}));
}

// The window's view binds its scaled surface at the start of each frame, also while a text
// drawn into a texture after the last frame's drawing left the target attached: going back to
// the display then detaches from the target's framebuffer, never from the surface.
TEST(FrameBufferDriverTest, ReturningToTheDisplayLeavesTheViewsOwnFramebufferWhole) {
  kxtest::TScopedGLContext context(32, 32);
  ASSERT_TRUE(context.IsValid());
  const TGLFunctions& gl = GL();
  ASSERT_TRUE(gl.hasFramebufferObjects);
  auto target = TFakeGLTexture::Allocate(16, 16);
  auto picture = TFakeGLTexture::Allocate(16, 16);
  // Plays the view's own framebuffer, made directly in GL so that TGLState knows nothing of it.
  GLuint surface = 0;
  gl.glGenFramebuffersOES(1, &surface);
  gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, surface);
  gl.glFramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D,
                               picture->GetGLName(), 0);
  ASSERT_EQ(gl.glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES), GL_FRAMEBUFFER_COMPLETE_OES);

  TGLState& state = TGLState::Get();
  state.PushRenderTarget(target.get());
  state.Apply();
  // No Apply follows yet, so the target stays attached in GL although the stack no longer asks for
  // it.
  state.PopRenderTarget();
  // The next frame begins: the view binds its surface itself.
  gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, surface);
  // Runs the detach while the surface is bound. Without the bind at the start of ReturnToDisplay,
  // this would strip the picture from the surface.
  state.Apply();
  EXPECT_FALSE(state.GetFrameBuffer().IsAttached());

  // Going back to the display has bound framebuffer 0, so the surface must be bound again before
  // its status can be asked.
  gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, surface);
  EXPECT_EQ(gl.glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES), GL_FRAMEBUFFER_COMPLETE_OES);
  // What is drawn now lands in the surface's picture.
  gl.glClearColor(1, 0, 0, 1);
  gl.glClear(GL_COLOR_BUFFER_BIT);
  // Reads through the surface: red here shows that the picture is still attached and can be drawn
  // into.
  EXPECT_EQ(kxtest::ReadPixels(0, 0, 16, 16).At(8, 8), (std::array<uint8_t, 4>{255, 0, 0, 255}));
  gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
  gl.glDeleteFramebuffersOES(1, &surface);
}

}  // namespace
