/*
 * Turns the renderer's drawing calls into OpenGL ES 1 calls. Most state goes to the state cache as
 * a wish that reaches GL with Apply or the next draw; the depth mask, lights, materials and front
 * face go to GL directly. The device keeps its own clip, viewport and matrices, because draws to
 * the display replace clip and viewport with flipped ones and then restore them. Callers count
 * rows from the top, GL from the bottom, so rectangles are flipped for the display but used as
 * given in a render target. The current target therefore has to be set before anything is measured
 * against it.
 */
#include "render/gles_render_device.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "core/color32.h"
#include "core/platform.h"
#include "core/system.h"
#include "render/display.h"
#include "render/gl_functions.h"
#include "render/gl_state.h"
#include "render/gl_texture.h"
#include "render/gl_vertex_buffer.h"
#include "render/texture.h"
#include "render/vertex_set.h"

namespace FW51 {
namespace {

constexpr const char* kDepthBufferDisable = "DepthBufferDisable";
constexpr const char* kMaxTextureSizeSetting = "maxtexturesize";
constexpr const char* kAlphaTestWarning =
    "WARNING: Alpha testing requested.  Alpha testing is slow on older iPhone hardware.";
constexpr const char* kIllegalLightType = "ERROR: Illegal light type (%d) given to SetLight.";
constexpr const char* kIllegalPrimitive =
    "Warning: Illegal type(%d) provided for DrawType in DrawVertices. Aborting DrawVertices.\n";
constexpr const char* kIllegalKind =
    "Warning: Illegal vertex set kind (%d) in DrawVertices. Aborting DrawVertices.";
constexpr const char* kNoQuadBuffer =
    "Warning: Vertex set without a GL buffer in DrawVertices. Aborting DrawVertices.";

std::atomic<TGLESRenderDevice*> gDevice{nullptr};
// Shared by all devices, so the alpha test warning appears once per process.
std::atomic<bool> gAlphaTestWarned{false};

struct TBlendMode {
  bool on;
  GLenum source;
  GLenum destination;
};
// Mode 1 only switches blending off and keeps the factors.
constexpr TBlendMode kBlendModes[] = {
    {true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},  // 0
    {false, 0, 0},                                 // 1
    {true, GL_SRC_ALPHA, GL_ONE},                  // 2
    {true, GL_ZERO, GL_ONE_MINUS_SRC_COLOR},       // 3
    {true, GL_ZERO, GL_SRC_COLOR},                 // 4
    {true, GL_ONE, GL_ZERO},                       // 5
    {true, GL_ONE, GL_ONE},                        // 6
    {true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA},        // 7, premultiplied alpha
};

// Indexed by the primitive number less one, as the numbers start at 1: primitive 4 is
// GL_TRIANGLES.
constexpr GLenum kPrimitives[] = {GL_POINTS,    GL_LINES,          GL_LINE_STRIP,
                                  GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN};

TMat4 WorldView(const TMat4& world, const TMat4& view) { return world * view; }

bool NearWhole(float v, float tolerance) { return std::abs(v - std::round(v)) <= tolerance; }

// Whether the one or two triangles of a textured set put every pixel centre on a texel centre:
// the texture shifted by whole pixels, at scale 1 (mirrored or not). Linear filtering there
// gives each texel unmixed, as nearest sampling does; the software rasteriser samples nearest
// far faster, which counts for full-screen pictures. Larger sets are not examined.
bool HitsTexelCentres(const TVertexSet& set, const uint16_t* indices, int indexCount,
                      const TMat4& transform, const TRect& viewport, float texWidth,
                      float texHeight) {
  constexpr int kMostVertices = 6;
  constexpr float kScaleTolerance = 1e-4f;
  constexpr float kShiftTolerance = 1e-3f;
  const int count = indices ? indexCount : set.count;
  // Only whole triangles count, so the function is meant for GL_TRIANGLES; strips and fans share
  // vertices and would be read wrongly here.
  if (count < 3 || count > kMostVertices || count % 3 != 0) return false;
  const auto* vertices = static_cast<const TColorTexturedVertex*>(set.data);
  const float halfWidth = static_cast<float>(viewport.right - viewport.left) / 2.0f;
  const float halfHeight = static_cast<float>(viewport.bottom - viewport.top) / 2.0f;
  for (int first = 0; first < count; first += 3) {
    float x[3], y[3], s[3], t[3];
    for (int k = 0; k < 3; ++k) {
      const int at = indices ? indices[first + k] : first + k;
      // An index past the end of the set would read foreign memory, so the answer is simply no.
      if (at >= set.count) return false;
      const TColorTexturedVertex& v = vertices[at];
      const TVec4 clip = TransformVec4(TVec4(v.x, v.y, v.z, 1.0f), transform);
      // With w at 1 there is no perspective divide, so texture coordinates change linearly across
      // the window and one gradient per triangle describes them fully.
      if (std::abs(clip.w - 1.0f) > kScaleTolerance) return false;
      x[k] = static_cast<float>(viewport.left) + (clip.x + 1.0f) * halfWidth;
      y[k] = static_cast<float>(viewport.top) + (clip.y + 1.0f) * halfHeight;
      s[k] = v.u * texWidth;
      t[k] = v.v * texHeight;
    }
    // The two edges from the first corner give a 2 by 2 system, solved for the texel steps per
    // pixel in x and y. Its determinant is twice the triangle's area in pixels; below 0.5 the
    // triangle is too thin to divide by.
    const float ax = x[1] - x[0], ay = y[1] - y[0], bx = x[2] - x[0], by = y[2] - y[0];
    const float det = ax * by - bx * ay;
    if (std::abs(det) < 0.5f) return false;
    const float dsdx = ((s[1] - s[0]) * by - (s[2] - s[0]) * ay) / det;
    const float dsdy = ((s[2] - s[0]) * ax - (s[1] - s[0]) * bx) / det;
    const float dtdx = ((t[1] - t[0]) * by - (t[2] - t[0]) * ay) / det;
    const float dtdy = ((t[2] - t[0]) * ax - (t[1] - t[0]) * bx) / det;
    // One pixel to the right must move one texel along s and none along t, and one pixel down or
    // up the same with the axes swapped. Either sign passes, which admits mirrored pictures; a
    // quarter turn does not.
    if (std::abs(std::abs(dsdx) - 1.0f) > kScaleTolerance || std::abs(dsdy) > kScaleTolerance ||
        std::abs(dtdx) > kScaleTolerance || std::abs(std::abs(dtdy) - 1.0f) > kScaleTolerance) {
      return false;
    }
    // The texel coordinate at window position 0 must be whole. A 64-texel picture drawn from x 10
    // to 74 gives 0 - 1 * 10 = -10 and passes; drawn from 10.5 it gives -10.5, so linear filtering
    // would mix neighbours and the answer is no.
    if (!NearWhole(s[0] - dsdx * x[0], kShiftTolerance) ||
        !NearWhole(t[0] - dtdy * y[0], kShiftTolerance)) {
      return false;
    }
  }
  return true;
}

// Whether every vertex of a small set (at most six) is fully opaque; the alpha is the top byte
// in both colour orders.
bool AllVerticesOpaque(const TVertexSet& set) {
  constexpr int kMostVertices = 6;
  // The whole set is examined, even when indices use only part of it; an unused translucent vertex
  // merely keeps blending on.
  if (set.count > kMostVertices) return false;
  const auto* vertices = static_cast<const TColorTexturedVertex*>(set.data);
  return std::all_of(vertices, vertices + set.count,
                     [](const TColorTexturedVertex& v) { return (v.color >> 24) == 0xFFu; });
}

void SetColor4(GLenum light, GLenum name, const TColor& c) {
  const GLfloat v[4] = {c.r, c.g, c.b, c.a};
  GL().glLightfv(light, name, v);
}

// OpenGL ES 1 accepts material values only for both faces together.
void SetMaterialColor(GLenum name, const TColor& c) {
  const GLfloat v[4] = {c.r, c.g, c.b, c.a};
  GL().glMaterialfv(GL_FRONT_AND_BACK, name, v);
}

}  // namespace

// The newest device becomes the instance. The depth buffer setting is read once, here, so a later
// change of the setting does not reach this device.
TGLESRenderDevice::TGLESRenderDevice(TRenderDeviceHost* host)
    : mHost(host), mDepthBufferDisabled(TPlatform::GetSettingBool(kDepthBufferDisable)) {
  gDevice.store(this);
  TTexture::ForgetMaxTextureSize();
}

TGLESRenderDevice::~TGLESRenderDevice() {
  TGLESRenderDevice* self = this;
  // Clears the instance only if it is still this device; a newer one created before this one is
  // destroyed stays registered.
  gDevice.compare_exchange_strong(self, nullptr);
  TTexture::ForgetMaxTextureSize();
}

TGLESRenderDevice* TGLESRenderDevice::GetInstance() { return gDevice.load(); }

bool TGLESRenderDevice::InstallGLFunctions(TGLProcLookup lookup) {
  // Installed for good: the table must outlive every GL call through it.
  static TGLFunctions table;
  // A second call refills the same table in place, so the pointer given to SetGLFunctions stays
  // valid.
  table = LoadGLFunctions(lookup);
  SetGLFunctions(&table);
  return table.hasFramebufferObjects;
}

// The size that clip, viewport and projection are measured against: the render target's while one
// is set, else the screen's. Without a display it is 0 by 0, and SetViewport then clamps
// everything to an empty rectangle.
TPoint TGLESRenderDevice::GetTargetSize() const {
  if (mRenderTarget) {
    if (!mRenderTargetGL) return {0, 0};
    return {mRenderTargetGL->GetWidth(), mRenderTargetGL->GetHeight()};
  }
  const TDisplay* display = TDisplay::GetInstance();
  if (!display) return {0, 0};
  const auto [w, h] = display->GetScreenSize();
  return {w, h};
}

// Null when there is no texture, no host, or the host knows no GL side for it; callers have to
// check.
TGLTexture* TGLESRenderDevice::GetGLTexture(const std::shared_ptr<TTexture>& texture) const {
  return texture && mHost ? mHost->GetGLTexture(*texture) : nullptr;
}

// Top and bottom change places as well as being mirrored, so top stays the smaller value: at
// height 480, rows 10 to 110 become 370 to 470. Flipping twice gives the first rectangle back.
TRect TGLESRenderDevice::Flip(const TRect& r, int height) {
  return {r.left, height - r.bottom, r.right, height - r.top};
}

bool TGLESRenderDevice::BeginFrame() {
  TGLState& state = TGLState::Get();
  if (mDepthBufferDisabled) {
    state.Apply();
    return true;
  }
  GLboolean depthWrite = GL_TRUE;
  GL().glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
  // glClear obeys the depth mask, so with writing off it would leave the old depths in place. The
  // mask is put back after the clear.
  GL().glDepthMask(GL_TRUE);
  state.Apply();
  GL().glClear(GL_DEPTH_BUFFER_BIT);
  GL().glDepthMask(depthWrite);
  // Whatever changed the mask outside the device since the last frame is known again.
  mDepthWrite = depthWrite != GL_FALSE;
  return true;
}

void TGLESRenderDevice::Clear() {
  if (mDepthBufferDisabled) return;
  GLboolean depthWrite = GL_TRUE;
  GL().glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
  GL().glDepthMask(GL_TRUE);
  // SetClipRect overwrites mClipRect, so the caller's clip is copied first. Widening the clip to
  // the whole target switches the scissor test off, which would otherwise confine the clear to the
  // clip rectangle.
  const TRect clip = mClipRect;
  const TPoint size = GetTargetSize();
  SetClipRect({0, 0, size.x, size.y});
  TGLState::Get().Apply();
  GL().glClear(GL_DEPTH_BUFFER_BIT);
  SetClipRect(clip);
  GL().glDepthMask(depthWrite);
}

void TGLESRenderDevice::SetClipRect(const TRect& r) {
  mClipRect = r;
  const TPoint size = GetTargetSize();
  TGLState& state = TGLState::Get();
  // The scissor test is on only when the rectangle cuts something off. On a 320 by 480 target, {0,
  // 0, 320, 480} turns it off and {0, 0, 320, 479} turns it on.
  state.SetBit(TGLState::kScissorTest,
               r.left > 0 || r.top > 0 || r.right < size.x || r.bottom < size.y);
  state.SetScissor(r);
}

void TGLESRenderDevice::SetViewport(int left, int top, int right, int bottom) {
  // The rectangle is remembered unclamped, because SetOrtho needs to know how far it reaches
  // outside the target; only the cache gets the clamped one.
  mViewport = {left, top, right, bottom};
  const TPoint size = GetTargetSize();
  // std::clamp needs its upper bound to be no less than the lower one, hence the max with 0.
  auto clamp = [](int v, int limit) { return std::clamp(v, 0, std::max(limit, 0)); };
  TGLState::Get().SetViewport(
      {clamp(left, size.x), clamp(top, size.y), clamp(right, size.x), clamp(bottom, size.y)});
}

void TGLESRenderDevice::ApplyWorldView() { TGLState::Get().SetModelView(WorldView(mWorld, mView)); }

void TGLESRenderDevice::SetWorldMatrix(const TMat4& m) {
  mWorld = m;
  ApplyWorldView();
}

void TGLESRenderDevice::SetViewMatrix(const TMat4& m) {
  mView = m;
  ApplyWorldView();
}

void TGLESRenderDevice::SetProjectionMatrix(const TMat4& m) {
  mProjection = m;
  TGLState::Get().SetProjection(m);
}

// Builds a projection of one unit per pixel whose origin stays at the viewport's own corner, even
// when that lies outside the target. On a 320-wide target, a viewport from -20 to 300 gives left
// 20 and right 320: 300 units over the 300 pixels that remain after clamping.
void TGLESRenderDevice::SetOrtho(float near, float far) {
  const TPoint size = GetTargetSize();
  const TRect& v = mViewport;
  const float left = v.left < 0 ? static_cast<float>(-v.left) : 0.0f;
  const float right = static_cast<float>(std::min(v.right, size.x) - v.left);
  const float bottom = static_cast<float>(std::min(v.bottom, size.y) - v.top);
  const float top = v.top < 0 ? static_cast<float>(-v.top) : 0.0f;
  TMat4 m;
  m.SetOrtho(left, right, bottom, top, near, far);
  mProjection = m;
  TGLState::Get().SetProjection(m);
}

// The filter belongs to the texture set at the moment of the call. Without one the call has no
// effect, and the next texture does not inherit it; SetTextureWrap works the same way.
void TGLESRenderDevice::SetTextureFilter(int mode) {
  if (TGLTexture* gl = GetGLTexture(mTexture)) gl->SetFilter(mode);
}

void TGLESRenderDevice::SetTextureWrap(int s, int t) {
  if (TGLTexture* gl = GetGLTexture(mTexture)) gl->SetWrap(s, t);
}

void TGLESRenderDevice::SetBlendMode(int mode) {
  mBlendMode = mode;
  // An unknown mode is remembered in mBlendMode but leaves the blend state as it was.
  if (mode < 0 || mode >= static_cast<int>(std::size(kBlendModes))) return;
  const TBlendMode& m = kBlendModes[mode];
  TGLState& state = TGLState::Get();
  state.SetBit(TGLState::kBlend, m.on);
  if (m.on) state.SetBlendFunc(m.source, m.destination);
}

void TGLESRenderDevice::SetCullMode(int mode) {
  TGLState& state = TGLState::Get();
  if (mode == 1) {
    state.SetBit(TGLState::kCullFace, false);
    return;
  }
  // Mode 2 makes counter-clockwise triangles the front faces, every other value except 1 clockwise
  // ones. The winding goes straight to GL, while the enable bit waits in the cache.
  state.SetBit(TGLState::kCullFace, true);
  GL().glFrontFace(mode == 2 ? GL_CCW : GL_CW);
}

void TGLESRenderDevice::SetDepthTest(bool on) {
  if (!mDepthBufferDisabled) TGLState::Get().SetBit(TGLState::kDepthTest, on);
}

void TGLESRenderDevice::SetDepthWrite(bool on) {
  // Skips the GL call when the mask is already known to have this value. Code that changes the
  // mask elsewhere makes that knowledge stale until BeginFrame reads the mask again.
  if (mDepthBufferDisabled || mDepthWrite == static_cast<int>(on)) return;
  GL().glDepthMask(on ? GL_TRUE : GL_FALSE);
  mDepthWrite = on;
}

void TGLESRenderDevice::SetColorWrite(bool on) { TGLState::Get().SetColorWrite(on); }

void TGLESRenderDevice::SetAlphaWrite(bool on) { TGLState::Get().SetAlphaWrite(on); }

void TGLESRenderDevice::SetAlphaTest(unsigned value) {
  TGLState& state = TGLState::Get();
  if (value == 0) {
    state.SetBit(TGLState::kAlphaTest, false);
    return;
  }
  state.SetBit(TGLState::kAlphaTest, true);
  // The comparison is strict: with value 128, a fragment of alpha 128 is dropped and one of 129 is
  // kept. Value 0 turns the test off instead of dropping fully transparent fragments.
  state.SetAlphaFunc(GL_GREATER, static_cast<float>(value) / 255.0f);
  if (!gAlphaTestWarned.exchange(true)) TSystem::DebugOut(kAlphaTestWarning);
}

void TGLESRenderDevice::SetLight(int index, const TLight* light) {
  if (index < 0 || index > 3) return;
  const GLenum id = GL_LIGHT0 + static_cast<GLenum>(index);
  // A null light is only switched off. A disabled one is switched off too, but its values are
  // still passed to GL.
  if (!light || !light->enabled) {
    GL().glDisable(id);
    if (!light) return;
  } else {
    GL().glEnable(id);
  }
  SetColor4(id, GL_AMBIENT, light->ambient);
  SetColor4(id, GL_DIFFUSE, light->diffuse);
  SetColor4(id, GL_SPECULAR, light->specular);
  // Shared by point and spot lights. The fourth coordinate 1 makes this a place that attenuation
  // is measured from; the 0 used for directional lights makes it a direction, infinitely far away.
  auto setPoint = [&] {
    const GLfloat position[4] = {light->position.x, light->position.y, light->position.z, 1};
    GL().glLightfv(id, GL_POSITION, position);
    GL().glLightf(id, GL_CONSTANT_ATTENUATION, light->constantAttenuation);
    GL().glLightf(id, GL_LINEAR_ATTENUATION, light->linearAttenuation);
    GL().glLightf(id, GL_QUADRATIC_ATTENUATION, light->quadraticAttenuation);
  };
  switch (light->type) {
    case TLight::kDirectional: {
      const GLfloat direction[4] = {light->direction.x, light->direction.y, light->direction.z, 0};
      GL().glLightfv(id, GL_POSITION, direction);
      break;
    }
    case TLight::kPoint:
      setPoint();
      break;
    case TLight::kSpot: {
      const GLfloat direction[3] = {light->direction.x, light->direction.y, light->direction.z};
      GL().glLightfv(id, GL_SPOT_DIRECTION, direction);
      setPoint();
      break;
    }
    default:
      TSystem::DebugOut(str::Format(kIllegalLightType, light->type));
      break;
  }
}

void TGLESRenderDevice::SetMaterial(const TMaterial& material) {
  SetMaterialColor(GL_DIFFUSE, material.diffuse);
  SetMaterialColor(GL_AMBIENT, material.ambient);
  SetMaterialColor(GL_SPECULAR, material.specular);
  SetMaterialColor(GL_EMISSION, material.emission);
  GL().glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, material.shininess);
}

