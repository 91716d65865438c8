/*
 * Checks the GLES device twice over: most cases run it against a recording function table and
 * compare the exact GL calls, and a second group draws on a real context and reads the pixels
 * back. The device hands its wishes to the thread's TGLState, so the recording tests either look
 * at the wanted state directly or call Apply to make it reach GL, and clear the record just before
 * the step under test. Requests that bypass the state are expected in the record without an Apply.
 * Textures are fakes registered with a fake host, which stands for the renderer above the device.
 * Each fixture makes its own device and releases it in TearDown, because the device registers
 * itself as the process's single instance.
 */
#include "render/gles_render_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/platform.h"
#include "render/gl_state.h"
#include "render/gl_test_fakes.h"
#include "render/gl_vertex_buffer.h"
#include "render/vertex_set.h"
#include "testing/gl_context.h"
#include "testing/gl_recorder.h"

using namespace FW51;
using kxtest::TFakeGLTexture;
using C = kxtest::TGLRecorder;

namespace {

using TCalls = std::vector<std::string>;

// The device against the recording table.
class DeviceTest : public ::testing::Test {
 protected:
  // Starts every test from a newly made state. The first Apply sends the initial values, so a
  // later Apply records only what the test itself changed.
  void SetUp() override {
    TGLState::Discard();
    state = &TGLState::Get();
    state->Apply();
  }
  // The device goes first, while the state is still there. Settings are process-wide, so they are
  // cleared to keep one test's "DepthBufferDisable" or "maxtexturesize" out of the next.
  void TearDown() override {
    device.reset();
    TGLState::Discard();
    TPlatform::ClearSettings();
  }
  // Makes the device (after any settings a test wants) and clears the calls so far.
  TGLESRenderDevice& Device() {
    // The constructor reads its setting here, so one set later would not count. Clearing the
    // record afterwards drops whatever construction sent.
    device = std::make_unique<TGLESRenderDevice>(&host);
    gl.Clear();
    return *device;
  }
  // Opens a render target of the size so that the device has a target size.
  std::shared_ptr<TTexture> Target(int width, int height) {
    // Needs Device() to have run. The host gets only a raw pointer, so the fixture keeps the fake
    // alive for the rest of the test.
    target = std::make_unique<TFakeGLTexture>(77, width, height);
    auto texture = host.Add(target.get());
    EXPECT_TRUE(device->BeginRenderTarget(texture));
    return texture;
  }

