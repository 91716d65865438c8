#pragma once
// Textures made from image files (by texture specification: an image name, optionally "?" and
// options) and blank textures that code draws into. A TSurfaceTexture owns one GL texture data
// and forwards most of its work to it. TNullTexture is the one shared texture with no image.
#include <memory>
#include <utility>

#include "render/gles_texture_data.h"
#include "render/texture.h"

namespace FW51 {

class TSurfaceTexture : public TTexture {
 public:
  // Blank kinds.
  static constexpr int kBlankPlain = 0;
  static constexpr int kBlankRenderTarget = 1;
  static constexpr int kBlankCache = 2;
  static constexpr int kBlankSlow = 3;
  static constexpr int kBlankNoReload = 4;
  static constexpr int kBlankNoReloadCache = 5;

  TSurfaceTexture();
  ~TSurfaceTexture() override;

  static const void* ClassId();
  const char* GetClassName() const override;
  bool IsKindOf(const void* classId) const override;
  bool IsA(const void* classId) const override;

  // Drops the image (a blank or locked texture is kept) and goes back to unloaded.
  void Unload() override;
  void Release() override;
  void Restore() override;
  bool DoLoad() override;

  void Draw(const TDrawParams& params) override;
  void CopyTo(int x, int y, const TRect* sourceRect,
              const std::shared_ptr<TTexture>& destination) override;
  bool Lock(TColor32** pixels, int* pitch, int mode) override;
  void Unlock() override;
  bool IsLocked() const override;
  unsigned GetWidth() override;
  unsigned GetHeight() override;
  str GetName() const override;
  bool IsSlow() override;
  bool IsRenderTarget() const override;
  bool HasAlpha() override;
  void Clear() override;
  bool Save(const str& path, float quality) override;
  bool IsRotationDisabled() const override;
  bool IsSurface() const override;
  bool GetSourceRect(TUvRect* rect, bool* rotated) override;
  TGLTexture* GetGLTexture() override;
  // The allocated size (the GL texture's, or the image's for a slow texture), loading first.
  virtual std::pair<int, int> GetSurfaceSize();
  // Called after a successful load or blank creation.
  virtual void OnLoaded();

  // The texture of a name or specification; null when no image file exists, or when load is
  // true and loading failed. Without load the asset manager takes it for loading.
  static std::shared_ptr<TSurfaceTexture> Get(const str& name, bool load);
  // Makes surface textures the kind TTexture::Get makes of image files.
  static void InstallFileTextureMaker();
  // The image with the mask image's red channel as alpha, filed under name + "?mask=" + mask.
  static std::shared_ptr<TSurfaceTexture> GetMasked(const str& name, const str& mask, bool load);
  // An empty, unloaded texture; filed with the asset manager under the name (the anonymous name
  // when empty) unless noRegister.
  static std::shared_ptr<TSurfaceTexture> Create(const str& name, bool noRegister);
  // An unloaded texture that reads the image of the specification when it is first loaded,
  // whether or not the file is there yet; not filed with the asset manager.
  static std::shared_ptr<TSurfaceTexture> CreateForFile(const str& specification);
  // A blank texture of the size (kinds above); null when it cannot be made.
  static std::shared_ptr<TSurfaceTexture> CreateBlank(int width, int height, bool alpha, int kind,
                                                      bool noRegister, bool clear, const str& name);
  // The same in 16 bits: RGBA 4-4-4-4 with alpha, RGB 5-6-5 without.
  static std::shared_ptr<TSurfaceTexture> CreateBlank16(int width, int height, bool alpha, int kind,
                                                        bool noRegister, bool clear,
                                                        const str& name);
  // The specification with its image file's extension, or "" when there is no such file.
  static str ResolveImageFile(const str& specification);
  // "<address in lower-case hex>:tex:r".
  static str MakeAnonymousName(const void* address);
  // The surface that holds a texture's pixels: itself, or a proxy's source's; else null.
  static std::shared_ptr<TSurfaceTexture> FromTexture(const std::shared_ptr<TTexture>& texture);
  static TSurfaceTexture* FromTexturePtr(TTexture* texture);

  TGLESTextureData* GetData() { return mData.get(); }

 protected:
  // The stamp of the data's pixels; a load with new data gives a new one.
  uint64_t GetPixelsStamp() override;

 private:
  void LoadIfNeeded();
  void UpdateUvScale();
  // Ends the blank creation: UV scale, OnLoaded, loaded.
  std::shared_ptr<TSurfaceTexture> FinishBlank(bool created);
  static std::shared_ptr<TSurfaceTexture> MakeBlank(int width, int height, bool alpha, int kind,
                                                    bool noRegister, const str& name);

  std::unique_ptr<TGLESTextureData> mData;
  // The renderer mutex taken by Lock, released by Unlock.
  bool mHoldsMutex = false;
};

// The texture with no image: draws nothing, answers 0 or false.
class TNullTexture : public TTexture {
 public:
  static std::shared_ptr<TNullTexture> GetInstance();

  static const void* ClassId();
  const char* GetClassName() const override;
  bool IsKindOf(const void* classId) const override;
  void Draw(const TDrawParams&) override {}
  void CopyTo(int, int, const TRect*, const std::shared_ptr<TTexture>&) override {}
  bool Lock(TColor32**, int*, int) override { return false; }
  void Unlock() override {}
  unsigned GetWidth() override { return 0; }
  unsigned GetHeight() override { return 0; }
  str GetName() const override { return str(); }
  bool IsSlow() override { return false; }
  bool IsRenderTarget() const override { return false; }
  bool HasAlpha() override { return false; }
  void Clear() override {}
  bool Save(const str&, float) override { return false; }
  bool IsRotationDisabled() const override { return true; }
  bool GetSourceRect(TUvRect*, bool*) override { return false; }
};

}  // namespace FW51
