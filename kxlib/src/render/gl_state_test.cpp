/*
 * Edits wanted values in the state cache and checks that GL receives the difference from the
 * applied ones and nothing more. Most tests run against a recorder that logs GL calls as strings:
 * a test gets the thread's record, clears the log, edits, applies and compares. The record belongs
 * to the thread and not to the test, so the fixture discards it on both sides of each test. Values
 * preset in the recorder must be in place before the first Get, because creation reads GL. The
 * last test draws on a driver context and checks the resulting matrix and pixels.
 */
#include "render/gl_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include "render/frame_buffer.h"
#include "render/gl_test_fakes.h"
#include "render/gl_vertex_buffer.h"
#include "render/vertex_set.h"
#include "testing/gl_context.h"
#include "testing/gl_recorder.h"

using namespace FW51;
using kxtest::TFakeGLTexture;
using kxtest::TGLRecorder;
using C = kxtest::TGLRecorder;

namespace {

class GLStateTest : public ::testing::Test {
 protected:
  // Without this, Get could return a record from an earlier test, whose applied values describe
  // another recorder's GL, and skip the creation reads.
  void SetUp() override { TGLState::Discard(); }
  // Runs before the recorder member is destroyed, so the record never outlives the GL it was read
  // from.
  void TearDown() override { TGLState::Discard(); }

  // A record created against the recorder, with the creation calls cleared.
  TGLState& Fresh() {
    TGLState& state = TGLState::Get();
    gl.Clear();
    return state;
  }
  // The same after a first apply, which settles the texturing flag that starts unknown.
  TGLState& Settled() {
    TGLState& state = TGLState::Get();
    // With no texture wanted this sends glDisable for GL_TEXTURE_2D, which exact comparisons of
    // the log would otherwise have to list.
    state.Apply();
    gl.Clear();
    return state;
  }

