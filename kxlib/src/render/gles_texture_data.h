#pragma once
// Texture data on OpenGL ES 1.1: a GL texture of power-of-two size in the pixel format the
// texture's options choose, or, for a slow texture, the image as 32-bit pixels in main memory.
// Every GL call goes through the calling thread's GL state cache, which must be the thread that
// owns the GL context. Pixels handed in and out are always in the engine's layout (bytes blue,
// green, red, alpha); they are converted for GL on the CPU.
#include <cstdint>
#include <vector>

#include "render/gl_texture.h"
#include "render/texture_data.h"
#include "render/texture_pixels.h"

namespace FW51 {

class TGLESTextureData : public TTextureData, public TGLTexture {
 public:
  // A texture parameter not set yet.
  static constexpr int32_t kUnsetParameter = static_cast<int32_t>(0xEEEEEEEE);

  // Empty: no GL texture, no pixels; takes the GL device's unit square when a device exists.
  TGLESTextureData();
  // Frees the pixels and deletes the GL texture inside the GL context guard.
  ~TGLESTextureData() override;

  void Release() override {}
  void Restore() override {}
  bool Upload(int width, int height, const TColor32* pixels) override;
  bool Create(int width, int height, bool clear) override;
  void CopyTo(int x, int y, const TRect* sourceRect, TTextureData* destination) override;
  void Clear() override;
  bool Lock(TColor32** pixels, int* pitch, int mode) override;
  void Unlock() override;
  TVertexSet* GetQuadVertexSet() override { return quad; }
  // Decodes a WebP file straight into a GL texture (16-bit: 4-4-4-4 with alpha, else 5-6-5).
  // False, with a trace line, when it cannot be read or is too large for GL.
  bool LoadWebP(const str& file, bool sixteenBit) override;
  // Reads a PVR file (PVRTC decoded to RGBA) into a GL texture, or into slow pixels for a slow
  // texture. False, with a trace line, when it cannot be read. (Defined with the PVR reader.)
  bool LoadPVR(const str& file, const str& mask) override;

  // Makes the storage for width x height in the GL format and type: slow pixels when the size
  // passes the maximum texture size (or the texture is slow), else a GL texture of
  // power-of-two sides of at least 4. An opaque RGBA byte texture is stored as RGB. False, with
  // a trace line, only for sizes outside what an image may have.
  bool Allocate(int width, int height, bool clear, uint32_t glFormat, uint32_t glType);

  // The GL side, for the state cache, the framebuffer object and the GL device.
  uint32_t GetGLName() const override { return mGLName; }
  bool IsSlow() const override { return flags.slow; }
  str GetName() const override { return specification; }
  int GetWidth() const override { return width; }
  int GetHeight() const override { return height; }
  void ApplyParameters() override;
  // 1 linear, 0 nearest; other modes change nothing.
  void SetFilter(int mode) override;
  bool IsFilterLinear() const override;
  int GetStorageWidth() const override { return allocatedWidth; }
  int GetStorageHeight() const override { return allocatedHeight; }
  bool IsOpaque() const override;
  // Per axis: 0 clamp to edge, 1 repeat, 2 mirrored repeat (repeat where GL lacks it); other
  // modes change nothing.
  void SetWrap(int s, int t) override;
  // Fills the pixels left..right, top..bottom (inclusive, clipped to the image) with the colour;
  // opaque for a texture without alpha.
  void FillRect(int left, int top, int right, int bottom, const TColor& color) override;

  // The index of a texture parameter in the wanted and applied tables; -1, with a trace line,
  // for any other enum.
  static int GlTexParamToIdx(uint32_t name);

  TPixelFormat GetPixelFormat() const { return mPixelFormat; }
  uint32_t GetGLFormat() const { return mGLFormat; }
  uint32_t GetGLType() const { return mGLType; }
  // The slow pixels (allocated width x allocated height), null for a GL texture.
  TColor32* GetSlowPixels() { return mSlowPixels.empty() ? nullptr : mSlowPixels.data(); }
  int32_t GetWantedParameter(int index) const { return mWanted[index]; }
  int32_t GetAppliedParameter(int index) const { return mApplied[index]; }

 private:
  // glTexSubImage2D of width x height pixels (rows sourcePitch apart) at (x, y), converted to
  // this texture's format and type; clipped to the texture.
  bool UploadRect(int x, int y, int width, int height, const TColor32* pixels, int sourcePitch);
  // Draws the source rectangle of this GL texture as one quad at (x, y) of the target (null:
  // the display) of the given size.
  void DrawAsQuad(int x, int y, const TRect& sourceRect, TGLESTextureData* target, int targetWidth,
                  int targetHeight);
  void DeleteGLTexture();
  void SetParameter(uint32_t name, int32_t value);

  uint32_t mGLName = 0;
  int32_t mWanted[4] = {kUnsetParameter, kUnsetParameter, kUnsetParameter, kUnsetParameter};
  int32_t mApplied[4] = {kUnsetParameter, kUnsetParameter, kUnsetParameter, kUnsetParameter};
  // The read-back pixels of a GL lock.
  std::vector<TColor32> mLockBuffer;
  // Null while no lock is open.
  TColor32* mLocked = nullptr;
  std::vector<TColor32> mSlowPixels;
  int mLockMode = 0;
  TPixelFormat mPixelFormat = kPixelFormat8888;
  uint32_t mGLFormat;
  uint32_t mGLType;
};

}  // namespace FW51