void TGLESRenderDevice::SetAmbientLight(const TColor& color) {
  const GLfloat v[4] = {color.r, color.g, color.b, color.a};
  GL().glLightModelfv(GL_LIGHT_MODEL_AMBIENT, v);
}

void TGLESRenderDevice::SetShadeModel(int mode) {
  GL().glShadeModel(mode == 1 ? GL_FLAT : GL_SMOOTH);
}

bool TGLESRenderDevice::Disable3dState() {
  TGLState& state = TGLState::Get();
  state.SetBit(TGLState::kLighting, false);
  state.SetBit(TGLState::kCullFace, false);
  return true;
}

// Draws one set with the current texture: checks the arguments, sets clip and viewport for the
// target, switches on the arrays its kind needs, draws, and undoes all of this. The early returns
// come before any state is touched, so a refused draw leaves nothing to restore.
void TGLESRenderDevice::DrawVertices(int primitive, const TVertexSet& set, const uint16_t* indices,
                                     int indexCount) {
  if (primitive < 1 || primitive > static_cast<int>(std::size(kPrimitives))) {
    TSystem::DebugOut(str::Format(kIllegalPrimitive, primitive));
    return;
  }
  // The range check relies on kNormalTextured being the lowest kind and kRaw the highest; a kind
  // added outside them would be refused.
  if (set.kind < TVertexSet::kNormalTextured || set.kind > TVertexSet::kRaw) {
    TSystem::DebugOut(str::Format(kIllegalKind, set.kind));
    return;
  }
  // Client offsets 0 and 12 with no buffer bound would read from address 0.
  if (set.kind == TVertexSet::kRaw && (!set.GetBuffer() || set.GetBuffer()->GetName() == 0)) {
    TSystem::DebugOut(kNoQuadBuffer);
    return;
  }
  const GLenum mode = kPrimitives[primitive - 1];
  TGLState& state = TGLState::Get();
  TGLTexture* texture = GetGLTexture(mTexture);
  state.SetTexture(texture);

  // SetClipRect and SetViewport below overwrite both members with flipped rectangles, so the
  // caller's are kept here for the end.
  const TRect clip = mClipRect;
  const TRect viewport = mViewport;
  const bool toDisplay = !mRenderTarget;
  const TPoint size = GetTargetSize();
  const TRect screen{0, 0, size.x, size.y};
  if (toDisplay) {
    SetClipRect(TRect::Intersection(Flip(clip, size.y), screen));
    // Screen sets are left out because their case below sets a viewport over the whole target.
    if (set.kind != TVertexSet::kScreen) {
      SetViewport(TRect::Intersection(Flip(viewport, size.y), screen));
    }
  }

  auto arrays = [&](bool texCoords, bool colors, bool normals) {
    state.SetBit(TGLState::kVertexArray, true);
    state.SetBit(TGLState::kTexCoordArray, texCoords);
    state.SetBit(TGLState::kColorArray, colors);
    state.SetBit(TGLState::kNormalArray, normals);
    state.SetArrays(set);
  };
  switch (set.kind) {
    case TVertexSet::kNormalTextured:
      arrays(true, false, true);
      state.SetBit(TGLState::kLighting, true);
      GLDrawArrays(mode, set.count, indices, indexCount);
      break;
    case TVertexSet::kColorTextured:
    case TVertexSet::kSprite: {
      arrays(true, true, false);
      // The test uses the cache's viewport, already flipped and clamped as GL will get it, and the
      // storage size, which texture coordinates span: u 0.5 in a storage 128 wide is texel 64.
      const bool nearest =
          texture && mode == GL_TRIANGLES && texture->IsFilterLinear() &&
          HitsTexelCentres(set, indices, indexCount, state.GetModelView() * state.GetProjection(),
                           state.GetViewport(), static_cast<float>(texture->GetStorageWidth()),
                           static_cast<float>(texture->GetStorageHeight()));
      // Alpha blending of an opaque texture in opaque colours leaves the picture as drawn
      // without it; the rasteriser then neither reads the pixels below nor blends.
      const bool unblended = texture && state.GetBit(TGLState::kBlend) &&
                             state.GetBlendSource() == GL_SRC_ALPHA &&
                             state.GetBlendDestination() == GL_ONE_MINUS_SRC_ALPHA &&
                             texture->IsOpaque() && AllVerticesOpaque(set);
      // Both changes have to enclose the draw, which is when the cache reaches GL. The filter was
      // linear and blending on, or the flags would be false, so setting 1 and true afterwards
      // restores exactly what was there.
      if (nearest) texture->SetFilter(0);
      if (unblended) state.SetBit(TGLState::kBlend, false);
      GLDrawArrays(mode, set.count, indices, indexCount);
      if (unblended) state.SetBit(TGLState::kBlend, true);
      if (nearest) texture->SetFilter(1);
      break;
    }
    case TVertexSet::kScreen: {
      SetViewport(0, 0, size.x, size.y);
      arrays(true, true, false);
      const auto w = static_cast<float>(size.x);
      const auto h = static_cast<float>(size.y);
      // Vertices are in pixels of the target. On the display y 0 is the top row; in a render
      // target it is GL's row 0, in line with the unflipped clip rectangle used there.
      if (toDisplay) {
        state.PushOrtho(0, w, h, 0, mOrthoNear, mOrthoFar);
      } else {
        state.PushOrtho(0, w, 0, h, mOrthoNear, mOrthoFar);
      }
      state.PushModelView(TMat4::Identity);
      GLDrawArrays(mode, set.count, indices, indexCount);
      state.PopProjection();
      state.PopModelView();
      break;
    }
    case TVertexSet::kRaw:
      arrays(true, false, false);
      // Raw sets have no colour array, so one colour serves all their vertices.
      state.SetColor(set.color);
      GLDrawArrays(mode, set.count, indices, indexCount);
      break;
  }

  if (toDisplay) SetClipRect(clip);
  // In a render target only a screen set changes the viewport, and the clip is not changed at all.
  if (toDisplay || set.kind == TVertexSet::kScreen) SetViewport(viewport);
  for (int bit : {TGLState::kVertexArray, TGLState::kTexCoordArray, TGLState::kColorArray,
                  TGLState::kNormalArray, TGLState::kLighting}) {
    state.SetBit(bit, false);
  }
  // The cache keeps a plain pointer, and the texture may be gone before the next draw. mTexture
  // still holds the choice, and each draw sets it again.
  state.SetTexture(nullptr);
}