  TGLRecorder gl;
};

// Returns calls.size() when the call is absent. Tests that compare two positions must first assert
// that both are below the size, or a missing call would pass as one that came last.
size_t IndexOf(const std::vector<std::string>& calls, const std::string& call) {
  return static_cast<size_t>(std::find(calls.begin(), calls.end(), call) - calls.begin());
}

TEST_F(GLStateTest, CreationReadsGLAndSetsAlignmentMasksAndAlphaFunction) {
  gl.enabled[GL_BLEND] = true;
  gl.enabled[GL_TEXTURE_COORD_ARRAY] = true;
  // GL reports a width and height while the record keeps right and bottom edges; with the origin
  // at 0, 0 both come to 320 and 480.
  gl.viewport[2] = 320;
  gl.viewport[3] = 480;
  gl.blendSrc = GL_SRC_ALPHA;
  gl.blendDst = GL_ONE;
  // Only red is preset to off. The record has one flag for red, green and blue together, so
  // creation takes colour writing as off and sends GL_FALSE for all three.
  gl.colorMask[0] = GL_FALSE;
  gl.arrayBuffer = 7;
  TGLState& state = TGLState::Get();

  const auto& calls = gl.Calls();
  EXPECT_EQ(calls.front(), C::Call("glPixelStorei", GL_UNPACK_ALIGNMENT, 1));
  EXPECT_NE(IndexOf(calls, C::Call("glColorMask", GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE)),
            calls.size());
  EXPECT_NE(IndexOf(calls, C::Call("glAlphaFunc", GL_GREATER, 0.0f)), calls.size());
  EXPECT_EQ(gl.CallsTo("glGenFramebuffersOES").size(), 1u);

  // Wanted and applied bits both start from what GL reports, so a first Apply toggles no
  // capability that was left unedited.
  EXPECT_TRUE(state.GetBit(TGLState::kBlend));
  EXPECT_TRUE(state.GetAppliedBit(TGLState::kTexCoordArray));
  EXPECT_FALSE(state.GetBit(TGLState::kScissorTest));
  EXPECT_EQ(state.GetViewport(), TRect(0, 0, 320, 480));
  EXPECT_EQ(state.GetBlendSource(), static_cast<uint32_t>(GL_SRC_ALPHA));
  EXPECT_FALSE(state.GetColorWrite());
  EXPECT_TRUE(state.GetAlphaWrite());
  EXPECT_EQ(state.GetArrayBuffer(), 7u);
  EXPECT_EQ(state.GetRenderTarget(), nullptr);
  EXPECT_EQ(state.GetThreadIndex(), 0);
}

TEST_F(GLStateTest, SecondApplyWithoutChangesIssuesNoCall) {
  TGLState& state = Fresh();
  TFakeGLTexture texture(5, 16, 16);
  TColorTexturedVertex vertices[3] = {};
  TVertexSet set;
  set.kind = TVertexSet::kSprite;
  set.data = vertices;
  set.count = 3;
  // Blending and scissoring must be on here, since Apply leaves the factors and the rectangle
  // alone while their capability is off. The array bits matter likewise for the pointers.
  state.SetBit(TGLState::kBlend, true);
  state.SetBit(TGLState::kScissorTest, true);
  state.SetBit(TGLState::kVertexArray, true);
  state.SetBit(TGLState::kTexCoordArray, true);
  state.SetBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  state.SetScissor({1, 2, 30, 40});
  state.SetViewport({0, 0, 32, 32});
  state.SetColor(0x80FF0000u);
  state.SetAlphaWrite(false);
  state.SetAlphaFunc(GL_GREATER, 0.5f);
  state.PushOrtho(0, 64, 64, 0, -1, 1);
  state.SetTexture(&texture);
  state.SetArrays(set);
  state.Apply();
  // Guards the check below: a silent second Apply proves nothing unless the first one sent
  // something.
  EXPECT_FALSE(gl.Calls().empty());

  gl.Clear();
  state.Apply();
  // The streamed front() is evaluated only when the expectation fails, and then the log has at
  // least one entry.
  EXPECT_TRUE(gl.Calls().empty()) << gl.Calls().front();
}

TEST_F(GLStateTest, ApplyIssuesEachChangedValueOnce) {
  TGLState& state = Fresh();
  state.SetBit(TGLState::kBlend, true);
  state.SetBit(TGLState::kLighting, true);
  state.SetBlendFunc(GL_ONE, GL_ONE);
  // 0xFF102030 unpacks to alpha 0xFF, red 0x10, green 0x20 and blue 0x30; glColor4ub takes alpha
  // last.
  state.SetColor(0xFF102030u);
  state.SetColorWrite(false);
  // The edges 10, 20, 50, 80 reach GL as origin 10, 20 and size 50 - 10 = 40 by 80 - 20 = 60.
  state.SetViewport({10, 20, 50, 80});
  state.Apply();
  // Texturing starts unknown, so the first apply settles it (off: no texture is wanted).
  const std::vector<std::string> expected = {
      C::Call("glEnable", GL_BLEND),
      C::Call("glEnable", GL_LIGHTING),
      C::Call("glDisable", GL_TEXTURE_2D),
      C::Call("glColor4ub", 0x10, 0x20, 0x30, 0xFF),
      C::Call("glColorMask", GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE),
      C::Call("glViewport", 10, 20, 40, 60),
      C::Call("glBlendFunc", GL_ONE, GL_ONE)};
  // Comparing whole lists fixes the order as well as the number of calls, so moving a step inside
  // Apply fails here even if GL ends in the same state.
  EXPECT_EQ(gl.Calls(), expected);
}

TEST_F(GLStateTest, ScissorOffKeepsTheAppliedRectangle) {
  TGLState& state = Fresh();
  state.SetBit(TGLState::kScissorTest, true);
  state.SetScissor({0, 0, 10, 10});
  state.Apply();
  EXPECT_EQ(gl.CallsTo("glScissor"), std::vector<std::string>{C::Call("glScissor", 0, 0, 10, 10)});

  gl.Clear();
  state.SetBit(TGLState::kScissorTest, false);
  // Changed while the test is off, so it must be neither sent nor recorded as applied.
  state.SetScissor({5, 5, 20, 20});
  state.Apply();
  EXPECT_EQ(gl.Calls(), std::vector<std::string>{C::Call("glDisable", GL_SCISSOR_TEST)});

  gl.Clear();
  // Back to the rectangle GL still holds, so enabling is enough. Had {5, 5, 20, 20} been recorded
  // as applied above, a needless glScissor would show up here.
  state.SetScissor({0, 0, 10, 10});
  state.SetBit(TGLState::kScissorTest, true);
  state.Apply();
  EXPECT_EQ(gl.Calls(), std::vector<std::string>{C::Call("glEnable", GL_SCISSOR_TEST)});
}

TEST_F(GLStateTest, BlendOffKeepsTheFactors) {
  TGLState& state = Fresh();
  state.SetBit(TGLState::kBlend, true);
  state.SetBlendFunc(GL_ZERO, GL_SRC_COLOR);
  state.Apply();
  state.SetBit(TGLState::kBlend, false);
  state.Apply();
  gl.Clear();
  state.SetBit(TGLState::kBlend, true);
  state.Apply();
  // The factors sent before blending went off are still known to be GL's, so they are not
  // repeated.
  EXPECT_EQ(gl.Calls(), std::vector<std::string>{C::Call("glEnable", GL_BLEND)});
}

TEST_F(GLStateTest, TextureBindingFollowsTheWantedTexture) {
  TGLState& state = Fresh();
  TFakeGLTexture texture(9, 8, 8);
  state.SetTexture(&texture);
  state.Apply();
  EXPECT_EQ(gl.Calls(), (std::vector<std::string>{C::Call("glEnable", GL_TEXTURE_2D),
                                                  C::Call("glBindTexture", GL_TEXTURE_2D, 9)}));
  EXPECT_EQ(texture.applyCount, 1);

  // Unchanged: only the texture's own parameters are applied again.
  gl.Clear();
  state.Apply();
  // The fake counts its applies without logging a GL call, so the log stays empty while the count
  // rises to 2.
  EXPECT_TRUE(gl.Calls().empty());
  EXPECT_EQ(texture.applyCount, 2);

  gl.Clear();
  state.SetTexture(nullptr);
  state.Apply();
  // The reverse of switching on: the binding is cleared first, then texturing is disabled.
  EXPECT_EQ(gl.Calls(), (std::vector<std::string>{C::Call("glBindTexture", GL_TEXTURE_2D, 0),
                                                  C::Call("glDisable", GL_TEXTURE_2D)}));
}

TEST_F(GLStateTest, TargetTextureIsUnboundBeforeTheFramebufferSwitch) {
  TGLState& state = Fresh();
  TFakeGLTexture target(3, 16, 16);
  TFakeGLTexture other(4, 16, 16);
  const uint32_t fbo = state.GetFrameBuffer().GetName();

  // Bound texture == new target: the binding changes first.
  state.SetTexture(&target);
  // Leaves the target as the bound texture, so the push below asks to render into a texture GL
  // still has bound. Binding texture 4 first means texture 3 is never bound and attached to the
  // current framebuffer at once.
  state.Apply();
  gl.Clear();
  state.SetTexture(&other);
  state.PushRenderTarget(&target);
  state.Apply();
  const auto& calls = gl.Calls();
  const size_t bind = IndexOf(calls, C::Call("glBindTexture", GL_TEXTURE_2D, 4));
  const size_t attach = IndexOf(calls, C::Call("glBindFramebufferOES", GL_FRAMEBUFFER_OES, fbo));
  ASSERT_LT(bind, calls.size());
  ASSERT_LT(attach, calls.size());
  EXPECT_LT(bind, attach);

  // Any other case: the framebuffer switches first.
  gl.Clear();
  // The mirror case: texture 3 goes from target to source, so the framebuffer must return to the
  // display (name 0) before 3 is bound.
  state.SetTexture(&target);
  state.PopRenderTarget();
  state.Apply();
  const auto& back = gl.Calls();
  const size_t display = IndexOf(back, C::Call("glBindFramebufferOES", GL_FRAMEBUFFER_OES, 0));
  const size_t rebind = IndexOf(back, C::Call("glBindTexture", GL_TEXTURE_2D, 3));
  ASSERT_LT(display, back.size());
  ASSERT_LT(rebind, back.size());
  EXPECT_LT(display, rebind);
}

TEST_F(GLStateTest, SetArraysLayoutsPerKind) {
  TGLState& state = Fresh();
  // One block per kind, 64 bytes for two vertices of the widest layout (2 * 32). Kinds 1 and 2
  // share stride and offset, so with common storage the pointer would not change and kind 2 would
  // log no call.
  alignas(8) uint8_t data[4][64] = {};
  // In each layout the texture coordinates are the last two floats, eight bytes before the next
  // vertex: 32 - 24, 24 - 16 and 28 - 20.
  struct TCase {
    int kind;
    int stride;
    int texOffset;
  } cases[] = {{0, 32, 24}, {1, 24, 16}, {2, 24, 16}, {3, 28, 20}};
  for (const TCase& c : cases) {
    TVertexSet set;
    set.kind = c.kind;
    set.data = data[c.kind];
    set.count = 2;
    state.SetArrays(set);
    // SetArrays leaves the client-array bits to the caller, and a pointer is sent only for an
    // array that is on.
    state.SetBit(TGLState::kTexCoordArray, true);
    gl.Clear();
    state.Apply();
    EXPECT_EQ(state.GetStride(), c.stride) << c.kind;
    EXPECT_EQ(state.GetCount(), 2);
    EXPECT_EQ(gl.CallsTo("glTexCoordPointer"),
              std::vector<std::string>{
                  C::Call("glTexCoordPointer", 2, GL_FLOAT, c.stride, data[c.kind] + c.texOffset)})
        << c.kind;
  }
}

TEST_F(GLStateTest, RawSetDrawsFromOffsetZeroOfItsBufferAfterAClientDraw) {
  TGLState& state = Fresh();
  TGLVertexBuffer first;
  TGLVertexBuffer second;
  ASSERT_TRUE(first.Create(false, 80));
  ASSERT_TRUE(second.Create(false, 80));
  auto raw = TVertexSet::CreateRaw(&first, 0, nullptr, 80, 0xFFFFFFFFu);
  auto raw2 = TVertexSet::CreateRaw(&second, 0, nullptr, 80, 0xFFFFFFFFu);
  TColorTexturedVertex client[3] = {};
  TVertexSet clientSet;
  clientSet.kind = TVertexSet::kSprite;
  clientSet.data = client;
  clientSet.count = 3;
  state.SetBit(TGLState::kVertexArray, true);
  state.SetArrays(clientSet);
  // Leaves a client-memory pointer applied with no buffer bound, so the raw set has to change
  // both.
  state.Apply();

  gl.Clear();
  state.SetArrays(*raw);
  state.Apply();
  // The bind must come first, because glVertexPointer captures the buffer bound at that moment.
  // With a buffer bound, the null pointer means byte offset 0.
  EXPECT_EQ(gl.Calls(),
            (std::vector<std::string>{C::Call("glBindBuffer", GL_ARRAY_BUFFER, first.GetName()),
                                      C::Call("glVertexPointer", 3, GL_FLOAT, 20, nullptr)}));

  // Another buffer with the same offsets still re-points the arrays.
  gl.Clear();
  state.SetArrays(*raw2);
  state.Apply();
  // Pointer and stride equal the previous ones; only the buffer differs. If the record compared
  // just those two, GL would go on reading from the first buffer.
  EXPECT_EQ(gl.Calls(),
            (std::vector<std::string>{C::Call("glBindBuffer", GL_ARRAY_BUFFER, second.GetName()),
                                      C::Call("glVertexPointer", 3, GL_FLOAT, 20, nullptr)}));
}

TEST_F(GLStateTest, MatricesLoadOnlyWhenTheirBytesDiffer) {
  TGLState& state = Settled();
  // Gives scales 2 / 100 = 0.02, 2 / (0 - 50) = -0.04 and -2 / 2 = -1, and translations -1, 1 and
  // 0, the six numbers in the logged load.
  state.PushOrtho(0, 100, 50, 0, -1, 1);
  state.Apply();
  EXPECT_EQ(gl.Calls(), (std::vector<std::string>{
                            C::Call("glMatrixMode", GL_PROJECTION),
                            C::Call("glLoadMatrixf", 0.02f, -0.04f, -1.0f, -1.0f, 1.0f, 0.0f)}));
  gl.Clear();
  state.SetProjection(state.GetProjection());
  // Pushing a matrix equal to the applied one sends nothing: the top's bytes count, not the stack
  // depth.
  state.PushModelView(TMat4::Identity);
  state.Apply();
  EXPECT_TRUE(gl.Calls().empty());

  state.PopProjection();
  state.Apply();
  EXPECT_EQ(gl.CallsTo("glLoadMatrixf").size(), 1u);
}

TEST_F(GLStateTest, PopsKeepTheLastEntryAndTraceIt) {
  TGLState& state = Fresh();
  kxtest::TTraceCatcher trace;
  const TRect viewport = state.GetViewport();
  // Each stack holds one entry at this point. Removing it would leave the getters and Apply
  // calling back() on an empty deque.
  state.PopViewport();
  state.PopProjection();
  state.PopRenderTarget();
  EXPECT_EQ(state.GetViewport(), viewport);
  EXPECT_EQ(state.GetRenderTarget(), nullptr);
  EXPECT_EQ(trace.lines,
            (std::vector<std::string>{"ERROR: Unbalanced pop of the GL viewport stack ignored.",
                                      "ERROR: Unbalanced pop of the GL projection stack ignored.",
                                      "ERROR: Unbalanced pop of the GL render-target stack "
                                      "ignored."}));
}

TEST_F(GLStateTest, ReadPixelsWithALongerRowLeavesTheGapsAlone) {
  Fresh();
  uint8_t destination[2 * 3 * 4];
  // The filler differs from the pixel bytes, so a write into the gap at the end of a row would
  // show.
  std::memset(destination, 0xEE, sizeof destination);
  EXPECT_EQ(GLReadPixels(0, 0, 2, 2, 3, destination), 0);
  // One read fetches the whole 2 x 2 block, so the wider row spacing has to be made on the client
  // side.
  EXPECT_EQ(
      gl.CallsTo("glReadPixels"),
      std::vector<std::string>{C::Call("glReadPixels", 0, 0, 2, 2, GL_BGRA_EXT, GL_UNSIGNED_BYTE)});
  const uint8_t pixel[4] = {1, 2, 3, 4};
  const uint8_t gap[4] = {0xEE, 0xEE, 0xEE, 0xEE};
  for (int row = 0; row < 2; ++row) {
    for (int x = 0; x < 3; ++x) {
      // Rows are 3 pixels apart: the gap of row 1 starts at byte (1 * 3 + 2) * 4 = 20.
      EXPECT_EQ(std::memcmp(destination + (row * 3 + x) * 4, x < 2 ? pixel : gap, 4), 0)
          << row << "," << x;
    }
  }
}

TEST_F(GLStateTest, ForgetTextureDropsEveryReference) {
  TGLState& state = Fresh();
  TFakeGLTexture texture(6, 8, 8);
  state.SetTexture(&texture);
  state.PushRenderTarget(&texture);
  // Makes the texture wanted, applied and attached at once, so one call has every kind of
  // reference to drop.
  state.Apply();
  EXPECT_TRUE(state.GetFrameBuffer().IsAttached());
  state.ForgetTexture(&texture);
  EXPECT_EQ(state.GetTexture(), nullptr);
  EXPECT_EQ(state.GetAppliedTexture(), nullptr);
  EXPECT_EQ(state.GetRenderTarget(), nullptr);
  EXPECT_FALSE(state.GetFrameBuffer().IsAttached());
  // The forgotten entry became the display instead of being removed, so the stack kept its depth
  // and this pop still matches the push.
  state.PopRenderTarget();
}

TEST_F(GLStateTest, EachThreadHasItsOwnRecord) {
  TGLState* mine = &Fresh();
  TGLState* theirs = nullptr;
  // Get, Find and Discard act on the calling thread, so the checks on the second record have to
  // run inside the lambda.
  std::thread([&] {
    theirs = &TGLState::Get();
    EXPECT_EQ(TGLState::Find(), theirs);
    TGLState::Discard();
    EXPECT_EQ(TGLState::Find(), nullptr);
  }).join();
  // The second record is already deleted, so its pointer is only compared, never followed. The
  // first one was alive throughout, so the two addresses cannot coincide.
  EXPECT_NE(mine, theirs);
  EXPECT_EQ(&TGLState::Get(), mine);
}

TEST_F(GLStateTest, UnknownBitsAreIgnored) {
  TGLState& state = Fresh();
  state.SetBit(-1, true);
  // Bit 23 would still fit in the three bytes of storage, so only the range check keeps it out.
  state.SetBit(TGLState::kBitCount, true);
  EXPECT_FALSE(state.GetBit(TGLState::kBitCount));
  EXPECT_EQ(TGLState::GetBitEnum(TGLState::kColorMaterial),
            static_cast<uint32_t>(GL_COLOR_MATERIAL));
  EXPECT_EQ(TGLState::GetBitEnum(23), 0u);
}

// On the driver: colours reach GL in its byte order, and the projection matches glOrthof.
TEST(GLStateDriverTest, ColorArraysAndOrthoMatchTheDriver) {
  kxtest::TScopedGLContext context(16, 16);
  ASSERT_TRUE(context.IsValid());
  // The context above must be current before this Get, which reads GL's state.
  TGLState& state = TGLState::Get();

  const TGLFunctions& gl = GL();
  gl.glMatrixMode(GL_PROJECTION);
  // The driver builds its matrix on a pushed level, so after the pop GL again holds the projection
  // the record read at creation.
  gl.glPushMatrix();
  gl.glLoadIdentity();
  gl.glOrthof(0, 16, 16, 0, -1, 1);
  TMat4 driver;
  gl.glGetFloatv(GL_PROJECTION_MATRIX, &driver.rows[0].x);
  gl.glPopMatrix();
  state.PushOrtho(0, 16, 16, 0, -1, 1);
  EXPECT_EQ(state.GetProjection(), driver);

  // A full-target triangle strip in 0xAARRGGBB green-ish blue.
  const uint32_t color = 0xFF2080C0u;
  // Covers the whole 16 x 16 target under the projection above, so both pixels sampled below lie
  // inside the strip.
  TColorTexturedVertex vertices[4] = {{0, 0, 0, color, 0, 0},
                                      {16, 0, 0, color, 0, 0},
                                      {0, 16, 0, color, 0, 0},
                                      {16, 16, 0, color, 0, 0}};
  TVertexSet set;
  set.kind = TVertexSet::kColorTextured;
  set.data = vertices;
  set.count = 4;
  state.SetBit(TGLState::kVertexArray, true);
  state.SetBit(TGLState::kColorArray, true);
  state.SetArrays(set);
  GLDrawArrays(GL_TRIANGLE_STRIP, 4, nullptr, 0);
  state.SetBit(TGLState::kVertexArray, false);
  state.SetBit(TGLState::kColorArray, false);
  const kxtest::TImage image = kxtest::ReadPixels(0, 0, 16, 16);
  // Red, green, blue, alpha. Passing the packed colour on as a little-endian machine stores it (C0
  // 80 20 FF) would swap red and blue.
  EXPECT_EQ(image.At(8, 8), (std::array<uint8_t, 4>{0x20, 0x80, 0xC0, 0xFF}));

  uint8_t bgra[4] = {};
  GLReadPixels(3, 3, 1, 1, 1, bgra);
  // GLReadPixels delivers BGRA, so blue is byte 0 and red is byte 2.
  EXPECT_EQ(bgra[0], 0xC0);
  EXPECT_EQ(bgra[2], 0x20);
}

}  // namespace