  // Members are destroyed in reverse order: the recording table is built first and goes last, and
  // the device goes before the target and the host it points to.
  kxtest::TGLRecorder gl;
  kxtest::TFakeHost host;
  TGLState* state = nullptr;
  std::unique_ptr<TFakeGLTexture> target;
  std::unique_ptr<TGLESRenderDevice> device;
};

// The record shows glBlendFunc only when the wanted pair differs from the one last sent, and mode
// 1 keeps the old pair. The rows therefore need neighbours with different factors, so a new row
// has to keep to that too.
TEST_F(DeviceTest, BlendModesSetTheirFactors) {
  TGLESRenderDevice& d = Device();
  struct TCase {
    int mode;
    GLenum source;
    GLenum destination;
  } cases[] = {{0, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
               {2, GL_SRC_ALPHA, GL_ONE},
               {3, GL_ZERO, GL_ONE_MINUS_SRC_COLOR},
               {4, GL_ZERO, GL_SRC_COLOR},
               {5, GL_ONE, GL_ZERO},
               {6, GL_ONE, GL_ONE}};
  for (const TCase& c : cases) {
    // Blending is off in GL before each row, which makes the glEnable of the row a real change;
    // otherwise nothing would be recorded for it.
    d.SetBlendMode(1);
    state->Apply();
    gl.Clear();
    d.SetBlendMode(c.mode);
    state->Apply();
    EXPECT_EQ(d.GetBlendMode(), c.mode);
    EXPECT_EQ(gl.CallsTo("glEnable"), TCalls{C::Call("glEnable", GL_BLEND)}) << c.mode;
    const TCalls factors = gl.CallsTo("glBlendFunc");
    if (c.mode == 0) {
      // The first mode sets the factors; nothing changed them since.
      EXPECT_EQ(factors, TCalls{C::Call("glBlendFunc", c.source, c.destination)});
    } else {
      EXPECT_EQ(factors, TCalls{C::Call("glBlendFunc", c.source, c.destination)}) << c.mode;
    }
  }
}

TEST_F(DeviceTest, BlendModeOneOnlyDisablesBlendingAndLargerModesChangeNothing) {
  TGLESRenderDevice& d = Device();
  d.SetBlendMode(3);
  state->Apply();
  gl.Clear();
  d.SetBlendMode(1);
  state->Apply();
  EXPECT_EQ(gl.Calls(), TCalls{C::Call("glDisable", GL_BLEND)});
  // Mode 1 leaves the factors of mode 3 in place and only drops the switch, which is why the
  // record above holds a single call.
  EXPECT_EQ(state->GetBlendSource(), static_cast<uint32_t>(GL_ZERO));
  EXPECT_EQ(state->GetBlendDestination(), static_cast<uint32_t>(GL_ONE_MINUS_SRC_COLOR));

  // Back to alpha blending after mode 1 sets the factors again.
  gl.Clear();
  // Two things differ from what GL holds, the switch that mode 1 turned off and the factors left
  // by mode 3, so both calls appear.
  d.SetBlendMode(0);
  state->Apply();
  EXPECT_EQ(gl.Calls(), (TCalls{C::Call("glEnable", GL_BLEND),
                                C::Call("glBlendFunc", GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA)}));

  // Mode 7 blends pixels whose colour is already multiplied by their alpha.
  gl.Clear();
  // Blending is already on from mode 0, so only the factors are sent.
  d.SetBlendMode(7);
  state->Apply();
  EXPECT_EQ(gl.Calls(), (TCalls{C::Call("glBlendFunc", GL_ONE, GL_ONE_MINUS_SRC_ALPHA)}));

  gl.Clear();
  // The mode is stored and reported back, but the wanted state stays as it was and Apply finds
  // nothing to send.
  d.SetBlendMode(8);
  state->Apply();
  EXPECT_EQ(d.GetBlendMode(), 8);
  EXPECT_TRUE(gl.Calls().empty());
}

// Separates the two routes to GL: switches and write masks for colour and alpha wait in the state
// until an Apply, while front face, depth mask, shade model and ambient light show up in the
// record at once.
TEST_F(DeviceTest, CachedSwitchesAndImmediateCalls) {
  TGLESRenderDevice& d = Device();
  // No Apply runs here, so glFrontFace is recorded while the glEnable for culling is not; culling
  // shows only as a wanted bit.
  d.SetCullMode(2);
  d.SetCullMode(3);
  EXPECT_EQ(gl.Calls(), (TCalls{C::Call("glFrontFace", GL_CCW), C::Call("glFrontFace", GL_CW)}));
  EXPECT_TRUE(state->GetBit(TGLState::kCullFace));
  d.SetCullMode(1);
  EXPECT_FALSE(state->GetBit(TGLState::kCullFace));

  d.SetDepthTest(true);
  d.SetColorWrite(false);
  d.SetAlphaWrite(false);
  EXPECT_TRUE(state->GetBit(TGLState::kDepthTest));
  EXPECT_FALSE(state->GetColorWrite());
  EXPECT_FALSE(state->GetAlphaWrite());

  gl.Clear();
  d.SetDepthWrite(false);
  d.SetShadeModel(1);
  d.SetShadeModel(2);
  d.SetAmbientLight({0.5f, 0.25f, 0, 1});
  EXPECT_EQ(gl.Calls(),
            (TCalls{C::Call("glDepthMask", GL_FALSE), C::Call("glShadeModel", GL_FLAT),
                    C::Call("glShadeModel", GL_SMOOTH),
                    C::Call("glLightModelfv", GL_LIGHT_MODEL_AMBIENT, 0.5f, 0.25f, 0.0f, 1.0f)}));

  // Both bits are set past the device so that they are known to be on before Disable3dState has to
  // clear them.
  state->SetBit(TGLState::kLighting, true);
  state->SetBit(TGLState::kCullFace, true);
  EXPECT_TRUE(d.Disable3dState());
  EXPECT_FALSE(state->GetBit(TGLState::kLighting));
  EXPECT_FALSE(state->GetBit(TGLState::kCullFace));
}

// The reference is the given value divided by 255 and the comparison is strict, so a fragment
// whose alpha equals the reference fails.
TEST_F(DeviceTest, AlphaTestUsesGreaterWithTheScaledReferenceAndWarnsOnce) {
  TGLESRenderDevice& d = Device();
  kxtest::TTraceCatcher trace;
  d.SetAlphaTest(128);
  // Replaces 128 before any Apply, so GL sees one glAlphaFunc, with 200 / 255, about 0.784.
  d.SetAlphaTest(200);
  state->Apply();
  EXPECT_TRUE(state->GetBit(TGLState::kAlphaTest));
  EXPECT_EQ(gl.CallsTo("glAlphaFunc"), TCalls{C::Call("glAlphaFunc", GL_GREATER, 200.0f / 255.0f)});
  d.SetAlphaTest(128);
  state->Apply();
  EXPECT_EQ(gl.CallsTo("glAlphaFunc").back(), C::Call("glAlphaFunc", GL_GREATER, 128.0f / 255.0f));
  EXPECT_NEAR(128.0f / 255.0f, 0.50196f, 1e-5f);
  // Once per process: at most one line, whichever test asked first.
  EXPECT_LE(trace.lines.size(), 1u);
  d.SetAlphaTest(0);
  EXPECT_FALSE(state->GetBit(TGLState::kAlphaTest));
  // The calls above have already used up the process's one warning, so from here on no line may
  // come, whatever the order of the tests.
  kxtest::TTraceCatcher later;
  d.SetAlphaTest(10);
  EXPECT_TRUE(later.lines.empty());
}

TEST_F(DeviceTest, DepthBufferDisableIgnoresDepthRequests) {
  // Has to come before Device(), since the flag is read in the constructor.
  TPlatform::SetSetting("DepthBufferDisable", "1");
  TGLESRenderDevice& d = Device();
  EXPECT_TRUE(d.IsDepthBufferDisabled());
  d.SetDepthTest(true);
  d.SetDepthWrite(true);
  // The frame start still reports success; it only leaves out the clear and the depth mask calls
  // around it.
  EXPECT_TRUE(d.BeginFrame());
  d.Clear();
  EXPECT_FALSE(state->GetBit(TGLState::kDepthTest));
  EXPECT_TRUE(gl.CallsTo("glDepthMask").empty());
  EXPECT_TRUE(gl.CallsTo("glClear").empty());
}

TEST_F(DeviceTest, FrameStartAndClearTouchOnlyTheDepthBuffer) {
  TGLESRenderDevice& d = Device();
  // Makes the recording table start with depth writes off. glClear obeys the depth mask, so
  // BeginFrame has to open it for the clear and then put back the old value; without the first
  // step the buffer would keep its old depths.
  gl.depthMask = GL_FALSE;
  EXPECT_TRUE(d.BeginFrame());
  EXPECT_EQ(gl.CallsTo("glClear"), TCalls{C::Call("glClear", GL_DEPTH_BUFFER_BIT)});
  EXPECT_EQ(gl.CallsTo("glDepthMask"),
            (TCalls{C::Call("glDepthMask", GL_TRUE), C::Call("glDepthMask", GL_FALSE)}));

  Target(32, 32);
  // A clip smaller than the 32 x 32 target turns the scissor test on, and the Apply below makes it
  // real in GL. glClear obeys the scissor box as well, so Clear must switch it off to reach the
  // whole target.
  d.SetClipRect({4, 4, 8, 8});
  state->Apply();
  gl.Clear();
  d.Clear();
  // The whole target is cleared, then the clip comes back.
  EXPECT_EQ(gl.CallsTo("glClear"), TCalls{C::Call("glClear", GL_DEPTH_BUFFER_BIT)});
  EXPECT_EQ(gl.CallsTo("glDisable"), TCalls{C::Call("glDisable", GL_SCISSOR_TEST)});
  EXPECT_EQ(d.GetClipRect(), TRect(4, 4, 8, 8));
  EXPECT_TRUE(state->GetBit(TGLState::kScissorTest));
}

// Right and bottom are exclusive here. A clip that equals the 64 x 48 target, or hangs over it
// like (-5, -5, 70, 50), cuts nothing off and needs no scissor; one pixel missing on a single side
// is enough to need it. The rectangle is stored unchanged in both cases.
TEST_F(DeviceTest, ClipRectEqualToTheTargetSwitchesScissorOff) {
  TGLESRenderDevice& d = Device();
  Target(64, 48);
  struct TCase {
    TRect clip;
    bool scissor;
  } cases[] = {{{0, 0, 64, 48}, false}, {{-5, -5, 70, 50}, false}, {{1, 0, 64, 48}, true},
               {{0, 1, 64, 48}, true},  {{0, 0, 63, 48}, true},    {{0, 0, 64, 47}, true}};
  for (const TCase& c : cases) {
    d.SetClipRect(c.clip);
    EXPECT_EQ(state->GetBit(TGLState::kScissorTest), c.scissor) << c.clip.left << c.clip.top;
    EXPECT_EQ(state->GetScissor(), c.clip);
  }
}

// The device answers with the rectangle as it was asked for, while the state gets the part inside
// the target: left -10 becomes 0 and right 100 becomes 64, and 5 and 40 already fit a height of
// 48.
TEST_F(DeviceTest, ViewportIsClampedToTheTarget) {
  TGLESRenderDevice& d = Device();
  Target(64, 48);
  d.SetViewport(-10, 5, 100, 40);
  EXPECT_EQ(*d.GetViewport(), TRect(-10, 5, 100, 40));
  EXPECT_EQ(state->GetViewport(), TRect(0, 5, 64, 40));
}

TEST_F(DeviceTest, MatricesAndOrtho) {
  TGLESRenderDevice& d = Device();
  TMat4 world;
  // The pair is chosen so that the order of the product shows. With row vectors, world x view
  // doubles the translation's x from 10 to 20; view x world would leave it at 10.
  world[3] = {10, 20, 0, 1};
  TMat4 view;
  view[0] = {2, 0, 0, 0};
  d.SetWorldMatrix(world);
  d.SetViewMatrix(view);
  EXPECT_EQ(d.GetWorldMatrix(), world);
  EXPECT_EQ(state->GetModelView(), world * view);
  TMat4 projection;
  projection[2] = {0, 0, 3, 0};
  d.SetProjectionMatrix(projection);
  EXPECT_EQ(state->GetProjection(), projection);

  Target(64, 48);
  // The viewport is cut to (0, 0, 64, 40) by the target, but the 2D origin stays at the requested
  // corner (-4, -8). Target column 0 is therefore x = 4 and column 64 is x = 68, while rows 0 and
  // 40 are y = 8 and y = 48. These are the left, right, bottom and top expected below; without the
  // shift, a viewport hanging over the edge would move its picture.
  d.SetViewport(-4, -8, 100, 40);
  d.SetOrtho(0, 1);
  TMat4 expected;
  expected.SetOrtho(4, 64 + 4, 40 + 8, 8, 0, 1);
  EXPECT_EQ(d.GetProjectionMatrix(), expected);
  EXPECT_EQ(state->GetProjection(), expected);
}

// The calls are compared as whole lists, so their order counts, and so does the absence of any
// call for range and spotValues.
TEST_F(DeviceTest, LightsByType) {
  TGLESRenderDevice& d = Device();
  TLight light;
  light.position = {1, 2, 3};
  light.direction = {0, 0, -1};
  light.constantAttenuation = 1;
  const TCalls colours = {C::Call("glLightfv", GL_LIGHT1, GL_AMBIENT, 0.0f, 0.0f, 0.0f, 0.0f),
                          C::Call("glLightfv", GL_LIGHT1, GL_DIFFUSE, 1.0f, 1.0f, 1.0f, 0.0f),
                          C::Call("glLightfv", GL_LIGHT1, GL_SPECULAR, 0.0f, 0.0f, 0.0f, 0.0f)};
  // Used by both point and spot lights. The fourth component 1 makes the position a place in
  // space.
  const TCalls point = {C::Call("glLightfv", GL_LIGHT1, GL_POSITION, 1.0f, 2.0f, 3.0f, 1.0f),
                        C::Call("glLightf", GL_LIGHT1, GL_CONSTANT_ATTENUATION, 1.0f),
                        C::Call("glLightf", GL_LIGHT1, GL_LINEAR_ATTENUATION, 0.0f),
                        C::Call("glLightf", GL_LIGHT1, GL_QUADRATIC_ATTENUATION, 0.0f)};
  auto concat = [](std::initializer_list<TCalls> parts) {
    TCalls all;
    for (const TCalls& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  const TCalls enable = {C::Call("glEnable", GL_LIGHT1)};
  struct TCase {
    int type;
    TCalls expected;
  } cases[] = {
      {TLight::kDirectional,
       concat({enable,
               colours,
               {C::Call("glLightfv", GL_LIGHT1, GL_POSITION, 0.0f, 0.0f, -1.0f, 0.0f)}})},
      {TLight::kPoint, concat({enable, colours, point})},
      {TLight::kSpot,
       concat({enable,
               colours,
               {C::Call("glLightfv", GL_LIGHT1, GL_SPOT_DIRECTION, 0.0f, 0.0f, -1.0f)},
               point})},
  };
  for (const TCase& c : cases) {
    light.type = c.type;
    gl.Clear();
    d.SetLight(1, &light);
    EXPECT_EQ(gl.Calls(), c.expected) << c.type;
  }

  // An unknown type keeps the light on with its colours and no position.
  light.type = 9;
  gl.Clear();
  {
    // The catcher lives in its own block, so it holds only the line of this one call.
    kxtest::TTraceCatcher trace;
    d.SetLight(1, &light);
    EXPECT_EQ(trace.lines, TCalls{"ERROR: Illegal light type (9) given to SetLight."});
  }
  EXPECT_EQ(gl.Calls(), concat({enable, colours}));

  // A disabled record still sets its colours; null only disables; index 4 does nothing.
  light.type = TLight::kDirectional;
  light.enabled = false;
  gl.Clear();
  d.SetLight(1, &light);
  EXPECT_EQ(gl.Calls().front(), C::Call("glDisable", GL_LIGHT1));
  // One glDisable, three colours and one position: the directional path runs in full, only with
  // the switch turned the other way.
  EXPECT_EQ(gl.Calls().size(), 5u);
  gl.Clear();
  d.SetLight(2, nullptr);
  // Valid indices are 0 to 3. The values just outside on both sides must not reach GL, where the
  // index is added to GL_LIGHT0 and would name something else.
  d.SetLight(4, &light);
  d.SetLight(-1, &light);
  EXPECT_EQ(gl.Calls(), TCalls{C::Call("glDisable", GL_LIGHT2)});
}

TEST_F(DeviceTest, LightDefaults) {
  const TLight light;
  EXPECT_EQ(light.type, 0);
  EXPECT_EQ(light.diffuse, TColor(1, 1, 1, 0));
  EXPECT_EQ(light.direction, TVec3(0, 0, 1));
  // The literal is 2^64, and the next float towards zero is the largest one below it.
  EXPECT_EQ(light.range, std::nextafter(18446744073709551616.0f, 0.0f));
  EXPECT_TRUE(light.enabled);
}

// No Apply is needed, since the material goes to GL at once. OpenGL ES 1.1 accepts only
// GL_FRONT_AND_BACK as the face.
TEST_F(DeviceTest, MaterialGoesToBothFacesInOrder) {
  TGLESRenderDevice& d = Device();
  TMaterial m;
  m.diffuse = {1, 0, 0, 1};
  m.ambient = {0, 1, 0, 1};
  m.specular = {0, 0, 1, 1};
  m.emission = {0.5f, 0.5f, 0.5f, 1};
  m.shininess = 8;
  d.SetMaterial(m);
  EXPECT_EQ(gl.Calls(),
            (TCalls{C::Call("glMaterialfv", GL_FRONT_AND_BACK, GL_DIFFUSE, 1.0f, 0.0f, 0.0f, 1.0f),
                    C::Call("glMaterialfv", GL_FRONT_AND_BACK, GL_AMBIENT, 0.0f, 1.0f, 0.0f, 1.0f),
                    C::Call("glMaterialfv", GL_FRONT_AND_BACK, GL_SPECULAR, 0.0f, 0.0f, 1.0f, 1.0f),
                    C::Call("glMaterialfv", GL_FRONT_AND_BACK, GL_EMISSION, 0.5f, 0.5f, 0.5f, 1.0f),
                    C::Call("glMaterialf", GL_FRONT_AND_BACK, GL_SHININESS, 8.0f)}));
}

// Each draw has a single thing wrong with it: a primitive code just below and just above 1 to 6, a
// kind that does not exist, and a raw set that needs a GL buffer but has none. All must be turned
// away before any state is applied or array enabled, which the empty record at the end shows.
TEST_F(DeviceTest, IllegalDrawsTraceAndDrawNothing) {
  TGLESRenderDevice& d = Device();
  TColorTexturedVertex vertices[3] = {};
  TVertexSet set;
  set.data = vertices;
  set.count = 3;
  TVertexSet raw;
  raw.kind = TVertexSet::kRaw;
  raw.count = 4;
  kxtest::TTraceCatcher trace;
  d.DrawVertices(0, set, nullptr, 0);
  d.DrawVertices(7, set, nullptr, 0);
  set.kind = 9;
  d.DrawVertices(4, set, nullptr, 0);
  d.DrawVertices(4, raw, nullptr, 0);
  EXPECT_EQ(trace.lines,
            (TCalls{"Warning: Illegal type(0) provided for DrawType in DrawVertices. Aborting "
                    "DrawVertices.\n",
                    "Warning: Illegal type(7) provided for DrawType in DrawVertices. Aborting "
                    "DrawVertices.\n",
                    "Warning: Illegal vertex set kind (9) in DrawVertices. Aborting DrawVertices.",
                    "Warning: Vertex set without a GL buffer in DrawVertices. Aborting "
                    "DrawVertices."}));
  EXPECT_TRUE(gl.Calls().empty());
}

// Looks for the calls one by one, so their order is left open. The normals begin 12 bytes into a
// vertex of 32 bytes, and the index pointer is handed to GL as it was given.
TEST_F(DeviceTest, DrawVerticesUsesTheKindsArraysAndCleansUp) {
  TGLESRenderDevice& d = Device();
  Target(32, 32);
  TFakeGLTexture sampled(21, 8, 8);
  d.SetTexture(host.Add(&sampled));
  TNormalTexturedVertex lit[3] = {};
  TVertexSet set;
  set.kind = TVertexSet::kNormalTextured;
  set.data = lit;
  set.count = 3;
  const uint16_t indices[3] = {0, 1, 2};
  gl.Clear();
  d.DrawVertices(TGLESRenderDevice::kTriangles, set, indices, 3);
  const TCalls& calls = gl.Calls();
  for (const std::string& call :
       {C::Call("glEnableClientState", GL_VERTEX_ARRAY),
        C::Call("glEnableClientState", GL_TEXTURE_COORD_ARRAY),
        C::Call("glEnableClientState", GL_NORMAL_ARRAY), C::Call("glEnable", GL_LIGHTING),
        C::Call("glBindTexture", GL_TEXTURE_2D, 21),
        C::Call("glNormalPointer", GL_FLOAT, 32, reinterpret_cast<uint8_t*>(lit) + 12),
        C::Call("glDrawElements", GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, indices)}) {
    EXPECT_NE(std::find(calls.begin(), calls.end(), call), calls.end()) << call;
  }
  // This kind carries no vertex colours, so no pointer for them may be set.
  EXPECT_TRUE(gl.CallsTo("glColorPointer").empty());
  EXPECT_EQ(sampled.applyCount, 1);
  // The draw takes back the arrays, the lighting and the texture it asked for, so the next draw
  // starts from nothing and names only what its own kind needs.
  for (int bit : {TGLState::kVertexArray, TGLState::kTexCoordArray, TGLState::kColorArray,
                  TGLState::kNormalArray, TGLState::kLighting}) {
    EXPECT_FALSE(state->GetBit(bit)) << bit;
  }
  EXPECT_EQ(state->GetTexture(), nullptr);
}

// Alpha blending of an opaque texture in opaque vertex colours changes nothing, so such a
// draw goes without it; anything that could let the pixels below show keeps it.
TEST_F(DeviceTest, OpaquePicturesInOpaqueColoursDrawWithoutBlending) {
  TGLESRenderDevice& d = Device();
  Target(32, 32);
  TFakeGLTexture picture(31, 8, 8);
  d.SetTexture(host.Add(&picture));
  struct TCase {
    const char* what;
    bool opaqueTexture;
    uint32_t secondAlpha;
    int blendMode;
    bool unblended;
  } cases[] = {
      {"opaque", true, 0xFF, 0, true},
      {"a translucent vertex", true, 0x80, 0, false},
      {"a texture with alpha", false, 0xFF, 0, false},
      {"adding blend", true, 0xFF, 2, false},
  };
  for (const TCase& c : cases) {
    picture.opaque = c.opaqueTexture;
    d.SetBlendMode(c.blendMode);
    // Brings GL up to date with blending on, so that a glDisable recorded after the clear below
    // can only come from the draw.
    state->Apply();
    TColorTexturedVertex v[6] = {};
    for (TColorTexturedVertex& vertex : v) vertex.color = 0xFFFFFFFFu;
    // Only the second of six vertices gets the case's alpha, for example 0x80FFFFFF. One
    // translucent corner is enough to keep blending, so the draw cannot judge by the first vertex
    // alone.
    v[1].color = (c.secondAlpha << 24) | 0xFFFFFFu;
    v[1].x = 4;
    v[2].y = 4;
    auto set = TVertexSet::CreateSprite(v, 6);
    gl.Clear();
    d.DrawVertices(TGLESRenderDevice::kTriangles, *set, nullptr, 0);
    const TCalls disables = gl.CallsTo("glDisable");
    // The draw switches other things off as well, so the list is searched for GL_BLEND and not
    // compared whole.
    const bool blendOff = std::find(disables.begin(), disables.end(),
                                    C::Call("glDisable", GL_BLEND)) != disables.end();
    EXPECT_EQ(blendOff, c.unblended) << c.what;
    EXPECT_TRUE(state->GetBit(TGLState::kBlend)) << c.what << ": blending is on again after";
  }
}

// Filter and wrap are kept by the texture's GL side and make no GL call when set. Without a
// current texture there is nowhere to keep them, and they are dropped.
TEST_F(DeviceTest, TextureParametersGoToTheCurrentTexture) {
  TGLESRenderDevice& d = Device();
  d.SetTextureFilter(1);
  d.SetTextureWrap(1, 0);  // no current texture: nothing happens
  TFakeGLTexture gl1(5, 8, 8);
  d.SetTexture(host.Add(&gl1));
  d.SetTextureFilter(0);
  d.SetTextureWrap(1, 0);
  EXPECT_EQ(gl1.filter, 0);
  EXPECT_EQ(gl1.wrapS, 1);
  EXPECT_EQ(gl1.wrapT, 0);
  EXPECT_TRUE(gl.Calls().empty());
}

TEST_F(DeviceTest, FillRectIntoATextureGoesToItsPixelsWithBlendingOff) {
  TGLESRenderDevice& d = Device();
  TFakeGLTexture pixels(5, 8, 8);
  auto texture = host.Add(&pixels);
  // Blending starts on so that the check at the end can tell restoring the switch from merely
  // turning it off.
  state->SetBit(TGLState::kBlend, true);
  d.FillRect(1, 2, 3, 4, {1, 0, 0, 1}, texture);
  EXPECT_EQ(pixels.fills, std::vector<TRect>{TRect(1, 2, 3, 4)});
  EXPECT_EQ(pixels.fillColor, TColor(1, 0, 0, 1));
  EXPECT_TRUE(state->GetBit(TGLState::kBlend));
}

TEST_F(DeviceTest, RenderTargetBlocks) {
  TGLESRenderDevice& d = Device();
  EXPECT_FALSE(d.BeginRenderTarget(nullptr));
  EXPECT_FALSE(d.GetRenderTarget());
  // An engine texture without a GL side is refused too.
  TFakeGLTexture unknown(1, 8, 8);
  // A pointer that owns a dummy int but carries the fake's address. It was not registered with the
  // host, so the host finds no GL side for it; the object must not be used as a real TTexture.
  std::shared_ptr<TTexture> stranger(std::make_shared<int>(0),
                                     reinterpret_cast<TTexture*>(&unknown));
  EXPECT_FALSE(d.BeginRenderTarget(stranger));
  // A refused block must leave the renderer's stacks alone, or a later pop would not match.
  EXPECT_TRUE(host.calls.empty());

  auto texture = Target(128, 64);
  EXPECT_EQ(d.GetRenderTarget(), texture);
  EXPECT_EQ(state->GetRenderTarget(), target.get());
  EXPECT_EQ(host.calls, (TCalls{"PushViewport", "PushClipRect"}));
  EXPECT_EQ(host.viewports.back(), TRect(0, 0, 128, 64));
  EXPECT_EQ(host.clips.back(), TRect(0, 0, 128, 64));
  EXPECT_EQ(d.GetTargetSize(), TPoint(128, 64));

  state->SetColorWrite(false);
  // A size no target can have, so the check below also proves that the callback ran.
  TPoint sizeAtPop{-1, -1};
  // The size is taken inside PopViewport. The device must have dropped its render target by then,
  // because the restored viewport is clamped against the current target; (0, 0) is the answer
  // without a display.
  host.onPopViewport = [&] { sizeAtPop = d.GetTargetSize(); };
  d.EndRenderTarget();
  EXPECT_EQ(host.calls, (TCalls{"PushViewport", "PushClipRect", "PopViewport", "PopClipRect"}));
  // The renderer restores its viewport against the display, not the texture.
  EXPECT_EQ(sizeAtPop, TPoint(0, 0));
  // The block ended with colour writes off, and ending it turns them on again for what is drawn
  // next.
  EXPECT_TRUE(state->GetColorWrite());
  EXPECT_EQ(state->GetRenderTarget(), nullptr);
  EXPECT_FALSE(d.GetRenderTarget());

  // Ending again does nothing.
  d.EndRenderTarget();
  EXPECT_EQ(host.calls.size(), 4u);
}

TEST_F(DeviceTest, ScreenQuadIsAUnitSquareInAStaticBuffer) {
  TGLESRenderDevice& d = Device();
  TVertexSet* quad = d.GetScreenQuad();
  ASSERT_NE(quad, nullptr);
  EXPECT_EQ(quad, d.GetScreenQuad());
  EXPECT_EQ(quad->kind, TVertexSet::kRaw);
  EXPECT_EQ(quad->GetCount(), 4);
  EXPECT_EQ(static_cast<uint32_t>(quad->color), 0xFFFFFFFFu);
  ASSERT_NE(quad->GetBuffer(), nullptr);
  // Four vertices of 20 bytes each. The storage is first allocated without data and then filled by
  // one glBufferSubData.
  EXPECT_EQ(quad->GetBuffer()->GetSize(), 80);
  EXPECT_EQ(gl.CallsTo("glBufferData"),
            TCalls{C::Call("glBufferData", GL_ARRAY_BUFFER, 80, nullptr, GL_STATIC_DRAW)});
  EXPECT_EQ(gl.CallsTo("glBufferSubData").size(), 1u);

  // Freed with the device.
  const uint32_t name = quad->GetBuffer()->GetName();
  gl.Clear();
  device.reset();
  EXPECT_EQ(gl.CallsTo("glDeleteBuffers"), TCalls{C::Call("glDeleteBuffers", 1, name)});
}

// The setting and the GL limit are looked up on each call, so a changed setting counts without a
// new device. "0" is not a positive number and falls back to GL's 4096.
TEST_F(DeviceTest, MaxTextureSizeCanBeCappedBySetting) {
  TGLESRenderDevice& d = Device();
  gl.maxTextureSize = 4096;
  EXPECT_EQ(d.GetMaxTextureSize(), 4096);
  TPlatform::SetSetting("maxtexturesize", "256");
  EXPECT_EQ(d.GetMaxTextureSize(), 256);
  TPlatform::SetSetting("maxtexturesize", "0");
  EXPECT_EQ(d.GetMaxTextureSize(), 4096);
}

TEST_F(DeviceTest, InstanceFollowsTheDevice) {
  // Holds only because the tests before it released their devices in TearDown.
  EXPECT_EQ(TGLESRenderDevice::GetInstance(), nullptr);
  TGLESRenderDevice& d = Device();
  EXPECT_EQ(TGLESRenderDevice::GetInstance(), &d);
  device.reset();
  EXPECT_EQ(TGLESRenderDevice::GetInstance(), nullptr);
}

// On the driver, with the display as target.
class DeviceDriverTest : public ::testing::Test {
 protected:
  static constexpr int kSize = 64;
  void SetUp() override {
    // A fatal failure here makes the test framework skip the body, so no test draws without a
    // context.
    ASSERT_TRUE(context.IsValid());
    device = std::make_unique<TGLESRenderDevice>(&host);
    device->SetViewport(0, 0, kSize, kSize);
    device->SetClipRect({0, 0, kSize, kSize});
    // The colour is cleared through GL directly, as the device's own Clear touches only depth.
    // Alpha 1 gives the untouched background the value {0, 0, 0, 255} that the tests compare with.
    GL().glClearColor(0, 0, 0, 1);
    GL().glClear(GL_COLOR_BUFFER_BIT);
  }
  void TearDown() override { device.reset(); }

  // Declared before the device, so it outlives it; freeing the device's GL objects needs the
  // context.
  kxtest::TScopedGLContext context{kSize, kSize};
  kxtest::TFakeHost host;
  std::unique_ptr<TGLESRenderDevice> device;
};

bool IsRed(const std::array<uint8_t, 4>& p) { return p == std::array<uint8_t, 4>{255, 0, 0, 255}; }

TEST_F(DeviceDriverTest, FillRectOnTheDisplayFillsThePinnedRowsAndColumns) {
  EXPECT_EQ(device->GetTargetSize(), TPoint(kSize, kSize));
  device->FillRect(0, 0, 9, 9, {1, 0, 0, 1}, nullptr);
  // GL rows H - 9 up to H + 1 (exclusive, so to the top of the target), columns 0 to 10.
  const kxtest::TImage image = kxtest::ReadPixels(0, 0, kSize, kSize);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      // The image is read bottom up here, so the top of the display is at the high rows: 64 - 9 =
      // 55 and above are filled.
      const bool inside = x < 10 && y >= kSize - 9;
      EXPECT_EQ(IsRed(image.At(x, y)), inside) << x << "," << y;
    }
  }
  // Viewport, clip and blending are as they were.
  EXPECT_EQ(*device->GetViewport(), TRect(0, 0, kSize, kSize));
  EXPECT_EQ(device->GetClipRect(), TRect(0, 0, kSize, kSize));
}

// A 3D pass left a depth buffer nearer than anything with the depth test on, culling of both
// faces, lighting and an alpha test nothing passes: the fill covers its rectangle all the
// same, and that state is as it was afterwards.
TEST_F(DeviceDriverTest, FillRectOnTheDisplayIgnoresTheStateA3dPassLeft) {
  // 0 is the nearest depth, so with the depth test on the fill would lose everywhere. The clear
  // value goes back to 1 at once, so that later clears are not affected.
  GL().glClearDepthf(0.0f);
  GL().glClear(GL_DEPTH_BUFFER_BIT);
  GL().glClearDepthf(1.0f);
  device->SetDepthTest(true);
  device->SetCullMode(2);
  GL().glCullFace(GL_FRONT_AND_BACK);
  // The reference becomes 1.0 and the test asks for greater, which no alpha can meet.
  device->SetAlphaTest(255);
  TGLState& state = TGLState::Get();
  state.SetBit(TGLState::kLighting, true);
  device->FillRect(0, 0, 9, 9, {1, 0, 0, 1}, nullptr);
  // The culled face was set past the device, so the test puts it back itself.
  GL().glCullFace(GL_BACK);
  const kxtest::TImage image = kxtest::ReadPixels(0, 0, kSize, kSize);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const bool inside = x < 10 && y >= kSize - 9;
      EXPECT_EQ(IsRed(image.At(x, y)), inside) << x << "," << y;
    }
  }
  // The fill may suspend these switches but has to hand them back as wanted, or the rest of the 3D
  // pass would draw without them.
  for (const int bit : {TGLState::kDepthTest, TGLState::kAlphaTest, TGLState::kLighting,
                        TGLState::kCullFace}) {
    EXPECT_TRUE(state.GetBit(bit)) << bit;
  }
}

