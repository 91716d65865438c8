#pragma once
// The renderer's back end on OpenGL ES 1.1. It keeps the device-level values the renderer hands
// it and turns every request into wanted state of the thread's TGLState, which reaches GL just
// before each draw; front face, depth mask, lights, material, ambient light and shade model go
// to GL at once. Rectangles are top-left based; drawing to the display flips them for GL.
#include <cstdint>
#include <memory>

#include "core/color.h"
#include "core/matrix.h"
#include "core/rect.h"
#include "core/str.h"
#include "core/vec.h"

namespace FW51 {

class TGLTexture;
class TGLVertexBuffer;
class TTexture;
struct TVertexSet;

// Answers the address of a GL entry point by name, null when there is none.
using TGLProcLookup = void* (*)(const char* name);

// One light of an effect.
struct TLight {
  static constexpr int kDirectional = 0;
  static constexpr int kPoint = 1;
  static constexpr int kSpot = 2;

  int type = kDirectional;
  TColor diffuse{1, 1, 1, 0};
  TColor specular{0, 0, 0, 0};
  TColor ambient{0, 0, 0, 0};
  TVec3 position{0, 0, 0};
  TVec3 direction{0, 0, 1};
  // The largest float below 2^64; not passed to GL.
  float range = 0x1.fffffep+63f;
  float constantAttenuation = 0;
  float linearAttenuation = 0;
  float quadraticAttenuation = 0;
  // Carried for effects; not passed to GL.
  float spotValues[2] = {0, 0};
  bool enabled = true;
};

// The front-and-back material of lit drawing.
struct TMaterial {
  TColor diffuse;
  TColor ambient;
  TColor specular;
  TColor emission;
  float shininess = 0;

  friend bool operator==(const TMaterial& a, const TMaterial& b) = default;
};

// What the device asks of the layers above it: the GL side of engine textures and the
// renderer's viewport and clip stacks, which render-target blocks push and pop. The renderer
// hands one to the device it creates.
class TRenderDeviceHost {
 public:
  // The GL side of a texture, loading it first; for a proxy that of the surface texture behind
  // it. Null when there is none.
  virtual TGLTexture* GetGLTexture(TTexture& texture) = 0;
  virtual void PushViewport(const TRect& r) = 0;
  virtual void PopViewport() = 0;
  virtual void PushClipRect(const TRect& r) = 0;
  virtual void PopClipRect() = 0;

 protected:
  ~TRenderDeviceHost() = default;
};

class TGLESRenderDevice {
 public:
  // Blend modes of SetBlendMode.
  static constexpr int kBlendAlpha = 0;
  static constexpr int kBlendOff = 1;
  static constexpr int kBlendAdd = 2;
  static constexpr int kBlendInvertMultiply = 3;
  static constexpr int kBlendMultiply = 4;
  static constexpr int kBlendCopy = 5;
  static constexpr int kBlendAddOpaque = 6;

  // Primitive codes of DrawVertices.
  static constexpr int kPoints = 1;
  static constexpr int kLines = 2;
  static constexpr int kLineStrip = 3;
  static constexpr int kTriangles = 4;
  static constexpr int kTriangleStrip = 5;
  static constexpr int kTriangleFan = 6;

  // Reads "DepthBufferDisable" and becomes the process's device. Without a host, textures draw
  // as none and render-target blocks leave the renderer's stacks alone.
  explicit TGLESRenderDevice(TRenderDeviceHost* host = nullptr);
  ~TGLESRenderDevice();
  TGLESRenderDevice(const TGLESRenderDevice&) = delete;
  TGLESRenderDevice& operator=(const TGLESRenderDevice&) = delete;

  // The device alive now; null when there is none.
  static TGLESRenderDevice* GetInstance();

  // Installs the GL function table for the context just made current: core entries from the
  // linked library, extensions through the lookup. True when framebuffer objects are there.
  static bool InstallGLFunctions(TGLProcLookup lookup);

  void SetHost(TRenderDeviceHost* host) { mHost = host; }

  // Applies the state and clears the depth buffer (unless disabled); always true.
  bool BeginFrame();
  // Nothing.
  void EndFrame() {}
  // Clears the depth buffer of the current target (unless disabled); never the colour.
  void Clear();

  // Clip rectangle (engine coordinates); the scissor test is on when it is smaller than the
  // target on any side.
  void SetClipRect(const TRect& r);
  const TRect& GetClipRect() const { return mClipRect; }
  void SetViewport(int left, int top, int right, int bottom);
  void SetViewport(const TRect& r) { SetViewport(r.left, r.top, r.right, r.bottom); }
  const TRect* GetViewport() const { return &mViewport; }

