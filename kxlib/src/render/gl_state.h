#pragma once
// The per-thread GL state cache. Callers edit the wanted values (stack tops are the wanted
// matrices, viewport, scissor and render target); Apply issues exactly the GL calls that bring
// GL from the values last applied to the wanted ones. GL enums are plain uint32_t here so that
// this header needs no GL headers.
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "core/color32.h"
#include "core/matrix.h"
#include "core/rect.h"

namespace FW51 {

class TFrameBuffer;
class TGLTexture;
struct TVertexSet;

class TGLState {
 public:
  // Capability bits: 0-3 client arrays, 4-22 glEnable capabilities.
  enum TBit : int {
    kVertexArray = 0,
    kTexCoordArray = 1,
    kColorArray = 2,
    kNormalArray = 3,
    kBlend = 4,
    kScissorTest = 5,
    kDepthTest = 6,
    kAlphaTest = 7,
    kPointSmooth = 8,
    kLineSmooth = 9,
    kLighting = 10,
    kCullFace = 11,
    kSampleCoverage = 12,
    kSampleAlphaToOne = 13,
    kSampleAlphaToCoverage = 14,
    kMultisample = 15,
    kPolygonOffsetFill = 16,
    kRescaleNormal = 17,
    kNormalize = 18,
    kColorLogicOp = 19,
    kDither = 20,
    kStencilTest = 21,
    kColorMaterial = 22,
    kBitCount = 23
  };
  // The GL enum of a bit; 0 for a number outside 0-22.
  static uint32_t GetBitEnum(int bit);

  // The calling thread's record, created on first use (which reads GL's current state, so the
  // thread's GL context must be current).
  static TGLState& Get();
  // The calling thread's record, null when it has none yet.
  static TGLState* Find();
  // Deletes the calling thread's record, e.g. before its GL context goes away; the next Get
  // reads GL afresh. Nothing when the thread has none.
  static void Discard();

  // Reads the thread's current GL state and creates the framebuffer object.
  TGLState();
  ~TGLState();
  TGLState(const TGLState&) = delete;
  TGLState& operator=(const TGLState&) = delete;

  // Brings GL to the wanted state.
  void Apply();

  // Wanted capability bits; a number outside 0-22 is ignored (reads false).
  void SetBit(int bit, bool on);
  bool GetBit(int bit) const;
  // The value last applied.
  bool GetAppliedBit(int bit) const;

  // Wanted current colour (glColor4ub), packed 0xAARRGGBB.
  void SetColor(TColor32 color) { mWantedColor = color; }
  TColor32 GetColor() const { return mWantedColor; }

  // Wanted blend factors (used while kBlend is on).
  void SetBlendFunc(uint32_t source, uint32_t destination);
  uint32_t GetBlendSource() const { return mWantedBlendSrc; }
  uint32_t GetBlendDestination() const { return mWantedBlendDst; }

  // Wanted write masks: red, green and blue together, and alpha.
  void SetColorWrite(bool on) { mWantedColorWrite = on; }
  void SetAlphaWrite(bool on) { mWantedAlphaWrite = on; }
  bool GetColorWrite() const { return mWantedColorWrite; }
  bool GetAlphaWrite() const { return mWantedAlphaWrite; }

  // Wanted alpha test function and reference (used while kAlphaTest is on).
  void SetAlphaFunc(uint32_t function, float reference);

  // Wanted texture (null: none, texturing off); texturing follows the texture.
  void SetTexture(TGLTexture* texture);
  TGLTexture* GetTexture() const { return mWantedTexture; }
  TGLTexture* GetAppliedTexture() const { return mAppliedTexture; }
  // Drops every reference to a texture that is about to be deleted: wanted, applied and on the
  // render-target stack (those entries become the display; an attached target is detached).
  void ForgetTexture(TGLTexture* texture);

  // Wanted GL_ARRAY_BUFFER binding (0 for client memory).
  void SetArrayBuffer(uint32_t buffer) { mWantedArrayBuffer = buffer; }
  uint32_t GetArrayBuffer() const { return mWantedArrayBuffer; }
  // Drops a GL buffer that is about to be deleted from the wanted and applied bindings.
  void ForgetArrayBuffer(uint32_t buffer);

  // Points the arrays, stride and count at a vertex set and binds its GL buffer (kind 4) or
  // unbinds (kinds 0-3). The client-array bits are the caller's to set.
  void SetArrays(const TVertexSet& set);
  // Points the arrays at client memory (null: array unused), unbinding any array buffer.
  void SetArrays(const void* positions, const void* texCoords, const void* colors,
                 const void* normals, int stride, int count);
  int GetStride() const { return mStride; }
  int GetCount() const { return mCount; }

  // Projection and model-view stacks; the top is the wanted matrix. Pops never remove the
  // last entry.
  void PushProjection(const TMat4& m) { mProjection.push_back(m); }
  void SetProjection(const TMat4& m) { mProjection.back() = m; }
  void PopProjection();
  const TMat4& GetProjection() const { return mProjection.back(); }
  void PushModelView(const TMat4& m) { mModelView.push_back(m); }
  void SetModelView(const TMat4& m) { mModelView.back() = m; }
  void PopModelView();
  const TMat4& GetModelView() const { return mModelView.back(); }
  // Push a projection, or replace the top one, as glOrthof builds it.
  void PushOrtho(float left, float right, float bottom, float top, float near, float far);
  void SetOrtho(float left, float right, float bottom, float top, float near, float far);