TEST_F(DeviceDriverTest, FillRectIntoARenderTargetIsNotFlipped) {
  auto pixels = TFakeGLTexture::Allocate(16, 16);
  ASSERT_TRUE(device->BeginRenderTarget(host.Add(pixels.get())));
  // Replaces the 64 x 64 rectangles from SetUp with ones of the texture's size.
  device->SetViewport(0, 0, 16, 16);
  device->SetClipRect({0, 0, 16, 16});
  device->FillRect(2, 3, 5, 7, {0, 0, 1, 1}, nullptr);
  const kxtest::TImage image = kxtest::ReadPixels(0, 0, 16, 16);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      // Right and bottom are inclusive, so this is four columns by five rows. Rows 3 to 7 are the
      // same numbers in the unflipped read, which is what tells a texture target from the display.
      const bool inside = x >= 2 && x <= 5 && y >= 3 && y <= 7;
      EXPECT_EQ(image.At(x, y)[2], inside ? 255 : 0) << x << "," << y;
    }
  }
  device->EndRenderTarget();
  // Leaving the block only changes the wanted target; the framebuffer is unbound by this Apply,
  // before GL is asked.
  TGLState::Get().Apply();
  GLint bound = -1;
  GL().glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &bound);
  EXPECT_EQ(bound, 0);
}

