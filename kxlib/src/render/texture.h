#pragma once
// The asset base of every texture kind (surface, proxy, tile, animated): the interface they all
// implement, the quad of a 2D draw, and the class-level lookups by name.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "core/asset.h"
#include "core/color32.h"
#include "core/rect.h"
#include "core/str.h"
#include "core/vec.h"
#include "render/draw_params.h"

namespace FW51 {

class TGLTexture;

// A rectangle in texture coordinates (0 to 1 across the GL texture).
struct TUvRect {
  float left = 0.0f;
  float top = 0.0f;
  float right = 1.0f;
  float bottom = 1.0f;

  friend constexpr bool operator==(const TUvRect& a, const TUvRect& b) = default;
};

class TTexture : public TAsset {
 public:
  // Lock modes.
  static constexpr int kLockRead = 1;
  static constexpr int kLockWrite = 2;
  static constexpr int kLockReadWrite = 3;

  // Kind of CreateRenderTexture that can be drawn into.
  static constexpr int kRenderTargetKind = 1;

  const char* GetClassName() const override;
  bool IsKindOf(const void* classId) const override;
  bool IsA(const void* classId) const override;
  static const void* ClassId();

  // Draws the whole texture centred (or as the flags say) at x, y, scaled and turned by
  // rotation radians; nothing outside the renderer's 2D mode.
  virtual void DrawAt(float x, float y, float alpha, float scale, float rotation, int flags);
  virtual void Draw(const TDrawParams& params) = 0;
  // Copies sourceRect (null: the whole texture) to x, y of the destination (null: the screen).
  virtual void CopyTo(int x, int y, const TRect* sourceRect,
                      const std::shared_ptr<TTexture>& destination) = 0;
  // Lends out the pixels (32-bit, pitch in pixels) until Unlock; false when it cannot.
  virtual bool Lock(TColor32** pixels, int* pitch, int mode) = 0;
  virtual void Unlock() = 0;
  virtual bool IsLocked() const;
  // Pixels.
  virtual unsigned GetWidth() = 0;
  virtual unsigned GetHeight() = 0;
  virtual str GetName() const = 0;
  // Kept in main memory only: cannot be bound for drawing.
  virtual bool IsSlow() = 0;
  virtual bool IsRenderTarget() const = 0;
  virtual bool HasAlpha() = 0;
  // Fills the texture with transparent black.
  virtual void Clear() = 0;
  // Writes the pixels to a ".png" or ".jpg" file; quality 0-1 for JPEG.
  virtual bool Save(const str& path, float quality) = 0;
  // The four corners of the draw's quad (top left, top right, bottom right, bottom left before
  // flips) in the parameters' space, and the texture rectangle they show (uv may be null).
  virtual void GetQuad(const TDrawParams& params, TVec2 corners[4], TUvRect* uv);
  virtual bool IsRotated() const;
  virtual bool IsRotationDisabled() const;
  virtual bool IsProxy() const;
  virtual bool IsSurface() const;
  // An animated texture (a sheet of frames, each a proxy) answers true, and its current frame's
  // texture (null when it shows none); any other texture false and null.
  virtual bool IsAnimated() const;
  virtual std::shared_ptr<TTexture> GetCurrentFrameTexture();
  // Where this texture's pixels lie in the GL texture that is bound for it, when that is not
  // the whole GL texture (a proxy's rectangle in its atlas, an image inside a larger texture).
  // False, and the outputs untouched, when it is the whole. Either output may be null.
  virtual bool GetSourceRect(TUvRect* rect, bool* rotated) = 0;
  // The GL side a draw with this texture binds (loading it first when needed): a surface's own
  // data, a proxy's source's. Null when there is nothing to bind.
  virtual TGLTexture* GetGLTexture();
  // Whether a draw with these parameters shows a texel at the point (in the parameters'
  // space): one of the quad's texels whose alpha, times the draw's, is at least a half. The
  // texture's alpha is read at the first question and again after its pixels change; a texture
  // without alpha needs no reading. One whose pixels cannot be read (a render target, a lock
  // that fails) answers by its quad alone, and so does a locked one until a later question.
  virtual bool IsDrawnAt(const TDrawParams& params, const TVec2& point);

  // Makes the file-backed texture of a name (with options), unloaded; null when there is no
  // such image.
  using TFileTextureMaker = std::shared_ptr<TTexture> (*)(const str& name);

  // The cached texture of exactly that name; otherwise what the file-texture maker gives for
  // it. Null when neither has one.
  static std::shared_ptr<TTexture> Get(const str& name);
  // Installed by the file-backed texture kind; null removes it. Answers the previous one.
  static TFileTextureMaker SetFileTextureMaker(TFileTextureMaker maker);
  // The cached texture of exactly that name only, else null.
  static std::shared_ptr<TTexture> Find(const str& name);
  // The cached texture named image + "." + mask; otherwise the image with the mask's red
  // channel as alpha (unloaded). Null when either image file is missing.
  static std::shared_ptr<TTexture> GetMasked(const str& image, const str& mask);
  // The device's largest texture side in pixels; asked from GL once per device, then cached.
  static int GetMaxTextureSize();
  // Forgets the cached size: a device that comes or goes may allow another one.
  static void ForgetMaxTextureSize();
  // Reads "::assets/textureflags.xml" into the texture-flags table; a missing or malformed
  // file leaves the table empty.
  static void LoadTextureFlags();
  // The option text filed for a texture name (without options), "" when there is none.
  static str GetTextureFlags(const str& name);
  static const std::map<str, str>& GetTextureFlagsTable();
  // Flips mirror inside the quad from now on, whatever the flags say.
  static void SetNoFlipCenter();
  static bool IsNoFlipCenter();

  // Adds the texture files' rows (jpg, png, jp2, pvr, pvz, pv7, wbp) to the asset manager's
  // loader table. Runs once at start-up by itself; calling it again changes nothing.
  static void RegisterAssetLoaders();

 protected:
  TTexture() = default;
  // A number that changes whenever the pixels may have changed, by whatever road (a load, a
  // lock for writing, a clear, a copy or a fill into them); IsDrawnAt reads the alpha again
  // when it differs from the one it was read at. Kinds without pixels of their own answer 0.
  virtual uint64_t GetPixelsStamp();

 private:
  // What IsDrawnAt knows of the pixels.
  enum class TDrawnTexels : uint8_t {
    kUnread,      // nothing yet, or the pixels changed since
    kUnreadable,  // answers by the quad
    kOpaque,      // no alpha: every texel has the draw's
    kAlpha,       // drawnAlpha holds the alpha
  };
  // The raw alpha (0 to 255) of every texel, row by row, as read at drawnTexelsStamp; the
  // threshold of a half, times the draw's alpha, is applied at each question.
  std::vector<uint8_t> drawnAlpha;
  int drawnAlphaWidth = 0;
  TDrawnTexels drawnTexels = TDrawnTexels::kUnread;
  uint64_t drawnTexelsStamp = 0;
  // What the pixels tell now, read when unread or changed (never kUnread); a locked texture is
  // not read, and answers by its quad until a later question.
  TDrawnTexels ReadDrawnTexels();
};

}  // namespace FW51