  // Viewport and scissor stacks in GL's window coordinates (left, bottom-up top, right,
  // bottom); applied as (left, top, right - left, bottom - top).
  void PushViewport(const TRect& r) { mViewport.push_back(r); }
  void SetViewport(const TRect& r) { mViewport.back() = r; }
  void PopViewport();
  const TRect& GetViewport() const { return mViewport.back(); }
  void PushScissor(const TRect& r) { mScissor.push_back(r); }
  void SetScissor(const TRect& r) { mScissor.back() = r; }
  void PopScissor();
  const TRect& GetScissor() const { return mScissor.back(); }

  // Render-target stack; null is the display.
  void PushRenderTarget(TGLTexture* target) { mRenderTargets.push_back(target); }
  void PopRenderTarget();
  TGLTexture* GetRenderTarget() const { return mRenderTargets.back(); }

  int GetThreadIndex() const { return mThreadIndex; }
  TFrameBuffer& GetFrameBuffer() { return *mFrameBuffer; }

 private:
  using TBits = std::array<uint8_t, 3>;
  struct TArrays {
    const void* positions = nullptr;
    const void* texCoords = nullptr;
    const void* colors = nullptr;
    const void* normals = nullptr;
  };
  static bool Bit(const TBits& bits, int bit);
  static void SetBitIn(TBits& bits, int bit, bool on);
  void ApplyBits();
  void ApplyRenderTarget();
  void ApplyTexture();
  void ApplyArrays();
  void ApplyMatrix(uint32_t mode, const TMat4& wanted, TMat4& applied);
  static TMat4 OrthoMatrix(float left, float right, float bottom, float top, float near, float far);

  TBits mAppliedBits{};
  TBits mWantedBits{};
  // -1 until the first apply decides it.
  int mAppliedTexturing = -1;
  bool mWantedTexturing = false;
  TColor32 mAppliedColor;
  TColor32 mWantedColor;
  std::deque<TMat4> mProjection;
  TMat4 mAppliedProjection;
  std::deque<TMat4> mModelView;
  TMat4 mAppliedModelView;
  std::deque<TRect> mViewport;
  TRect mAppliedViewport;
  std::deque<TRect> mScissor;
  TRect mAppliedScissor;
  TGLTexture* mAppliedTexture = nullptr;
  TGLTexture* mWantedTexture = nullptr;
  std::deque<TGLTexture*> mRenderTargets;
  TGLTexture* mAppliedRenderTarget = nullptr;
  uint32_t mWantedArrayBuffer = 0;
  uint32_t mAppliedArrayBuffer = 0;
  // Unknown until the first apply with blending on sets them.
  bool mBlendFuncApplied = false;
  uint32_t mAppliedBlendSrc = 0;
  uint32_t mAppliedBlendDst = 0;
  uint32_t mWantedBlendSrc = 0;
  uint32_t mWantedBlendDst = 0;
  bool mWantedColorWrite = true;
  bool mAppliedColorWrite = true;
  bool mWantedAlphaWrite = true;
  bool mAppliedAlphaWrite = true;
  uint32_t mWantedAlphaFunc = 0;
  uint32_t mAppliedAlphaFunc = 0;
  float mWantedAlphaRef = 0.0f;
  float mAppliedAlphaRef = 0.0f;
  int mThreadIndex = 0;
  std::unique_ptr<TFrameBuffer> mFrameBuffer;
  TArrays mWantedArrays;
  TArrays mAppliedArrays;
  // Stride and buffer each applied pointer was given with: positions, uvs, colours, normals.
  int mAppliedStrides[4] = {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN};
  uint32_t mAppliedBuffers[4] = {0, 0, 0, 0};
  // Vertex colours in GL's byte order.
  std::vector<uint8_t> mColorScratch;
  // The set's colours need no conversion (TVertexSet::glColorOrder).
  bool mColorsInGLOrder = false;
  int mStride = -1;
  int mCount = -1;
};

// Applies the state, then glDrawElements (GL_UNSIGNED_SHORT) with the indices when given, else
// glDrawArrays from 0 over count.
void GLDrawArrays(uint32_t primitive, int count, const uint16_t* indices, int indexCount);
// An untextured quad (x0, y0)-(x1, y1) as a triangle strip, vertex array only.
void GLDrawFilledQuad(int x0, int y0, int x1, int y1);
// A textured quad in opaque white with texture coordinates (s0, t0)-(s1, t1).
void GLDrawTexturedQuad(int x0, int y0, int x1, int y1, float s0, float t0, float s1, float t1);
// Applies the state and reads width x height pixels at (x, y) as BGRA bytes into destination,
// rows rowLength pixels apart (the bytes between rows stay untouched). Always 0.
int GLReadPixels(int x, int y, int width, int height, int rowLength, void* destination);

}  // namespace FW51