TEST_F(DeviceDriverTest, SpritesDrawWithTheirVertexColoursTopDown) {
  // Uses the viewport from SetUp, so one engine unit is one pixel and y grows downward.
  device->SetOrtho(0, 1);
  device->SetBlendMode(1);
  const uint32_t green = 0xFF00FF00u;
  // Two triangles covering x 8..24, y 4..12 in engine coordinates (y downward).
  TColorTexturedVertex v[6] = {{8, 4, 0, green, 0, 0},   {24, 4, 0, green, 0, 0},
                               {24, 12, 0, green, 0, 0}, {8, 4, 0, green, 0, 0},
                               {24, 12, 0, green, 0, 0}, {8, 12, 0, green, 0, 0}};
  auto set = TVertexSet::CreateSprite(v, 6);
  device->DrawVertices(TGLESRenderDevice::kTriangles, *set, nullptr, 0);
  // The last argument gives the image top down, so the coordinates below match the vertices: (10,
  // 6) lies inside, (10, 14) below the lower edge at 12, and (30, 6) right of the edge at 24.
  const kxtest::TImage image = kxtest::ReadPixels(0, 0, kSize, kSize, true);
  EXPECT_EQ(image.At(10, 6), (std::array<uint8_t, 4>{0, 255, 0, 255}));
  EXPECT_EQ(image.At(10, 14), (std::array<uint8_t, 4>{0, 0, 0, 255}));
  EXPECT_EQ(image.At(30, 6), (std::array<uint8_t, 4>{0, 0, 0, 255}));
  EXPECT_EQ(*device->GetViewport(), TRect(0, 0, kSize, kSize));
  EXPECT_EQ(device->GetClipRect(), TRect(0, 0, kSize, kSize));
}