void TGLESRenderDevice::FillRect(int left, int top, int right, int bottom, const TColor& color,
                                 const std::shared_ptr<TTexture>& texture) {
  TGLState& state = TGLState::Get();
  const bool blend = state.GetBit(TGLState::kBlend);
  state.SetBit(TGLState::kBlend, false);
  if (texture) {
    // The texture fills itself, so of the device's state only blending is switched off and put
    // back. Without a GL side nothing is filled.
    if (TGLTexture* gl = GetGLTexture(texture)) gl->FillRect(left, top, right, bottom, color);
    state.SetBit(TGLState::kBlend, blend);
    return;
  }

  // A fill covers its rectangle whatever state a 3D pass left: no depth or alpha test, no
  // lighting, no culling.
  static constexpr int kOff[] = {TGLState::kDepthTest, TGLState::kAlphaTest,
                                 TGLState::kLighting, TGLState::kCullFace};
  bool wasOn[std::size(kOff)];
  for (size_t i = 0; i < std::size(kOff); ++i) {
    wasOn[i] = state.GetBit(kOff[i]);
    state.SetBit(kOff[i], false);
  }
  // Pushing keeps the caller's matrices; SetOrtho below then replaces only the pushed projection,
  // and the pops bring both back.
  state.PushModelView(TMat4::Identity);
  state.PushProjection(TMat4::Identity);
  const TPoint size = GetTargetSize();
  const bool toDisplay = !mRenderTarget;
  const TRect clip = mClipRect;
  const TRect viewport = mViewport;
  int y0 = top;
  // Right and bottom belong to the fill, so the far edge lies one further: in a render target, top
  // 10 and bottom 19 give edges 10 and 20, ten rows.
  int y1 = bottom + 1;
  if (toDisplay) {
    SetClipRect(TRect::Intersection(Flip(clip, size.y), {0, 0, size.x, size.y}));
    SetViewport(0, 0, size.x, size.y);
    y0 = size.y - bottom;
    y1 = size.y - top + 1;
  }
  state.SetOrtho(0, static_cast<float>(size.x), 0, static_cast<float>(size.y), -1, 1);
  state.SetColor(TColor32FromColor(color));
  // The fill is plain colour, so the wanted texture is taken out for the quad and put back
  // afterwards.
  TGLTexture* wanted = state.GetTexture();
  state.SetTexture(nullptr);
  GLDrawFilledQuad(left, y0, right + 1, y1);
  if (toDisplay) {
    SetClipRect(clip);
    SetViewport(viewport);
  }
  state.SetTexture(wanted);
  state.PopModelView();
  state.PopProjection();
  state.SetBit(TGLState::kBlend, blend);
  for (size_t i = 0; i < std::size(kOff); ++i) state.SetBit(kOff[i], wasOn[i]);
}