  // Row-vector matrices; world and view reach GL as world x view.
  void SetWorldMatrix(const TMat4& m);
  void SetViewMatrix(const TMat4& m);
  void SetProjectionMatrix(const TMat4& m);
  TMat4 GetWorldMatrix() const { return mWorld; }
  TMat4 GetViewMatrix() const { return mView; }
  TMat4 GetProjectionMatrix() const { return mProjection; }
  // The 2D projection of the viewport: (0, 0) at its top left, y downward.
  void SetOrtho(float near, float far);

  void SetTexture(const std::shared_ptr<TTexture>& texture) {
    if (texture.get() == mTexturePtr) return;
    mTexture = texture;
    mTexturePtr = texture.get();
  }
  const std::shared_ptr<TTexture>& GetTexture() const { return mTexture; }
  void SetSecondTexture(const std::shared_ptr<TTexture>& texture) { mSecondTexture = texture; }
  const std::shared_ptr<TTexture>& GetSecondTexture() const { return mSecondTexture; }
  // Sampling of the current texture: filter 0 nearest, 1 linear; wrap 0 clamp, 1 repeat.
  void SetTextureFilter(int mode);
  void SetTextureWrap(int s, int t);

  // Modes kBlendAlpha..kBlendAddOpaque; a larger mode is stored and changes nothing else.
  void SetBlendMode(int mode);
  int GetBlendMode() const { return mBlendMode; }
  // 1 no culling, 2 counter-clockwise front faces, any other clockwise.
  void SetCullMode(int mode);
  void SetDepthTest(bool on);
  void SetDepthWrite(bool on);
  void SetColorWrite(bool on);
  void SetAlphaWrite(bool on);
  // 0 off; else passes fragments whose alpha is greater than value / 255.
  void SetAlphaTest(unsigned value);
  // Light 0-3; null disables it.
  void SetLight(int index, const TLight* light);
  void SetMaterial(const TMaterial& material);
  void SetAmbientLight(const TColor& color);
  // 1 flat, any other smooth.
  void SetShadeModel(int mode);
  // Lighting and face culling off; true.
  bool Disable3dState();

  // Draws a vertex set: primitive 1 points, 2 lines, 3 line strip, 4 triangles, 5 triangle
  // strip, 6 triangle fan; indices (16-bit) when given.
  void DrawVertices(int primitive, const TVertexSet& set, const uint16_t* indices, int indexCount);
  // Fills the rectangle (right and bottom inclusive) on the current target, or in the texture's
  // pixels when one is given; blending is off for the fill.
  void FillRect(int left, int top, int right, int bottom, const TColor& color,
                const std::shared_ptr<TTexture>& texture);

  // Redirects drawing into the texture; false for none (or one without a GL side).
  bool BeginRenderTarget(const std::shared_ptr<TTexture>& texture);
  void EndRenderTarget();
  const std::shared_ptr<TTexture>& GetRenderTarget() const { return mRenderTarget; }

  // The shared unit quad of kind 4 in a GL buffer, built on first request.
  TVertexSet* GetScreenQuad();
  // GL_MAX_TEXTURE_SIZE, or the setting "maxtexturesize" when it holds a positive number.
  int GetMaxTextureSize() const;

  // Setting changes passed on by the renderer: ignored.
  void OnSetting(const str& name, const str& value) {
    (void)name;
    (void)value;
  }

  bool IsDepthBufferDisabled() const { return mDepthBufferDisabled; }
  // Width and height of the current target: the render target's, else the display mode's
  // pixel size (0, 0 without a display).
  TPoint GetTargetSize() const;

 private:
  TGLTexture* GetGLTexture(const std::shared_ptr<TTexture>& texture) const;
  void ApplyWorldView();
  // GL's bottom-up rectangle of a top-down one on a target of the given height.
  static TRect Flip(const TRect& r, int height);

  TRenderDeviceHost* mHost = nullptr;
  std::shared_ptr<TTexture> mSecondTexture;
  TRect mClipRect;
  std::shared_ptr<TTexture> mRenderTarget;
  TGLTexture* mRenderTargetGL = nullptr;
  std::shared_ptr<TTexture> mTexture;
  TTexture* mTexturePtr = nullptr;
  int mBlendMode = kBlendAlpha;
  bool mDepthBufferDisabled = false;
  // The depth write mask last set through SetDepthWrite: 0 or 1, -1 unknown. Everything else
  // that changes the mask puts it back.
  int mDepthWrite = -1;
  TMat4 mWorld;
  TMat4 mView;
  TMat4 mProjection;
  TRect mViewport;
  float mOrthoFar = 1.0f;
  float mOrthoNear = -1.0f;
  std::unique_ptr<TGLVertexBuffer> mScreenQuadBuffer;
  std::unique_ptr<TVertexSet> mScreenQuad;
};

}  // namespace FW51
