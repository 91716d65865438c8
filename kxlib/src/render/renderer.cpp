/*
 * Turns draw calls into batches for the GL device. A draw passes the mode check, resolves its
 * texture, applies the current effect where needed and leaves its vertices in the draw cache, and
 * a later change of texture, effect, matrix, clip or viewport sends them out first. Flags in the
 * shared state remember which matrices and projection the device already has, so entering 2D mode
 * sets just what changed. BeginDraw with EndDraw, and BeginRenderTarget with EndRenderTarget, must
 * be paired after a successful start, because the closing call releases the mutex taken by the
 * opening one.
 */
#include "render/renderer.h"

#include <algorithm>

#include "core/format.h"
#include "core/platform.h"
#include "core/system.h"
#include "render/draw_cache.h"
#include "render/effect.h"
#include "render/proxy_texture.h"
#include "render/texture.h"
#include "render/vertex_set.h"

namespace FW51 {
namespace {

constexpr const char* kBegin2dTwice = "Begin2d called when already in Begin2d state";
constexpr const char* kBegin2dOutside =
    "ERROR: Calling Begin2d outside of a BeginDraw or BeginRenderTarget block!";
constexpr const char* kEnd2dNotIn2d = "End2d called when not in Begin2d state";
constexpr const char* kEnd2dAfterFrame = "ERROR: Calling End2d after EndDraw or EndRenderTarget!";
constexpr const char* kDrawNotIn2d =
    "DrawIndexedVertices called when not in Begin2d or Begin3d state";
constexpr const char* kFillRectTargetFailed =
    "Attempt to draw to a render target texture with FillRect, and BeginRenderTarget() failed";
constexpr const char* kNewFrame = "NEW FRAME: %d";
constexpr const char* kTextureSwitch = "\tTexture switch: %s";
constexpr const char* kStatsLine =
    "fps: %5.2f | avg thrash: %9.1fkB  max thrash: %dkB @ virtual VRAM capacity %dMb";

constexpr const char* kSettingFps = "fps";
constexpr const char* kSettingTextureSwitches = "textureswitches";
constexpr const char* kSettingInitCache = "initcache";
constexpr const char* kSettingVirtualVram = "virtualvram";

// Statistics are written at most once a second.
constexpr uint32_t kStatsInterval = 1000;

TRendererData* gRendererData = nullptr;
// Numbers the traced frames only.
int gTracedFrame = 0;
// Process-wide, so it outlasts a deleted renderer, while the ring of frame times starts again with
// each new one.
uint32_t gLastStatsTime = 0;

// The rectangle (inclusive right and bottom) held to 0..width, 0..height; false when it lies
// wholly outside.
bool ClampFill(TRect& r, int width, int height) {
  // Tested before clamping, since a rectangle wholly outside would otherwise be squeezed onto an
  // edge and drawn there. One that overhangs is cut: (180, 100, 400, 300) on a 200 x 120 target
  // becomes (180, 100, 200, 120).
  if (r.left > width || r.top > height || r.right < 0 || r.bottom < 0) return false;
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  r.right = std::min(r.right, width);
  r.bottom = std::min(r.bottom, height);
  return true;
}

}  // namespace

// TRendererData

TRendererData::TRendererData() { gRendererData = this; }

TRendererData::~TRendererData() {
  // Clears the pointer just when it still names this object, so destroying an older state leaves a
  // newer one reachable.
  if (gRendererData == this) gRendererData = nullptr;
}

TRendererData* TRendererData::GetInstance() { return gRendererData; }

// TRenderer

TRenderer* TRenderer::GetInstance() {
  if (!sInstance) sInstance = new TRenderer();
  return sInstance;
}

void TRenderer::DeleteInstance() {
  // The pointer is cleared after the destructor has run, so FindInstance still returns the
  // renderer to code called during the teardown.
  delete sInstance;
  sInstance = nullptr;
}

TRenderer::TRenderer()
    : mData(std::make_unique<TRendererData>()), mDevice(std::make_unique<TGLESRenderDevice>(this)) {
  // The draw cache takes raw pointers to both the state and the device, so it is made here, once
  // both exist.
  mData->drawCache = std::make_unique<TDrawCache>(mData.get(), mDevice.get());
  mData->default2dEffect = std::make_shared<T2dEffect>();
}

TRenderer::~TRenderer() {
  // The device goes first; the state, with the cache and the effects, after it.
  mDevice.reset();
  mData.reset();
}

void TRenderer::Flush() {
  // Forgetting the applied pass makes the next draw run Apply again, so a change made behind a
  // flush reaches the device.
  mData->appliedPass = nullptr;
  mData->drawCache->Flush();
}

bool TRenderer::BeginDraw() {
  TRendererData& d = *mData;
  d.appliedPass = nullptr;
  d.mutex.Lock(-1);
  d.inFrame = mDevice->BeginFrame();
  // A refused frame gives the mutex back at once, so a false result must not be followed by
  // EndDraw, which would unlock a second time.
  if (!d.inFrame) d.mutex.Unlock();
  if (d.traceTextureSwitches) TSystem::DebugOut(Format(kNewFrame, gTracedFrame++));
  return d.inFrame;
}

void TRenderer::EndDraw() {
  TRendererData& d = *mData;
  d.appliedPass = nullptr;
  const uint32_t now = TSystem::GetMilliseconds();
  d.frameTimes[d.ringIndex] = now;
  // Textures brought into video memory are not tracked, so a frame uploads nothing.
  d.uploads[d.ringIndex] = 0;
  d.ringIndex = (d.ringIndex + 1) % TRendererData::kStatFrames;

  // The index wraps to 0 after 60 frames, which makes the rate a once-a-round figure: a round
  // measured at 1000 ms gives 60000 / 1000 = 60 fps. A round measured at 0 ms keeps the old rate
  // instead of dividing by zero.
  if (d.ringIndex == 0) {
    const uint32_t elapsed = now - d.frameTimes[0];
    if (elapsed > 0) d.framesPerSecond = 60000.0f / static_cast<float>(elapsed);
    // Strictly more than a second must have passed. With rounds of 300 ms, those ending 300, 600
    // and 900 ms after a write are skipped and the one at 1200 ms writes. Unsigned subtraction
    // keeps the difference right when the millisecond counter wraps.
    if (now - gLastStatsTime > kStatsInterval) {
      float sum = 0.0f;
      uint32_t largest = 0;
      for (uint32_t bytes : d.uploads) {
        sum += static_cast<float>(bytes);
        largest = std::max(largest, bytes);
      }
      d.averageUpload = sum / TRendererData::kStatFrames;
      d.largestUpload = largest;
      const int virtualVram = TPlatform::GetSetting(kSettingVirtualVram, "0").ToInt();
      if (d.showStats) {
        TSystem::DebugOut(Format(kStatsLine, d.framesPerSecond, d.averageUpload / 1024.0f,
                                 d.largestUpload >> 10, virtualVram / 1048576));
      }
      gLastStatsTime = now;
    }
  }

  // The last batch goes out while the mutex is still held; End2d by itself does not promise a
  // flush.
  Flush();
  d.inFrame = false;
  d.mutex.Unlock();
}

bool TRenderer::Begin2d() {
  TRendererData& d = *mData;
  d.appliedPass = nullptr;
  if (d.in2d) {
    TSystem::DebugOut(kBegin2dTwice);
    return false;
  }
  if (!d.inFrame && !d.inRenderTarget) {
    TSystem::DebugOut(kBegin2dOutside);
    return false;
  }

  // Has to come before in2d is set, because SetEffect does nothing in 2D mode.
  SetEffect(d.default2dEffect);
  T2dEffect& effect = *d.default2dEffect;
  // Brings back the states a previous user of the shared effect may have changed. Its texture and
  // alpha test are left alone, so callers set those themselves.
  effect.SetColorWrite(true);
  effect.SetAlphaWrite(true);
  effect.SetWrapS(TBasicEffect::kWrapClamp);
  effect.SetWrapT(TBasicEffect::kWrapClamp);
  effect.SetBlendMode(TEffect::kBlendAlpha);
  effect.SetTextureFilter(TBasicEffect::kFilterLinear);
  effect.SetDepthTest(false);
  effect.SetDepthWrite(false);
  effect.SetCullMode(TEffect::kCullNone);

  RestoreIdentityMatrices();
  if (!d.disabled3dState) {
    mDevice->Disable3dState();
    d.disabled3dState = true;
  }
  d.in2d = true;
  // The flag is cleared by a new viewport, a projection set by 3D code and a rectangle fill, so
  // the orthographic projection is set again just after one of those.
  if (!d.projectionIs2d) {
    Flush();
    mDevice->SetOrtho(0.0f, 1.0f);
    d.projectionIs2d = true;
  }
  return true;
}

void TRenderer::End2d() {
  TRendererData& d = *mData;
  d.appliedPass = nullptr;
  if (!d.in2d) {
    TSystem::DebugOut(kEnd2dNotIn2d);
    return;
  }
  // Reported but not refused: in2d must still be cleared below, or the next Begin2d would fail as
  // a second entry.
  if (!d.inFrame && !d.inRenderTarget) TSystem::DebugOut(kEnd2dAfterFrame);
  RestoreIdentityMatrices();
  d.in2d = false;
}

void TRenderer::RestoreIdentityMatrices() {
  TRendererData& d = *mData;
  // Vertices already batched belong to the old matrix, so they are flushed before it is replaced.
  // Both flags start false, so the first call sets both matrices.
  if (!d.viewIsIdentity) {
    Flush();
    mDevice->SetViewMatrix(TMat4::Identity);
    d.viewIsIdentity = true;
  }
  if (!d.worldIsIdentity) {
    Flush();
    mDevice->SetWorldMatrix(TMat4::Identity);
    d.worldIsIdentity = true;
  }
}

bool TRenderer::BeginRenderTarget(const std::shared_ptr<TTexture>& texture) {
  TRendererData& d = *mData;
  d.appliedPass = nullptr;
  // Comes before the check, so even a refused call sends out the waiting batch.
  Flush();
  if (d.inFrame || d.inRenderTarget) return false;
  d.mutex.Lock(-1);
  d.inRenderTarget = true;
  const bool begun = mDevice->BeginRenderTarget(texture);
  // The device's answer settles both flags. With inFrame also set, Begin2d and IsDrawing treat the
  // block like a frame, and a second BeginRenderTarget is refused.
  d.inRenderTarget = begun;
  d.inFrame = begun;
  if (!begun) {
    d.mutex.Unlock();
    return false;
  }
  Flush();
  mDevice->Clear();
  return true;
}

void TRenderer::EndRenderTarget() {
  TRendererData& d = *mData;
  d.appliedPass = nullptr;
  // Waiting vertices belong in the texture, so they must go out before the device leaves it.
  Flush();
  mDevice->EndRenderTarget();
  d.inRenderTarget = false;
  d.inFrame = false;
  d.mutex.Unlock();
}

void TRenderer::SetEffect(const std::shared_ptr<TEffect>& effect) {
  TRendererData& d = *mData;
  // The 2D states were set on the default effect by Begin2d, so the effect stays put until End2d.
  if (d.in2d) return;
  if (effect != d.currentEffect) Flush();
  d.currentEffect = effect;
}

void TRenderer::SetViewMatrix(const TMat4& matrix) {
  Flush();
  // Cleared whatever the matrix holds; passing an identity here just costs one more set at the
  // next Begin2d.
  mData->viewIsIdentity = false;
  mDevice->SetViewMatrix(matrix);
}

void TRenderer::SetWorldMatrix(const TMat4& matrix) {
  Flush();
  mData->worldIsIdentity = false;
  mDevice->SetWorldMatrix(matrix);
}

void TRenderer::SetProjectionMatrix(const TMat4& matrix) {
  Flush();
  mData->projectionIs2d = false;
  mDevice->SetProjectionMatrix(matrix);
}

TMat4 TRenderer::GetViewMatrix() const { return mDevice->GetViewMatrix(); }
TMat4 TRenderer::GetWorldMatrix() const { return mDevice->GetWorldMatrix(); }
TMat4 TRenderer::GetProjectionMatrix() const { return mDevice->GetProjectionMatrix(); }

void TRenderer::PushClipRect(const TRect& rect) {
  Flush();
  mData->clipRects.push_back(rect);
  mDevice->SetClipRect(rect);
}

void TRenderer::PopClipRect() {
  std::vector<TRect>& stack = mData->clipRects;
  // The bottom entry is the full area set at start, so there is something to return to however
  // many pops are made.
  if (stack.size() < 2) return;
  Flush();
  stack.pop_back();
  mDevice->SetClipRect(stack.back());
}

TRect TRenderer::GetClipRect() const {
  const std::vector<TRect>& stack = mData->clipRects;
  return stack.empty() ? TRect() : stack.back();
}

void TRenderer::SetViewport(const TRect& rect) {
  std::vector<TRect>& stack = mData->viewports;
  if (stack.empty()) {
    stack.push_back(rect);
    mData->projectionIs2d = false;
    Flush();
  } else if (stack.back() != rect) {
    mData->projectionIs2d = false;
    Flush();
    stack.back() = rect;
  }
  mDevice->SetViewport(rect);
}

void TRenderer::PushViewport(const TRect& rect) {
  // Pushes a copy of the current viewport for SetViewport to overwrite: [full] becomes [full,
  // full], then [full, new]. The entry below the top is thus what a pop restores.
  mData->viewports.push_back(*mDevice->GetViewport());
  SetViewport(rect);
}

void TRenderer::PopViewport() {
  std::vector<TRect>& stack = mData->viewports;
  if (stack.size() < 2) return;
  // Writes the entry below over the top, then drops the duplicate: [full, new] becomes [full,
  // full], then [full]. The argument refers into the stack itself, which holds because SetViewport
  // does not grow a stack that has entries.
  SetViewport(stack[stack.size() - 2]);
  stack.pop_back();
}

const TRect* TRenderer::GetViewport() const { return mDevice->GetViewport(); }

void TRenderer::Clear() {
  Flush();
  mDevice->Clear();
}

void TRenderer::FillRect(const TRect& rect, const TColor& color,
                         const std::shared_ptr<TTexture>& texture) {
  // Earlier draws must land before the fill, or the fill would end up underneath them.
  Flush();
  if (texture && texture->IsRenderTarget()) {
    const TRect whole(0, 0, static_cast<int>(texture->GetWidth()),
                      static_cast<int>(texture->GetHeight()));
    PushViewport(whole);
    PushClipRect(whole);
    // The nested call passes no texture, so it fills the target now bound. A refusal, as inside a
    // frame, is traced, and both stacks are popped either way.
    if (BeginRenderTarget(texture)) {
      FillRect(rect, color, nullptr);
      EndRenderTarget();
    } else {
      TSystem::DebugOut(kFillRectTargetFailed);
    }
    PopClipRect();
    PopViewport();
    return;
  }
  if (texture) {
    FillTextureRect(rect, color, texture);
    return;
  }
  const TRect& viewport = *mDevice->GetViewport();
  // The rectangle is relative to the viewport: (0, 0, 5, 5) in a viewport at (20, 10) fills from
  // (20, 10) to (25, 15).
  TRect r(rect.left + viewport.left, rect.top + viewport.top, rect.right + viewport.left,
          rect.bottom + viewport.top);
  r = TRect::Intersection(r, viewport);
  const TPoint size = mDevice->GetTargetSize();
  if (!ClampFill(r, size.x, size.y)) return;
  mDevice->FillRect(r.left, r.top, r.right, r.bottom, color, nullptr);
  mData->projectionIs2d = false;
}

void TRenderer::FillTextureRect(TRect rect, const TColor& color,
                                const std::shared_ptr<TTexture>& texture) {
  const int width = static_cast<int>(texture->GetWidth());
  const int height = static_cast<int>(texture->GetHeight());
  if (!ClampFill(rect, width, height)) return;
  mDevice->FillRect(rect.left, rect.top, rect.right, rect.bottom, color, texture);
  mData->projectionIs2d = false;
}

void TRenderer::DrawVertices(int primitive, const TVertexSet& set) {
  DrawIndexedVertices(primitive, set, nullptr, 0);
}

void TRenderer::DrawIndexedVertices(int primitive, const TVertexSet& set, const uint16_t* indices,
                                    int indexCount) {
  TRendererData& d = *mData;
  if (!d.in2d) {
    TSystem::DebugOut(kDrawNotIn2d);
    return;
  }
  if (!d.currentEffect) return;
  // Waiting vertices were drawn with the effect's old states, so they go out before the new ones
  // are applied.
  if (d.currentEffect->TakeDirty()) Flush();
  for (TEffect* pass = d.currentEffect.get(); pass;) {
    // Must precede the check below, because binding updates the source texture it compares and may
    // flush, which clears the applied pass.
    mDevice->SetTexture(BindTexture(pass->GetTexture()));
    const bool applied = d.appliedPass == pass && d.appliedSource == d.lastSourceTexture.get();
    if (applied || pass->Apply(*mDevice, d)) {
      d.appliedPass = pass;
      d.appliedSource = d.lastSourceTexture.get();
      pass->Draw(d, primitive, set, indices, indexCount);
    }
    TEffect* next = pass->GetNextPass().get();
    // Sends out this pass's vertices before the next one changes the device. The last pass leaves
    // its own waiting, so later draws can join them.
    if (next) Flush();
    pass = next;
  }
}

const std::shared_ptr<TTexture>& TRenderer::BindTexture(const std::shared_ptr<TTexture>& wanted) {
  TRendererData& d = *mData;
  TTexture* texture = wanted.get();
  if (texture && texture->GetState() == TAsset::kNotLoaded) texture->Load();
  // A texture kept only in main memory cannot be bound: draw untextured.
  if (texture && texture->IsSlow()) texture = nullptr;
  // A repeated texture ends here with no flush and no trace line. An animated one gets past, since
  // lastTexture holds its frame, so a new frame is noticed.
  if (texture == d.lastTexture.get()) return d.lastTexture;
  if (d.traceTextureSwitches && texture) {
    TSystem::DebugOut(Format(kTextureSwitch, texture->GetName()));
  }
  std::shared_ptr<TTexture> bound = texture ? wanted : nullptr;
  // An animated texture draws its current frame, a proxy of the sheet.
  if (bound && bound->IsAnimated()) {
    bound = bound->GetCurrentFrameTexture();
    if (bound && !bound->IsProxy()) bound = nullptr;
  }
  const std::shared_ptr<TTexture>* source = &bound;
  if (bound && bound->IsProxy()) source = &static_cast<TProxyTexture&>(*bound).GetSource();
  // What was batched so far was for the old GL texture.
  if (!bound || !bound->IsProxy() || *source != d.lastSourceTexture) {
    Flush();
    // The source may point at the local bound, so it is copied before bound is moved from below.
    d.lastSourceTexture = *source;
  }
  d.lastTexture = std::move(bound);
  return d.lastTexture;
}

TGLTexture* TRenderer::GetGLTexture(TTexture& texture) { return texture.GetGLTexture(); }

void TRenderer::OnSetting(const str& name, const str& value) {
  TRendererData& d = *mData;
  if (name == kSettingFps) {
    d.showStats = value.ToInt() != 0;
  } else if (name == kSettingTextureSwitches) {
    d.traceTextureSwitches = value.ToInt() != 0;
  } else if (name == kSettingInitCache) {
    d.drawCache->Reset();
    return;
  }
  mDevice->OnSetting(name, value);
}

// TBegin2dGuard

TBegin2dGuard::~TBegin2dGuard() {
  if (!mIn2d) return;
  // Looks the renderer up without creating it, so a guard that outlives the renderer does not
  // bring up a new one.
  if (TRenderer* renderer = TRenderer::FindInstance()) renderer->End2d();
  mIn2d = false;
}

}  // namespace FW51
