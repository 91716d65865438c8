/*
 * Two independent helpers for looking at what rendering code sends to GL. The recorder copies the
 * current GL function table, replaces four entries with its own static functions and installs the
 * copy, so calls made through GL() pass through it before the real functions run. Its texture
 * pointer and array buffer hooks only track state, which the glDrawArrays hook then uses to read
 * coordinates. The texture joins the recording test texture to a real GL name, so a draw is first
 * noted in its list and then goes through the renderer, where a living recorder can see it too.
 */
#pragma once
// Test-only GL helpers for the render and model tests and the benchmarks: a recorder of the
// draw calls that reach GL, and a texture with a GL side of one solid colour.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "render/draw_cache.h"
#include "render/effect.h"
#include "render/gl_functions.h"
#include "render/gl_state.h"
#include "render/gl_texture.h"
#include "render/renderer.h"
#include "render/test_texture.h"

namespace FW51::testing {

// While it lives, every glDrawArrays and glDrawElements is recorded (and still drawn), with
// the texture coordinates of the vertices drawn from client memory.
class TDrawRecorder {
 public:
  struct TDraw {
    GLenum mode = 0;
    int count = 0;  // vertices, or indices when indexed
    bool indexed = false;
    std::vector<uint16_t> indices;
    std::vector<float> texCoords;  // u, v per vertex drawn
  };

  // The real table is copied before the swap, so the hooks forward to the copy and never call
  // themselves. Pointers and bindings set before this moment are unknown to the recorder.
  TDrawRecorder() : mReal(GL()) {
    sActive = this;
    mTable = mReal;
    mTable.glDrawArrays = DrawArrays;
    mTable.glDrawElements = DrawElements;
    mTable.glTexCoordPointer = TexCoordPointer;
    mTable.glBindBuffer = BindBuffer;
    mPrevious = SetGLFunctions(&mTable);
  }
  // Puts back the table that was installed before; from then on no hook is reached through it, so
  // sActive can be cleared.
  ~TDrawRecorder() {
    SetGLFunctions(mPrevious);
    sActive = nullptr;
  }
  TDrawRecorder(const TDrawRecorder&) = delete;
  TDrawRecorder& operator=(const TDrawRecorder&) = delete;

  std::vector<TDraw> draws;

 private:
  // Coordinates are read before the draw is forwarded, while the caller's vertex memory is still
  // the one in use.
  static void DrawArrays(GLenum mode, GLint first, GLsizei count) {
    TDraw draw{mode, count, false, {}, {}};
    sActive->ReadTexCoords(draw, first, count, nullptr);
    sActive->draws.push_back(draw);
    sActive->mReal.glDrawArrays(mode, first, count);
  }
  // Indices are copied only when they are 16-bit and the pointer is not null; otherwise the list
  // stays empty while count still holds the number. Indexed draws leave texCoords empty.
  static void DrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    TDraw draw{mode, count, true, {}, {}};
    if (type == GL_UNSIGNED_SHORT && indices) {
      const auto* in = static_cast<const uint16_t*>(indices);
      draw.indices.assign(in, in + count);
    }
    sActive->draws.push_back(draw);
    sActive->mReal.glDrawElements(mode, count, type, indices);
  }
  static void TexCoordPointer(GLint size, GLenum type, GLsizei stride, const void* pointer) {
    sActive->mTexCoords = static_cast<const uint8_t*>(pointer);
    sActive->mTexStride = stride;
    sActive->mReal.glTexCoordPointer(size, type, stride, pointer);
  }
  // Remembers the array buffer because, with one bound, a vertex pointer is an offset into it and
  // not an address that can be read.
  static void BindBuffer(GLenum target, GLuint buffer) {
    if (target == GL_ARRAY_BUFFER) sActive->mArrayBuffer = buffer;
    sActive->mReal.glBindBuffer(target, buffer);
  }
  // Expects two floats at the start of each stride. With first 2, count 2 and stride 20 it reads
  // at byte offsets 40 and 60 and adds four floats. A bound array buffer, a missing pointer or a
  // stride of 0 adds nothing.
  void ReadTexCoords(TDraw& draw, int first, int count, const void*) const {
    if (mArrayBuffer != 0 || !mTexCoords || mTexStride <= 0) return;
    for (int i = first; i < first + count; ++i) {
      float uv[2];
      std::memcpy(uv, mTexCoords + static_cast<size_t>(i) * mTexStride, sizeof uv);
      draw.texCoords.insert(draw.texCoords.end(), uv, uv + 2);
    }
  }

  // GL functions carry no user pointer, so the static hooks find their object here. There is room
  // for one recorder at a time.
  static inline TDrawRecorder* sActive = nullptr;
  TGLFunctions mReal;
  TGLFunctions mTable;
  const TGLFunctions* mPrevious = nullptr;
  const uint8_t* mTexCoords = nullptr;
  int mTexStride = 0;
  GLuint mArrayBuffer = 0;
};

