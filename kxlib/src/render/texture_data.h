#pragma once
// The image state of a surface texture: sizes, flags, the UV rectangle and the storage (a GL
// texture, or 32-bit pixels in main memory for a slow texture). TTextureData is the abstract
// store; TGLESTextureData (gles_texture_data.h) is the one the program creates.
#include <atomic>
#include <cstdint>

#include "core/color32.h"
#include "core/rect.h"
#include "core/str.h"
#include "render/texture.h"

namespace FW51 {

struct TVertexSet;

class TTextureData {
 public:
  // Lock modes (those of TTexture).
  static constexpr int kLockRead = 1;
  static constexpr int kLockWrite = 2;

  struct TFlags {
    uint16_t uvScaled : 1 = 0;       // image smaller than the allocated texture
    uint16_t renderTarget : 1 = 0;   // drawn into (blank kind 1)
    uint16_t hasAlpha : 1 = 0;       // the image has an alpha channel
    uint16_t alphaFromFile : 1 = 0;  // hasAlpha follows the image file
    uint16_t mipmap : 1 = 0;         // option "mipmap" given (recorded only)
    uint16_t slow : 1 = 0;           // image held in main memory, not in GL
    uint16_t cacheKind : 1 = 0;      // blank kinds 2 and 5 (recorded only)
    uint16_t noReload : 1 = 0;       // Restore does not reload
    uint16_t : 1;
    uint16_t blank : 1 = 0;     // created blank: Unload leaves it alone
    uint16_t noRotate : 1 = 0;  // option "norotate" given
  };

  TTextureData() = default;
  virtual ~TTextureData() = default;
  TTextureData(const TTextureData&) = delete;
  TTextureData& operator=(const TTextureData&) = delete;

  // Hooks of the texture's release and restore.
  virtual void Release() = 0;
  virtual void Restore() = 0;
  // Stores width x height 32-bit pixels (rows packed) at the top left of the texture.
  virtual bool Upload(int width, int height, const TColor32* pixels) = 0;
  // Makes storage for an image of the size in the pixel format the specification's options
  // (or the setting "DefaultPixelFormat") ask for; with clear, transparent black.
  virtual bool Create(int width, int height, bool clear) = 0;
  // Copies the source rectangle (null: the whole image) to (x, y) of the destination (null:
  // the display).
  virtual void CopyTo(int x, int y, const TRect* sourceRect, TTextureData* destination) = 0;
  // Transparent black everywhere.
  virtual void Clear() = 0;
  // Lends out the pixels, engine layout, pitch in pixels, until Unlock; mode 1 reads only,
  // 2 writes only, any other both.
  virtual bool Lock(TColor32** pixels, int* pitch, int mode) = 0;
  virtual void Unlock() = 0;
  virtual void Refresh() {}
  // The GL device's unit square; null where there is none.
  virtual TVertexSet* GetQuadVertexSet() { return nullptr; }
  // Image files that need the platform's GPU formats; this store cannot take them.
  virtual bool LoadPVR(const str& file, const str& mask);
  virtual bool LoadWebP(const str& file, bool sixteenBit);

  // Fills the data from the image files of a texture specification and an alpha-mask path
  // (may be empty): resolves, decodes, merges the mask, allocates and uploads. False when there
  // is no such file or it cannot be decoded or stored. (Defined with the surface textures.)
  static bool LoadFromSpec(TTextureData& data, const str& specification, const str& maskPath);

  // The texture specification (image name and options); empty for blank textures.
  str specification;
  // The resolved alpha-mask image; empty when none.
  str maskPath;
  int32_t width = 0;
  int32_t height = 0;
  int32_t allocatedWidth = 0;
  int32_t allocatedHeight = 0;
  // Valid when uvScaled: right = width / allocated width, bottom = height / allocated height.
  TUvRect uv;
  TFlags flags;
  // A surface-texture lock is open. Set and cleared under the renderer's mutex by whichever
  // thread locks; asked without it (a question about what is drawn, on the main thread).
  std::atomic<bool> locked{false};
  // The GL device's unit square (not owned), taken at construction.
  TVertexSet* quad = nullptr;

  // A number no other store has had, made anew whenever the pixels may have changed (made,
  // loaded, written through a lock, cleared, copied or filled into). The writes come from any
  // thread that holds the renderer's mutex; the reads need none.
  uint64_t GetPixelsStamp() const { return pixelsStamp.load(); }

 protected:
  void PixelsChanged();

 private:
  std::atomic<uint64_t> pixelsStamp{NewPixelsStamp()};
  static uint64_t NewPixelsStamp();
};

}  // namespace FW51