// Directs drawing into the texture until EndRenderTarget. Calls must not nest, because one target
// is remembered and EndRenderTarget goes back to the display. After a false result nothing has
// been pushed, and EndRenderTarget does nothing.
bool TGLESRenderDevice::BeginRenderTarget(const std::shared_ptr<TTexture>& texture) {
  mRenderTarget = texture;
  mRenderTargetGL = GetGLTexture(texture);
  if (!mRenderTargetGL) {
    // Without a GL side the drawing would land on the display.
    mRenderTarget.reset();
    return false;
  }
  TGLState::Get().PushRenderTarget(mRenderTargetGL);
  if (mHost) {
    const TRect whole{0, 0, mRenderTargetGL->GetWidth(), mRenderTargetGL->GetHeight()};
    // The target members are set by now, so a viewport or clip that the host passes back to the
    // device is measured against the texture.
    mHost->PushViewport(whole);
    mHost->PushClipRect(whole);
  }
  return true;
}

void TGLESRenderDevice::EndRenderTarget() {
  if (!mRenderTarget) return;
  TGLState& state = TGLState::Get();
  state.PopRenderTarget();
  // The display is the target again before the renderer restores its viewport and clip, so
  // they are measured against the display.
  mRenderTarget.reset();
  mRenderTargetGL = nullptr;
  if (mHost) {
    mHost->PopViewport();
    mHost->PopClipRect();
  }
  // Colour writing is on after a target pass, whatever was set before or during it.
  state.SetColorWrite(true);
}