// A texture whose GL side is one solid RGBA colour, drawn the way image textures draw: as a
// sprite fan through the renderer's 2D effect.
class TPixelTexture : public TTestTexture, public TGLTexture {
 public:
  // Needs working GL functions, since the texture is created and filled at once. The pixels are
  // uploaded as bytes in memory order, so on a little-endian machine the lowest byte of rgba is
  // red: 0xFF0000FF is opaque red.
  TPixelTexture(unsigned width, unsigned height, uint32_t rgba, const str& name = "pixels")
      : TTestTexture(width, height, name),
        mPixelWidth(static_cast<int>(width)),
        mPixelHeight(static_cast<int>(height)) {
    const std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, rgba);
    GL().glGenTextures(1, &mName);
    GL().glBindTexture(GL_TEXTURE_2D, mName);
    GL().glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(width),
                      static_cast<GLsizei>(height), 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // Give the state cache back the binding it believes in.
    const TGLTexture* applied = TGLState::Get().GetAppliedTexture();
    GL().glBindTexture(GL_TEXTURE_2D, applied ? applied->GetGLName() : 0);
    // Makes the inherited GetGLTexture answer this object; the pointer owns nothing.
    gl = this;
  }
  ~TPixelTexture() override { GL().glDeleteTextures(1, &mName); }

  // Draw calls shared_from_this, so an object that is drawn must be owned by a shared_ptr, as it
  // is here.
  static std::shared_ptr<TPixelTexture> Make(unsigned width, unsigned height, uint32_t rgba,
                                             const str& name = "pixels") {
    return std::make_shared<TPixelTexture>(width, height, rgba, name);
  }

  // The base call records the parameters first, so the list also grows when no renderer is in 2D
  // and nothing reaches GL.
  void Draw(const TDrawParams& params) override {
    TTestTexture::Draw(params);
    TRenderer* renderer = TRenderer::FindInstance();
    if (!renderer || !renderer->IsIn2d()) return;
    const std::shared_ptr<T2dEffect>& effect = renderer->Get2dEffect();
    // The effect is touched only when it holds another texture, so repeated draws of this one do
    // not set it again.
    if (effect->GetTexture().get() != this) {
      effect->SetTexture(std::static_pointer_cast<TTexture>(shared_from_this()));
    }
    TVec2 corners[4];
    TUvRect uv;
    GetQuad(params, corners, &uv);
    const TVec2 uvPoints[2] = {{uv.left, uv.top}, {uv.right, uv.bottom}};
    TColorTexturedVertex vertices[4];
    BuildSpriteQuad(vertices, corners, uvPoints, params.alpha, params.tint);
    renderer->DrawVertices(TRenderer::kTriangleFan,
                           TVertexSet{TVertexSet::kSprite, vertices, 4, 0});
  }

  // TGLTexture
  uint32_t GetGLName() const override { return mName; }
  bool IsSlow() const override { return false; }
  str GetName() const override { return TTestTexture::GetName(); }
  // Answers TGLTexture's const int version; TTexture's unsigned one stays with the base class and
  // is made visible again by the using lines below.
  int GetWidth() const override { return mPixelWidth; }
  int GetHeight() const override { return mPixelHeight; }
  // Only the parameters that changed since they were last applied reach GL.
  void ApplyParameters() override {
    const GLint filter = mFilter == 0 ? GL_NEAREST : GL_LINEAR;
    const GLint wrapS = mWrapS == 1 ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    const GLint wrapT = mWrapT == 1 ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    // The applied member is a reference, so writing to it in the loop updates mApplied itself.
    const struct {
      GLenum name;
      GLint value;
      GLint& applied;
    } parameters[] = {{GL_TEXTURE_MIN_FILTER, filter, mApplied[0]},
                      {GL_TEXTURE_MAG_FILTER, filter, mApplied[1]},
                      {GL_TEXTURE_WRAP_S, wrapS, mApplied[2]},
                      {GL_TEXTURE_WRAP_T, wrapT, mApplied[3]}};
    // glTexParameteri acts on the bound texture, so this one must be bound before the call.
    for (const auto& p : parameters) {
      if (p.applied == p.value) continue;
      GL().glTexParameteri(GL_TEXTURE_2D, p.name, p.value);
      p.applied = p.value;
    }
  }
  // Only stores the mode, which reaches GL at the next ApplyParameters. Values other than 0 and 1
  // keep the old one.
  void SetFilter(int mode) override {
    if (mode == 0 || mode == 1) mFilter = mode;
  }
  // Each axis is checked alone: (1, 7) changes S and leaves T as it was.
  void SetWrap(int s, int t) override {
    if (s == 0 || s == 1) mWrapS = s;
    if (t == 0 || t == 1) mWrapT = t;
  }
  void FillRect(int, int, int, int, const TColor&) override {}

  // TTexture's names for the shared members.
  using TTestTexture::GetHeight;
  using TTestTexture::GetWidth;
  using TTestTexture::IsSlow;

 private:
  int mPixelWidth;
  int mPixelHeight;
  // The GL name; it hides the base class's string member of the same name.
  GLuint mName = 0;
  int mFilter = 1;
  int mWrapS = 0;
  int mWrapT = 0;
  // -1 equals none of the values used above, so the first ApplyParameters sends all four.
  GLint mApplied[4] = {-1, -1, -1, -1};
};

}  // namespace FW51::testing
