#pragma once
// The renderer: the process-wide front of all drawing. It keeps the rules of which calls are
// legal when (frame, render-target block, 2D mode), the clip and viewport stacks, the texture
// bound last, and the renderer mutex; it owns the GL device, the draw cache and the default 2D
// effect. Every change that would make batched vertices wrong flushes the draw cache first.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/color.h"
#include "core/matrix.h"
#include "core/mutex.h"
#include "core/rect.h"
#include "core/str.h"
#include "render/gles_render_device.h"

namespace FW51 {

class TDrawCache;
class TEffect;
class TTexture;
class T2dEffect;
struct TVertexSet;

// The renderer's state, handed to effects and the draw cache.
struct TRendererData {
  static constexpr int kStatFrames = 60;

  TRendererData();
  ~TRendererData();
  TRendererData(const TRendererData&) = delete;
  TRendererData& operator=(const TRendererData&) = delete;

  // The state of the live renderer, null when there is none (surface textures take its mutex).
  static TRendererData* GetInstance();

  // Bytes of textures brought into use during each of the last 60 frames, and when each ended.
  uint32_t uploads[kStatFrames] = {};
  int ringIndex = 0;
  float framesPerSecond = 0.0f;
  float averageUpload = 0.0f;
  uint32_t largestUpload = 0;
  uint32_t frameTimes[kStatFrames] = {};
  // The texture last passed to the bind step, and the one whose GL texture is bound for it
  // (a proxy's source, else the texture itself).
  std::shared_ptr<TTexture> lastTexture;
  std::shared_ptr<TTexture> lastSourceTexture;
  // The pass last applied to the device and the GL source texture it was applied with; null
  // once anything may have changed the device's state (every flush, mode and frame change).
  // A draw with the same pass, unchanged, over the same source applies nothing again.
  const TEffect* appliedPass = nullptr;
  const TTexture* appliedSource = nullptr;
  std::vector<TRect> clipRects;
  std::vector<TRect> viewports;
  bool in2d = false;
  bool inFrame = false;  // also set while a render-target block is open
  bool inRenderTarget = false;
  bool showStats = false;             // setting "fps"
  bool traceTextureSwitches = false;  // setting "textureswitches"
  bool viewIsIdentity = false;
  bool worldIsIdentity = false;
  bool projectionIs2d = false;
  bool disabled3dState = false;
  // Used by 3D effects that carry no ambient colour of their own.
  TColor ambientLight{0.0f, 0.0f, 0.0f, -1.0f};
  // The scene's lights, read by 3D effects after their own.
  std::vector<TLight> sceneLights;
  std::unique_ptr<TDrawCache> drawCache;
  TMutex mutex;
  std::shared_ptr<TEffect> currentEffect;
  std::shared_ptr<T2dEffect> default2dEffect;
};

class TRenderer final : public TRenderDeviceHost {
 public:
  // Primitive codes (those of the device).
  static constexpr int kPoints = 1;
  static constexpr int kLines = 2;
  static constexpr int kLineStrip = 3;
  static constexpr int kTriangles = 4;
  static constexpr int kTriangleStrip = 5;
  static constexpr int kTriangleFan = 6;

  // Creates the renderer on first call.
  static TRenderer* GetInstance();
  // The renderer when it exists, else null; never creates it.
  static TRenderer* FindInstance() { return sInstance; }
  // Deletes the renderer (platform shutdown); the next GetInstance makes a new one.
  static void DeleteInstance();

  TRenderer(const TRenderer&) = delete;
  TRenderer& operator=(const TRenderer&) = delete;

  // Opens a frame and holds the renderer mutex until EndDraw; false when the device refuses.
  bool BeginDraw();
  // Frame statistics, flush, closes the frame.
  void EndDraw();
  // Enters 2D mode (default 2D effect, identity view and world, 2D projection); false, with a
  // trace line, when already in 2D mode or outside a frame and a render-target block.
  bool Begin2d();
  void End2d();
  // Redirects drawing into the texture until EndRenderTarget; refused inside a frame or block.
  bool BeginRenderTarget(const std::shared_ptr<TTexture>& texture);
  void EndRenderTarget();