TEST_F(DeviceDriverTest, ScreenSetsDrawInTargetPixelsWhateverTheViewport) {
  // Neither this viewport nor the world matrix below may influence a screen set. The viewport
  // would move the square away from (2, 2), and the scale of 3 would stretch its 8 pixels to 24
  // and cover (9, 9).
  device->SetViewport(32, 32, 48, 48);
  TMat4 odd;
  odd[0] = {3, 0, 0, 0};
  device->SetWorldMatrix(odd);
  const TMat4 projectionBefore = TGLState::Get().GetProjection();
  // Vertex colours hold alpha, red, green and blue from the top byte down, so this reads back as
  // {0, 0, 255, 255}.
  const uint32_t blue = 0xFF0000FFu;
  TScreenVertex v[4] = {{0, 0, 0, 1, blue, 0, 0},
                        {8, 0, 0, 1, blue, 0, 0},
                        {0, 8, 0, 1, blue, 0, 0},
                        {8, 8, 0, 1, blue, 0, 0}};
  auto set = TVertexSet::CreateScreen(v, 4);
  device->DrawVertices(TGLESRenderDevice::kTriangleStrip, *set, nullptr, 0);
  const kxtest::TImage image = kxtest::ReadPixels(0, 0, kSize, kSize, true);
  EXPECT_EQ(image.At(2, 2), (std::array<uint8_t, 4>{0, 0, 255, 255}));
  EXPECT_EQ(image.At(9, 9), (std::array<uint8_t, 4>{0, 0, 0, 255}));
  // The draw swaps in its own viewport and matrices and must restore all three, as the sprites of
  // the next draw rely on them.
  EXPECT_EQ(*device->GetViewport(), TRect(32, 32, 48, 48));
  EXPECT_EQ(TGLState::Get().GetProjection(), projectionBefore);
  EXPECT_EQ(TGLState::Get().GetModelView(), odd);
}