// Builds a unit square on the first call, which needs a GL context, and returns the same one
// afterwards. The device owns both set and buffer, so callers must not delete the result or keep
// it longer than the device.
TVertexSet* TGLESRenderDevice::GetScreenQuad() {
  if (mScreenQuad) return mScreenQuad.get();
  // The corners go round the square, as a triangle fan needs them, and each u, v equals its x, y.
  static constexpr TRawVertex kCorners[4] = {
      {1, 0, 0, 1, 0}, {0, 0, 0, 0, 0}, {0, 1, 0, 0, 1}, {1, 1, 0, 1, 1}};
  mScreenQuadBuffer = std::make_unique<TGLVertexBuffer>();
  // If this fails the buffer's name stays 0, and DrawVertices refuses the set with a message.
  mScreenQuadBuffer->Create(false, sizeof kCorners);
  mScreenQuad = TVertexSet::CreateRaw(mScreenQuadBuffer.get(), 0, kCorners, sizeof kCorners,
                                      TColor32(0xFFFFFFFFu));
  return mScreenQuad.get();
}

int TGLESRenderDevice::GetMaxTextureSize() const {
  const int setting = TPlatform::GetSetting(kMaxTextureSizeSetting, "0").ToInt();
  // A positive setting wins without asking GL, even if it is larger than GL's own limit.
  if (setting > 0) return setting;
  GLint size = 0;
  GL().glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
  return size;
}

}  // namespace FW51