  // Makes the effect current (flushing when it changes); ignored in 2D mode.
  void SetEffect(const std::shared_ptr<TEffect>& effect);
  // The default 2D effect; callers set its texture and states before drawing.
  std::shared_ptr<T2dEffect>& Get2dEffect() { return mData->default2dEffect; }

  void SetViewMatrix(const TMat4& matrix);
  void SetWorldMatrix(const TMat4& matrix);
  void SetProjectionMatrix(const TMat4& matrix);
  TMat4 GetViewMatrix() const;
  TMat4 GetWorldMatrix() const;
  TMat4 GetProjectionMatrix() const;

  void PushClipRect(const TRect& rect) override;
  // Restores the previous rectangle; the bottom entry is never popped.
  void PopClipRect() override;
  // Top of the clip stack; (0, 0, 0, 0) when empty.
  TRect GetClipRect() const;
  void PushViewport(const TRect& rect) override;
  // Restores the viewport below the top; the bottom entry is never popped.
  void PopViewport() override;
  // Replaces the top of the viewport stack.
  void SetViewport(const TRect& rect);
  const TRect* GetViewport() const;

  // Clears the depth buffer of the current target.
  void Clear();
  // Fills the inclusive rectangle with the colour: on the current target, or inside the
  // texture's pixels (a render-target texture is drawn into through a render-target block).
  void FillRect(const TRect& rect, const TColor& color, const std::shared_ptr<TTexture>& texture);

  void DrawVertices(int primitive, const TVertexSet& set);
  // Draws the set once per pass of the current effect.
  void DrawIndexedVertices(int primitive, const TVertexSet& set, const uint16_t* indices,
                           int indexCount);
  // The texture to give the device for a draw with the wanted one: loaded, null for a slow
  // one, an animated texture's current frame; flushes only when the GL texture behind it
  // changes, so that proxies of one source (atlas tiles, animation frames) stay in one batch.
  const std::shared_ptr<TTexture>& BindTexture(const std::shared_ptr<TTexture>& wanted);

  // Reacts to "fps", "textureswitches" and "initcache"; passes every setting to the device.
  void OnSetting(const str& name, const str& value);

  bool IsIn2d() const { return mData->in2d; }
  // In a frame or a render-target block.
  bool IsDrawing() const { return mData->inFrame; }
  bool IsOutsideRenderTarget() const { return !mData->inRenderTarget; }

  TRendererData& GetData() { return *mData; }
  TGLESRenderDevice& GetDevice() { return *mDevice; }
  TDrawCache& GetDrawCache() { return *mData->drawCache; }

  // The GL side the device binds for a texture.
  TGLTexture* GetGLTexture(TTexture& texture) override;

 private:
  TRenderer();
  ~TRenderer();

  void Flush();
  // Identity view and world matrices, each only when 3D code changed it.
  void RestoreIdentityMatrices();
  void FillTextureRect(TRect rect, const TColor& color, const std::shared_ptr<TTexture>& texture);

  // Asked for by every sprite's draw.
  static inline TRenderer* sInstance = nullptr;
  std::unique_ptr<TRendererData> mData;
  std::unique_ptr<TGLESRenderDevice> mDevice;
};

// Holds the result of Begin2d and calls End2d when it goes out of scope while set.
class TBegin2dGuard {
 public:
  explicit TBegin2dGuard(bool in2d) : mIn2d(in2d) {}
  ~TBegin2dGuard();
  TBegin2dGuard(const TBegin2dGuard&) = delete;
  TBegin2dGuard& operator=(const TBegin2dGuard&) = delete;

  explicit operator bool() const { return mIn2d; }

 private:
  bool mIn2d;
};

}  // namespace FW51