TEST_F(DeviceDriverTest, ScreenQuadDrawsWithItsColour) {
  TGLState& state = TGLState::Get();
  state.PushOrtho(0, 2, 0, 2, -1, 1);  // the unit square covers the lower-left quarter
  state.PushModelView(TMat4::Identity);
  device->SetBlendMode(1);
  TVertexSet* quad = device->GetScreenQuad();
  ASSERT_NE(quad, nullptr);
  // Gives the device the pushed projection as its own, so its stored matrix and the state agree
  // when the quad is drawn.
  device->SetProjectionMatrix(state.GetProjection());
  device->DrawVertices(TGLESRenderDevice::kTriangleFan, *quad, nullptr, 0);
  const kxtest::TImage image = kxtest::ReadPixels(0, 0, kSize, kSize);
  // The unit square spans half of the 0 to 2 range, so it covers pixels 0 to 31 each way: (8, 8)
  // is inside and (40, 40) is not.
  EXPECT_EQ(image.At(8, 8), (std::array<uint8_t, 4>{255, 255, 255, 255}));
  EXPECT_EQ(image.At(40, 40), (std::array<uint8_t, 4>{0, 0, 0, 255}));
  state.PopProjection();
  state.PopModelView();
}

// A picture drawn at scale 1 on whole pixels is sampled nearest for the draw (linear sampling
// there gives each texel unmixed); any other placing keeps linear sampling. The texels land
// unmixed on the pixels.
TEST_F(DeviceDriverTest, PicturesOnWholePixelsAtScaleOneAreSampledNearest) {
  constexpr int kW = 16;
  constexpr int kH = 8;
  std::unique_ptr<TFakeGLTexture> picture = TFakeGLTexture::Allocate(kW, kH);
  std::vector<uint32_t> texels(kW * kH);
  // A chequerboard, in which any mixing of neighbours shows. The bytes are uploaded as GL_RGBA, so
  // in little-endian memory 0xFF0000FF is red here, unlike in a vertex colour, and odd cells are
  // red.
  for (int i = 0; i < kW * kH; ++i) texels[i] = (i % kW + i / kW) % 2 ? 0xFF0000FFu : 0xFFFF0000u;
  GL().glBindTexture(GL_TEXTURE_2D, picture->GetGLName());
  GL().glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  GL().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  GL().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // The raw calls went past TGLState, so the binding is put back to none to match what the state
  // believes.
  GL().glBindTexture(GL_TEXTURE_2D, 0);
  device->SetOrtho(0, 1);
  device->SetBlendMode(1);
  device->SetTexture(host.Add(picture.get()));
  const uint32_t white = 0xFFFFFFFFu;
  struct TCase {
    const char* what;
    float x, y, scale;
    bool mirrored;
    bool nearest;
  } cases[] = {
      {"whole pixels", 8, 4, 1, false, true},
      {"mirrored", 30, 20, 1, true, true},
      {"half a pixel over", 8.5f, 4, 1, false, false},
      {"twice the size", 8, 4, 2, false, false},
  };
  for (const TCase& c : cases) {
    // Starts every case with linear sampling and an empty list, so that filters holds only the
    // changes the draw makes.
    picture->SetFilter(1);
    picture->filters.clear();
    const float right = c.x + kW * c.scale;
    const float bottom = c.y + kH * c.scale;
    // Mirroring swaps the u of the left and right edges and keeps the size, so the scale is still
    // 1 and nearest sampling still fits.
    const float u0 = c.mirrored ? 1.0f : 0.0f;
    const float u1 = 1.0f - u0;
    TColorTexturedVertex v[6] = {{c.x, c.y, 0, white, u0, 0},      {right, c.y, 0, white, u1, 0},
                                 {right, bottom, 0, white, u1, 1}, {c.x, c.y, 0, white, u0, 0},
                                 {right, bottom, 0, white, u1, 1}, {c.x, bottom, 0, white, u0, 1}};
    auto set = TVertexSet::CreateSprite(v, 6);
    device->DrawVertices(TGLESRenderDevice::kTriangles, *set, nullptr, 0);
    // The draw switches to nearest and back to linear, or does not touch the filter at all; in
    // both cases the texture ends up linear.
    const std::vector<int> wanted = c.nearest ? std::vector<int>{0, 1} : std::vector<int>{};
    EXPECT_EQ(picture->filters, wanted) << c.what;
    EXPECT_EQ(picture->filter, 1) << c.what;
    // Off the pixel grid or enlarged, linear sampling blends texels, so there are no exact colours
    // to compare.
    if (!c.nearest) continue;
    const kxtest::TImage image = kxtest::ReadPixels(0, 0, kSize, kSize, true);
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        // When mirrored, column 0 of the picture shows texel 15 and column 15 shows texel 0.
        const int texel = c.mirrored ? kW - 1 - x : x;
        const bool odd = (texel + y) % 2 != 0;
        const std::array<uint8_t, 4> want =
            odd ? std::array<uint8_t, 4>{255, 0, 0, 255} : std::array<uint8_t, 4>{0, 0, 255, 255};
        ASSERT_EQ(image.At(static_cast<int>(c.x) + x, static_cast<int>(c.y) + y), want)
            << c.what << " " << x << "," << y;
      }
    }
  }
  // More than two triangles are not examined.
  picture->filters.clear();
  // Nine vertices are three triangles, one more than the draw looks at, so the filter must stay
  // untouched.
  TColorTexturedVertex many[9] = {};
  auto set = TVertexSet::CreateSprite(many, 9);
  device->DrawVertices(TGLESRenderDevice::kTriangles, *set, nullptr, 0);
  EXPECT_TRUE(picture->filters.empty());
}

}  // namespace
