#pragma once
// What the GL state cache, the framebuffer object and the GL device need of a texture's GL side.
// The GL texture data (TGLESTextureData) implement it; the state cache keeps plain pointers to
// it as its wanted, applied and render-target textures.
#include <cstdint>

#include "core/color.h"
#include "core/str.h"

namespace FW51 {

class TGLTexture {
 public:
  // The GL texture name; 0 when there is none.
  virtual uint32_t GetGLName() const = 0;
  // True when the image lives in main memory only (no GL texture): never a render target.
  virtual bool IsSlow() const = 0;
  // The texture's name for messages (its specification); may be empty.
  virtual str GetName() const = 0;
  // Image size in pixels.
  virtual int GetWidth() const = 0;
  virtual int GetHeight() const = 0;
  // Passes the wanted sampling parameters that differ from the applied ones to GL; called by
  // the state cache while this texture is bound.
  virtual void ApplyParameters() = 0;
  // Wanted sampling: filter 1 linear, 0 nearest; wrap 0 clamp to edge, 1 repeat, per axis.
  virtual void SetFilter(int mode) = 0;
  virtual void SetWrap(int s, int t) = 0;
  // Whether the wanted filter is linear, and the GL texture's own size (texture coordinates 0
  // to 1 span it; an image may use only part of it).
  virtual bool IsFilterLinear() const { return false; }
  virtual int GetStorageWidth() const { return GetWidth(); }
  virtual int GetStorageHeight() const { return GetHeight(); }
  // True when the texture has no alpha channel: every texel is opaque.
  virtual bool IsOpaque() const { return false; }
  // Fills the pixels of the rectangle, as the device's FillRect received it, with the colour.
  virtual void FillRect(int left, int top, int right, int bottom, const TColor& color) = 0;

 protected:
  ~TGLTexture() = default;
};

}  // namespace FW51
