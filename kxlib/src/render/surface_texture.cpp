/*
 * Turns an image specification, a file name with options after a "?", into a texture, and draws,
 * copies, locks, saves and creates such textures. Get and GetMasked only record the specification
 * and mask path. The file is decoded when a load runs DoLoad, which calls LoadFromSpec to resolve
 * the name, decode, merge a mask and upload, and many accessors start that load through
 * LoadIfNeeded. Blank textures skip the file path: MakeBlank sets their flags and FinishBlank
 * marks them loaded. Pixel access is shared with the renderer through its mutex, which a
 * successful Lock holds until Unlock.
 */
#include "render/surface_texture.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cstdint>

#include "core/asset_manager.h"
#include "core/file.h"
#include "core/format.h"
#include "core/platform.h"
#include "core/system.h"
#include "core/thread.h"
#include "render/display.h"
#include "render/draw_cache.h"
#include "render/effect.h"
#include "render/jp2_image.h"
#include "render/jpeg_image.h"
#include "render/pal_mask.h"
#include "render/png_image.h"
#include "render/proxy_texture.h"
#include "render/renderer.h"
#include "render/vertex_set.h"

namespace FW51 {
namespace {

// The order is the search order of ResolveImageFile when a name has no usable extension, so with
// both hero.jpg and hero.png on disk, "hero" resolves to hero.jpg. Each entry is four characters
// long, which the tail comparison there relies on.
constexpr const char* kImageExtensions[] = {".pv7", ".pvz", ".pvr", ".wbp", ".jpg", ".png", ".jp2"};
constexpr const char* kAnonymousNameFormat = "%x:tex:r";
constexpr const char* kMaskOption = "?mask=";
constexpr const char* kMergePalFailed = "ERROR: Failed to merge %s mask file into %s texture.";
constexpr const char* kMaskSizeDiffers =
    "ERROR: Attempting to merge two textures that don't have identical dimensions! [%s][%s]";
constexpr const char* kSaveKinds = "TSurfaceTexture::Save only supports .jpg and .png files";
constexpr const char* kSettingAutoSlow = "autoslow";
constexpr const char* kSettingCulling = "softwaretextureculling";

bool Contains(const str& text, const char* what) { return text.Find(what) >= 0; }

// The text before the first "?" and the text from it on ("" when there is none).
std::pair<str, str> SplitOptions(const str& specification) {
  // For "a.png?slow" this gives "a.png" and "?slow". Keeping the "?" lets ResolveImageFile glue
  // the options back on unchanged, while LoadFromSpec skips it with Mid(1).
  const int question = specification.FindChar('?');
  if (question < 0) return {specification, str()};
  return {specification.Mid(0, question), specification.Mid(question)};
}

// A decoded image with the release its reader asks for.
struct TImage {
  using TFree = void (*)(TColor32*);
  TColor32* pixels = nullptr;
  int width = 0;
  int height = 0;
  // Set before the decoder runs, so pixels that a failing decoder left behind are still released
  // by the destructor.
  TFree free = nullptr;

  TImage() = default;
  // A copy would share the pixel pointer and release it twice.
  TImage(const TImage&) = delete;
  TImage& operator=(const TImage&) = delete;
  ~TImage() {
    if (pixels && free) free(pixels);
  }
};

// The options of a specification, in the order they are looked for.
struct TOptions {
  bool slow = false;
  bool noRotate = false;
  bool noAlpha = false;
  bool alpha = false;
  bool mipmap = false;
  bool webp16 = false;
  str mask;
};

// Takes the options by value because the mask option is cut out of the local string during
// parsing. Options are found by substring, not by splitting at commas.
TOptions ParseOptions(str options) {
  TOptions parsed;
  parsed.slow = Contains(options, "slow") || Contains(options, "simple");
  parsed.noRotate = Contains(options, "norotate");
  parsed.noAlpha = Contains(options, "noalpha");
  // "noalpha" contains "alpha", so the plain option counts only when the negative one is absent.
  parsed.alpha = !parsed.noAlpha && Contains(options, "alpha");
  parsed.mipmap = Contains(options, "mipmap");
  const int mask = options.Find("mask=");
  if (mask >= 0) {
    // For "alpha,mask=foo.png,mipmap" the option is found at 6, so start is 11 and end stops at
    // the comma at 18. The mask is "foo.png", and erasing 18 - 6 + 1 = 13 characters leaves
    // "alpha,mipmap".
    const int start = mask + 5;
    int end = start;
    while (end < options.Length() && options.GetChar(end) != ',' && options.GetChar(end) != '?') {
      ++end;
    }
    parsed.mask = options.Mid(start, end - start);
    // The option and the separator behind it go before "webp16bit" is looked for.
    const int count = end - mask + (end < options.Length() ? 1 : 0);
    options.Erase(mask, count);
  }
  parsed.webp16 = Contains(options, "webp16bit");
  return parsed;
}

// Sets every pixel's alpha to the mask's red channel over the rows and columns both have.
void MergeImageMask(TImage& image, const TImage& mask) {
  // Clamping to the smaller size keeps both index calculations in bounds when the sizes differ.
  // Pixels outside the overlap keep the alpha they had.
  const int width = std::min(image.width, mask.width);
  const int height = std::min(image.height, mask.height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      TColor32& pixel = image.pixels[static_cast<size_t>(y) * image.width + x];
      const uint32_t red = (mask.pixels[static_cast<size_t>(y) * mask.width + x] >> 16) & 0xFF;
      // Alpha sits in the top byte and red in the one below it. An image pixel 0xFF102030 with a
      // mask pixel 0xFF80FFFF has red 0x80 and becomes 0x80102030.
      pixel = (pixel & 0x00FFFFFFu) | red << 24;
    }
  }
}

bool DecodeMask(const str& path, TImage& mask) {
  if (Contains(path, ".png")) {
    bool alpha = false;
    mask.free = FreePngPixels;
    return LoadPng(path.c_str(), &mask.pixels, &mask.width, &mask.height, &alpha);
  }
  if (Contains(path, ".jpg")) {
    mask.free = FreeJpegPixels;
    return LoadJpeg(path.c_str(), &mask.pixels, &mask.width, &mask.height);
  }
  // Any other kind gives an empty mask.
  return true;
}

TMutex* RendererMutex() {
  // Looked up on each call; null means there is no renderer data, and callers then go on without
  // locking.
  TRendererData* data = TRendererData::GetInstance();
  return data ? &data->mutex : nullptr;
}

// Holds the renderer mutex (when a renderer exists) for a scope.
class TRendererLock {
 public:
  TRendererLock() : mMutex(RendererMutex()) {
    if (mMutex) mMutex->Lock(-1);
  }
  ~TRendererLock() { Unlock(); }
  TRendererLock(const TRendererLock&) = delete;
  TRendererLock& operator=(const TRendererLock&) = delete;
  void Unlock() {
    if (mMutex) mMutex->Unlock();
    // Forgetting the mutex makes a second call harmless, so the destructor does not unlock again
    // after an early Unlock.
    mMutex = nullptr;
  }

 private:
  TMutex* mMutex;
};

// Compares the bounding box of the four corners with the clip rectangle, so a rotated quad may be
// kept although none of it shows, but a visible one is not dropped.
bool QuadIsCulled(const TVec2 corners[4], const TRenderer& renderer) {
  TRect clip = renderer.GetClipRect();
  // An empty clip rectangle counts as no clipping here, so nothing is culled.
  if (clip.right <= clip.left) return false;
  if (const TRect* viewport = renderer.GetViewport()) {
    // Moves the clip rectangle into coordinates relative to the viewport: with the viewport's left
    // at 100, a clip from 150 to 250 becomes 50 to 150.
    clip = TRect(clip.left - viewport->left, clip.top - viewport->top, clip.right - viewport->left,
                 clip.bottom - viewport->top);
  }
  float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
  for (int i = 1; i < 4; ++i) {
    minX = std::min(minX, corners[i].x);
    maxX = std::max(maxX, corners[i].x);
    minY = std::min(minY, corners[i].y);
    maxY = std::max(maxY, corners[i].y);
  }
  // The comparisons are strict, so a quad that merely touches an edge is still drawn.
  return minX > clip.right || maxX < clip.left || minY > clip.bottom || maxY < clip.top;
}

std::shared_ptr<TTexture> MakeFileTexture(const str& name) {
  // With load false, Get still returns null for a name that resolves to no file, but does not turn
  // a failed load into null.
  return TSurfaceTexture::Get(name, false);
}

}  // namespace

// Lets the base class make surface textures from file names without naming this class itself.
void TSurfaceTexture::InstallFileTextureMaker() { TTexture::SetFileTextureMaker(MakeFileTexture); }

// ---------------------------------------------------------------------------------------------
// Loading from a specification

bool TTextureData::LoadFromSpec(TTextureData& data, const str& specification, const str& maskPath) {
  // A local copy, because an option in the specification or a mask file found beside a JPEG may
  // replace it, and because DoLoad passes the data's own maskPath, which is written further down.
  str mask = maskPath;
  str imageName = specification;
  bool webp16 = false;
  bool noAlpha = false;
  if (specification.FindChar('?') >= 0) {
    const auto [base, options] = SplitOptions(specification);
    const TOptions parsed = ParseOptions(options.Mid(1));
    imageName = base;
    if (parsed.slow) data.flags.slow = true;
    if (parsed.noRotate) data.flags.noRotate = true;
    if (parsed.noAlpha) {
      data.flags.hasAlpha = false;
      // Clearing alphaFromFile keeps the decoder's own alpha result from overriding the option
      // later on.
      data.flags.alphaFromFile = false;
      noAlpha = true;
    }
    if (parsed.alpha) {
      data.flags.hasAlpha = true;
      data.flags.alphaFromFile = false;
    }
    if (parsed.mipmap) data.flags.mipmap = true;
    if (!parsed.mask.IsEmpty()) {
      // Handled after the alpha options, so a mask turns alpha on even when "noalpha" is also
      // given. It also takes the place of the mask path passed in.
      data.flags.hasAlpha = true;
      data.flags.alphaFromFile = false;
      mask = parsed.mask;
    }
    webp16 = parsed.webp16;
  }

  const str file = TSurfaceTexture::ResolveImageFile(imageName);
  // Option flags are already stored in the data at this point, so a failed load leaves them
  // changed.
  if (file.IsEmpty()) return false;
  if (!mask.IsEmpty()) {
    mask = TSurfaceTexture::ResolveImageFile(mask);
    if (mask.IsEmpty()) return false;
  }

  // These formats are handed over whole, with the mask path, and skip the decoding, mask merge and
  // size check below.
  if (Contains(file, ".pv7") || Contains(file, ".pvz") || Contains(file, ".pvr")) {
    data.specification = specification;
    data.maskPath = mask;
    return data.LoadPVR(file, mask);
  }

  TImage image;
  bool palMask = false;
  bool decoded = false;
  if (Contains(file, ".png")) {
    bool fileAlpha = false;
    image.free = FreePngPixels;
    decoded = LoadPng(file.c_str(), &image.pixels, &image.width, &image.height, &fileAlpha);
    if (decoded && data.flags.alphaFromFile) data.flags.hasAlpha = fileAlpha;
  } else if (Contains(file, ".wbp")) {
    return data.LoadWebP(file, webp16);
  } else if (Contains(file, ".jpg")) {
    const str stem = file.Mid(0, file.Find(".jpg"));
    // Without an explicit mask, a JPEG picks up a neighbour by name: for "hero.jpg" first
    // hero.mask.png, then hero.mask.pal. With "noalpha" the mask is still merged into the pixels,
    // but the texture is not flagged as having alpha.
    if (mask.IsEmpty() && FileExists(stem + ".mask.png")) {
      mask = stem + ".mask.png";
      if (!noAlpha) data.flags.hasAlpha = true;
    }
    if (mask.IsEmpty() && FileExists(stem + ".mask.pal")) {
      mask = stem + ".mask.pal";
      palMask = true;
      if (!noAlpha) data.flags.hasAlpha = true;
    }
    image.free = FreeJpegPixels;
    decoded = LoadJpeg(file.c_str(), &image.pixels, &image.width, &image.height);
  } else if (Contains(file, ".jp2")) {
    bool fileAlpha = false;
    image.free = FreeJp2Pixels;
    decoded = LoadJp2(file, &image.pixels, &image.width, &image.height, &fileAlpha);
    if (decoded && data.flags.alphaFromFile) data.flags.hasAlpha = fileAlpha;
    // Restore checks this flag and then does not read the file again.
    data.flags.noReload = true;
  }
  if (!decoded || !image.pixels) return false;

  if (!mask.IsEmpty()) {
    if (palMask) {
      // A palette mask is written straight into the decoded pixels, and its failure fails the
      // whole load, unlike a size mismatch of an image mask.
      if (!MergePalMask(mask, image.pixels, image.width, image.height)) {
        TSystem::DebugOut(Format(kMergePalFailed, mask, file));
        return false;
      }
    } else {
      TImage maskImage;
      if (!DecodeMask(mask, maskImage)) return false;
      // A mismatch is only reported; loading goes on and the overlapping area is merged.
      if (maskImage.width != image.width || maskImage.height != image.height) {
        TSystem::DebugOut(Format(kMaskSizeDiffers, specification, maskPath));
      }
      if (maskImage.pixels) MergeImageMask(image, maskImage);
    }
  }

  const int maxSize = TTexture::GetMaxTextureSize();
  // An image over the size limit is refused unless it is flagged slow or the setting allows
  // flagging it here. Draw skips slow textures, so such an image loads but is not drawn by it.
  if ((image.width > maxSize || image.height > maxSize) && !data.flags.slow) {
    if (!TPlatform::GetSettingBool(kSettingAutoSlow)) return false;
    data.flags.slow = true;
  }

  data.specification = specification;
  data.maskPath = mask;
  if (!data.Create(image.width, image.height, false)) return false;
  // These hold the image's own size, which may be smaller than the allocated size; UpdateUvScale
  // derives the used part of the texture from the two.
  data.width = image.width;
  data.height = image.height;
  return data.Upload(image.width, image.height, image.pixels);
}

// ---------------------------------------------------------------------------------------------
// TSurfaceTexture

TSurfaceTexture::TSurfaceTexture() : mData(std::make_unique<TGLESTextureData>()) {}

TSurfaceTexture::~TSurfaceTexture() {
  // A texture destroyed while locked would otherwise leave the renderer mutex held. This must come
  // before the data goes away.
  if (mData && mData->locked) Unlock();
  if (mData && mData->specification.IsEmpty()) {
    if (TAssetManager* manager = TAssetManager::GetInstance()) {
      // Only our own entry: the name may have been taken over since.
      if (!manager->GetAsset(MakeAnonymousName(this))) {
        manager->RemoveAsset(MakeAnonymousName(this));
      }
    }
  }
}

const void* TSurfaceTexture::ClassId() {
  // The function's own address serves as an identifier unique to the class, so no id needs to be
  // assigned by hand.
  return reinterpret_cast<const void*>(&TSurfaceTexture::ClassId);
}

const char* TSurfaceTexture::GetClassName() const { return "TSurfaceTexture"; }

bool TSurfaceTexture::IsKindOf(const void* classId) const {
  return classId == ClassId() || TTexture::IsKindOf(classId);
}

bool TSurfaceTexture::IsA(const void* classId) const { return IsKindOf(classId); }

void TSurfaceTexture::LoadIfNeeded() {
  // Only the not-loaded state starts a load, so a texture whose load failed is not tried again on
  // every access.
  if (GetState() == kNotLoaded) Load();
}

void TSurfaceTexture::UpdateUvScale() {
  TTextureData& d = *mData;
  if (d.width == d.allocatedWidth && d.height == d.allocatedHeight) {
    d.flags.uvScaled = false;
    return;
  }
  d.flags.uvScaled = true;
  // An image of 100 by 60 in an allocation of 128 by 64 gives right 0.78125 and bottom 0.9375, so
  // sampling stops where the image ends.
  d.uv.right = static_cast<float>(d.width) / static_cast<float>(d.allocatedWidth);
  d.uv.bottom = static_cast<float>(d.height) / static_cast<float>(d.allocatedHeight);
}

void TSurfaceTexture::Unload() {
  if (!mData) return;
  // Blank textures have no file to come back from, and a locked one has pixels and possibly the
  // mutex in use, so both are kept as they are.
  if (mData->flags.blank || mData->locked) return;
  // Replacing the whole data object drops the pixels and sizes. The flags set by options come back
  // when the kept specification is parsed at the next load.
  auto fresh = std::make_unique<TGLESTextureData>();
  fresh->specification = mData->specification;
  fresh->flags.alphaFromFile = mData->flags.alphaFromFile;
  mData = std::move(fresh);
  SetState(kNotLoaded);
}

void TSurfaceTexture::Release() {
  if (mData) mData->Release();
}

void TSurfaceTexture::Restore() {
  if (!mData) return;
  mData->Restore();
  // Textures without a specification, such as blank ones, have no file to read, so only the data's
  // own Restore applies to them.
  if (mData->flags.noReload || mData->specification.IsEmpty()) return;
  Reload(false);
}

// Does the work of a load. The UV scale can be computed only after LoadFromSpec has set both the
// image size and the allocated size.
bool TSurfaceTexture::DoLoad() {
  if (!mData) return false;
  if (!TTextureData::LoadFromSpec(*mData, mData->specification, mData->maskPath)) return false;
  UpdateUvScale();
  OnLoaded();
  return true;
}

void TSurfaceTexture::Draw(const TDrawParams& params) {
  LoadIfNeeded();
  if (!mData) return;
  TRenderer* renderer = TRenderer::FindInstance();
  // Drawing works only in the renderer's 2D mode; slow textures and fully transparent draws are
  // dropped before any effect state is touched.
  if (!renderer || !renderer->IsIn2d() || mData->flags.slow || params.alpha == 0.0f) return;

  std::shared_ptr<T2dEffect>& effect = renderer->Get2dEffect();
  // The effect's texture is set only when it differs, which avoids needless state changes over a
  // run of sprites from one texture.
  if (effect->GetTexture().get() != this) {
    effect->SetTexture(std::static_pointer_cast<TTexture>(shared_from_this()));
  }
  const int previousBlend = effect->GetBlendMode();
  // A blend mode of -1 keeps the current one. Any other value lasts for this draw alone and is put
  // back at the end.
  if (params.blendMode != -1) effect->SetBlendMode(params.blendMode);

  TVec2 corners[4];
  TUvRect uv;
  GetQuad(params, corners, &uv);
  // The setting is read once, at the first draw that gets here; later changes to it have no
  // effect.
  static const bool culling = TPlatform::GetSettingBool(kSettingCulling);
  if (!culling || !QuadIsCulled(corners, *renderer)) {
    const TVec2 uvPoints[2] = {{uv.left, uv.top}, {uv.right, uv.bottom}};
    TColorTexturedVertex vertices[4];
    BuildSpriteQuad(vertices, corners, uvPoints, params.alpha, params.tint);
    renderer->DrawVertices(TRenderer::kTriangleFan,
                           TVertexSet{TVertexSet::kSprite, vertices, 4, 0});
  }
  if (params.blendMode != -1 && previousBlend != -1) effect->SetBlendMode(previousBlend);
}

// Copies a part of this texture to another texture, or to the screen when the destination is null.
// The rectangle is clipped to the source and then to the destination, and nothing is copied if it
// ends up empty.
void TSurfaceTexture::CopyTo(int x, int y, const TRect* sourceRect,
                             const std::shared_ptr<TTexture>& destination) {
  LoadIfNeeded();
  if (!mData) return;
  TRendererLock lock;
  TSurfaceTexture* target = FromTexturePtr(destination.get());
  // A destination that is given but has no surface behind it must stop here, or its null target
  // would be taken for the screen.
  if (destination && !target) return;
  const TRenderer* renderer = TRenderer::FindInstance();
  // On thread 0 the copy is refused while the renderer is drawing.
  if (renderer && renderer->IsDrawing() && TThread::GetCurrentThreadIndex() == 0) return;

  const TTextureData& d = *mData;
  TRect rect(0, 0, d.width, d.height);
  if (sourceRect) {
    rect = TRect(std::max(0, sourceRect->left), std::max(0, sourceRect->top),
                 std::min(sourceRect->right, d.width), std::min(sourceRect->bottom, d.height));
  }
  if (x < 0) {
    // Cuts off the part left of the destination: x = -10 with a rectangle from 0 to 64 makes the
    // source start at 10 and x become 0.
    rect.left -= x;
    x = 0;
  }
  if (y < 0) {
    rect.top -= y;
    y = 0;
  }
  // With neither a target nor a display the bounds stay 0, the clipping below empties the
  // rectangle and the call returns.
  int boundWidth = 0;
  int boundHeight = 0;
  if (target) {
    target->LoadIfNeeded();
    if (!target->mData) return;
    boundWidth = target->mData->width;
    boundHeight = target->mData->height;
  } else if (const TDisplay* display = TDisplay::GetInstance()) {
    std::tie(boundWidth, boundHeight) = display->GetScreenSize();
  }
  // With a bound of 100, x = 60 and a rectangle from 0 to 64, the end would be 124, so right
  // becomes 100 - 60 + 0 = 40.
  if (x + (rect.right - rect.left) > boundWidth) rect.right = boundWidth - x + rect.left;
  if (y + (rect.bottom - rect.top) > boundHeight) rect.bottom = boundHeight - y + rect.top;
  if (rect.right <= rect.left || rect.bottom <= rect.top) return;
  mData->CopyTo(x, y, &rect, target ? target->mData.get() : nullptr);
}

bool TSurfaceTexture::Lock(TColor32** pixels, int* pitch, int mode) {
  // Locks do not nest: a second Lock fails until Unlock is called.
  if (IsLocked()) return false;
  // Only thread 0 may start a load here. On other threads the texture must already be loaded, or
  // the size check below fails the call.
  if (TThread::GetCurrentThreadIndex() == 0) LoadIfNeeded();
  if (!mData || !mData->allocatedWidth) return false;
  // Render targets can be locked for reading only.
  if (mData->flags.renderTarget && mode != kLockRead) return false;
  TMutex* mutex = RendererMutex();
  if (mutex) mutex->Lock(-1);
  mData->locked = mData->Lock(pixels, pitch, mode);
  if (!mData->locked) {
    if (mutex) mutex->Unlock();
    return false;
  }
  // Records whether the mutex was taken, so that Unlock does not release a mutex that came into
  // being only after the lock. Each successful Lock needs its Unlock, or the renderer stays
  // blocked.
  mHoldsMutex = mutex != nullptr;
  return true;
}

void TSurfaceTexture::Unlock() {
  if (!mData || !mData->locked) return;
  mData->locked = false;
  // The data is unlocked while the mutex is still held; releasing the mutex first would let the
  // renderer in too early.
  mData->Unlock();
  if (mHoldsMutex) {
    mHoldsMutex = false;
    if (TMutex* mutex = RendererMutex()) mutex->Unlock();
  }
}

uint64_t TSurfaceTexture::GetPixelsStamp() { return mData ? mData->GetPixelsStamp() : 0; }

bool TSurfaceTexture::IsLocked() const { return mData && mData->locked; }

unsigned TSurfaceTexture::GetWidth() {
  // A width of 0 means the size is not known yet, so asking for it can read the file. Blank
  // textures already have their size.
  if (mData && mData->width == 0) LoadIfNeeded();
  return mData ? static_cast<unsigned>(mData->width) : 0;
}

unsigned TSurfaceTexture::GetHeight() {
  if (mData && mData->height == 0) LoadIfNeeded();
  return mData ? static_cast<unsigned>(mData->height) : 0;
}

str TSurfaceTexture::GetName() const { return mData ? mData->specification : str(); }

bool TSurfaceTexture::IsSlow() {
  LoadIfNeeded();
  return mData && mData->flags.slow;
}

bool TSurfaceTexture::IsRenderTarget() const { return mData && mData->flags.renderTarget; }

bool TSurfaceTexture::HasAlpha() {
  LoadIfNeeded();
  return mData && mData->flags.hasAlpha;
}

void TSurfaceTexture::Clear() {
  LoadIfNeeded();
  if (!mData) return;
  if (!mData->flags.renderTarget) {
    mData->Clear();
    return;
  }
  if (TRenderer* renderer = TRenderer::FindInstance()) {
    // A render target is cleared by drawing transparent black over its full allocated size, which
    // needs a renderer; without one nothing happens.
    renderer->FillRect(TRect(0, 0, mData->allocatedWidth, mData->allocatedHeight),
                       TColor(0.0f, 0.0f, 0.0f, 0.0f),
                       std::static_pointer_cast<TTexture>(shared_from_this()));
  }
}

bool TSurfaceTexture::Save(const str& path, float quality) {
  // Held for the whole save. Lock below takes the same mutex again on this thread, so the mutex
  // has to allow nested locking.
  TRendererLock lock;
  LoadIfNeeded();
  const bool jpeg = Contains(path, ".jpg");
  if (!jpeg && !Contains(path, ".png")) {
    TSystem::DebugOut(kSaveKinds);
    return false;
  }
  TColor32* pixels = nullptr;
  int pitch = 0;
  if (!Lock(&pixels, &pitch, kLockRead)) return false;
  const int width = mData->width;
  const int height = mData->height;
  // The pitch counts pixels and the writers take bytes, at 4 bytes per pixel.
  const int stride = pitch * 4;
  // The JPEG writer gets the quality times 100, so 0.9 becomes 90, while the PNG writer gets it
  // unscaled. A path that contains both extensions is written as JPEG.
  const bool saved = jpeg ? SaveJpeg(path.c_str(), quality * 100.0f, width, height, stride, pixels)
                          : SavePng(path.c_str(), quality, width, height, stride, pixels);
  Unlock();
  return saved;
}

bool TSurfaceTexture::IsRotationDisabled() const { return mData && mData->flags.noRotate; }

bool TSurfaceTexture::IsSurface() const { return true; }

bool TSurfaceTexture::GetSourceRect(TUvRect* rect, bool* rotated) {
  // False means the image fills its allocation; both outputs are then left untouched and the
  // caller uses the full range.
  if (!mData || !mData->flags.uvScaled) return false;
  if (rotated) *rotated = false;
  if (rect) *rect = mData->uv;
  return true;
}

TGLTexture* TSurfaceTexture::GetGLTexture() {
  LoadIfNeeded();
  return mData.get();
}

std::pair<int, int> TSurfaceTexture::GetSurfaceSize() {
  LoadIfNeeded();
  if (!mData) return {0, 0};
  // The allocated size, which can exceed what GetWidth and GetHeight report.
  return {mData->allocatedWidth, mData->allocatedHeight};
}

void TSurfaceTexture::OnLoaded() {}

str TSurfaceTexture::ResolveImageFile(const str& specification) {
  const auto [base, options] = SplitOptions(specification);
  if (FileExists(base)) {
    const str tail = base.Length() >= 4 ? base.Mid(base.Length() - 4) : base;
    for (const char* extension : kImageExtensions) {
      if (tail == extension) return specification;
    }
    // A file that exists under an unknown extension is rejected outright; no extension is appended
    // to it.
    return str();
  }
  for (const char* extension : kImageExtensions) {
    // The options survive: "hero?alpha" with hero.png on disk gives "hero.png?alpha". An empty
    // result means no file was found.
    if (FileExists(base + extension)) return base + extension + options;
  }
  return str();
}

str TSurfaceTexture::MakeAnonymousName(const void* address) {
  // The address is unique among live textures, so unnamed ones can share the asset manager without
  // clashing.
  return Format(kAnonymousNameFormat,
                static_cast<unsigned long>(reinterpret_cast<uintptr_t>(address)));
}

std::shared_ptr<TSurfaceTexture> TSurfaceTexture::Create(const str& name, bool noRegister) {
  auto texture = std::make_shared<TSurfaceTexture>();
  if (noRegister) return texture;
  if (TAssetManager* manager = TAssetManager::GetInstance()) {
    // A registered texture without a name is filed under its address.
    manager->AddAsset(name.IsEmpty() ? MakeAnonymousName(texture.get()) : name, texture, false);
  }
  return texture;
}

std::shared_ptr<TSurfaceTexture> TSurfaceTexture::CreateForFile(const str& specification) {
  std::shared_ptr<TSurfaceTexture> texture = Create(specification, true);
  texture->mData->specification = specification;
  // Lets the decoder decide whether the texture has alpha, unless an option in the specification
  // overrides that.
  texture->mData->flags.alphaFromFile = true;
  return texture;
}

std::shared_ptr<TSurfaceTexture> TSurfaceTexture::Get(const str& name, bool load) {
  if (ResolveImageFile(name).IsEmpty()) return nullptr;
  const TAssetManager* manager = TAssetManager::GetInstance();
  // The cache key is the name as asked for, options included, so "a.png" and "a.png?slow" are
  // separate textures.
  std::shared_ptr<TAsset> cached = manager ? manager->GetAsset(name) : nullptr;

  const auto [base, options] = SplitOptions(name);
  str specification = name;
  const str tableFlags = TTexture::GetTextureFlags(base);
  if (!tableFlags.IsEmpty()) {
    // Flags from the table join any the caller gave: with "mipmap" in the table, "a.png" becomes
    // "a.png?mipmap" and "a.png?slow" becomes "a.png?slow,mipmap".
    specification += options.IsEmpty() ? "?" : ",";
    specification += tableFlags;
  }
  if (cached) {
    // The name may belong to an asset of another class, for which the cast below would be invalid.
    if (!cached->IsKindOf(ClassId())) return nullptr;
    return std::static_pointer_cast<TSurfaceTexture>(cached);
  }

  const auto [effectiveBase, effectiveOptions] = SplitOptions(specification);
  // With "noqueue" the texture is neither registered nor loaded here; its first use loads it, and
  // each call makes a new one.
  const bool noQueue = Contains(effectiveOptions, "noqueue");
  std::shared_ptr<TSurfaceTexture> texture = Create(name, noQueue);
  texture->mData->specification = specification;
  texture->mData->flags.alphaFromFile = true;
  if (!noQueue) texture->Reload(load);
  if (load && texture->GetState() == kLoadFailed) return nullptr;
  return texture;
}

std::shared_ptr<TSurfaceTexture> TSurfaceTexture::GetMasked(const str& name, const str& mask,
                                                            bool load) {
  if (ResolveImageFile(name).IsEmpty() || ResolveImageFile(mask).IsEmpty()) return nullptr;
  // The key holds both names, so one image with two masks gives two cached textures. The
  // specification stays the plain name and the mask goes into maskPath.
  const str key = name + kMaskOption + mask;
  if (const TAssetManager* manager = TAssetManager::GetInstance()) {
    if (std::shared_ptr<TAsset> cached = manager->GetAsset(key)) {
      if (!cached->IsKindOf(ClassId())) return nullptr;
      return std::static_pointer_cast<TSurfaceTexture>(cached);
    }
  }
  std::shared_ptr<TSurfaceTexture> texture = Create(key, false);
  texture->mData->flags.hasAlpha = true;
  texture->mData->specification = name;
  texture->mData->maskPath = mask;
  if (load) {
    texture->LoadIfNeeded();
    // Without load, a decoding failure shows only later, at first use.
    if (texture->GetState() != kLoaded) return nullptr;
  }
  return texture;
}

std::shared_ptr<TSurfaceTexture> TSurfaceTexture::MakeBlank(int width, int height, bool alpha,
                                                            int kind, bool noRegister,
                                                            const str& name) {
  (void)width;
  (void)height;
  // The name is used only for registration. The specification stays empty, which tells Restore
  // that there is no file behind the texture.
  std::shared_ptr<TSurfaceTexture> texture = Create(name, noRegister);
  TTextureData::TFlags& flags = texture->mData->flags;
  flags.hasAlpha = alpha;
  flags.blank = true;
  switch (kind) {
    case kBlankRenderTarget:
      flags.renderTarget = true;
      break;
    case kBlankCache:
      flags.cacheKind = true;
      break;
    case kBlankSlow:
      flags.slow = true;
      break;
    case kBlankNoReload:
      flags.noReload = true;
      break;
    case kBlankNoReloadCache:
      flags.noReload = true;
      flags.cacheKind = true;
      break;
    default:
      break;
  }
  return texture;
}

std::shared_ptr<TSurfaceTexture> TSurfaceTexture::FinishBlank(bool created) {
  // The result of the allocation is passed in, so a failed one gives the caller null and the
  // texture is never marked loaded.
  if (!created) return nullptr;
  UpdateUvScale();
  OnLoaded();
  SetState(kLoaded);
  return std::static_pointer_cast<TSurfaceTexture>(shared_from_this());
}

std::shared_ptr<TSurfaceTexture> TSurfaceTexture::CreateBlank(int width, int height, bool alpha,
                                                              int kind, bool noRegister, bool clear,
                                                              const str& name) {
  std::shared_ptr<TSurfaceTexture> texture =
      MakeBlank(width, height, alpha, kind, noRegister, name);
  // MakeBlank sets the flags before the pixels are allocated.
  return texture->FinishBlank(texture->mData->Create(width, height, clear));
}

std::shared_ptr<TSurfaceTexture> TSurfaceTexture::CreateBlank16(int width, int height, bool alpha,
                                                                int kind, bool noRegister,
                                                                bool clear, const str& name) {
  std::shared_ptr<TSurfaceTexture> texture =
      MakeBlank(width, height, alpha, kind, noRegister, name);
  // Both formats take 2 bytes per pixel: 4 bits for each of four channels with alpha, or 5, 6 and
  // 5 bits for red, green and blue without.
  const uint32_t format = alpha ? GL_RGBA : GL_RGB;
  const uint32_t type = alpha ? GL_UNSIGNED_SHORT_4_4_4_4 : GL_UNSIGNED_SHORT_5_6_5;
  return texture->FinishBlank(texture->mData->Allocate(width, height, clear, format, type));
}

TSurfaceTexture* TSurfaceTexture::FromTexturePtr(TTexture* texture) {
  if (!texture) return nullptr;
  if (texture->IsSurface()) return static_cast<TSurfaceTexture*>(texture);
  if (texture->IsProxy()) {
    // Follows proxies, even nested ones, to the surface behind them. A proxy without a source ends
    // at the null check above.
    return FromTexturePtr(static_cast<TProxyTexture*>(texture)->GetSource().get());
  }
  return nullptr;
}

std::shared_ptr<TSurfaceTexture> TSurfaceTexture::FromTexture(
    const std::shared_ptr<TTexture>& texture) {
  TSurfaceTexture* surface = FromTexturePtr(texture.get());
  if (!surface) return nullptr;
  // The pointer returned shares ownership of the surface itself, not of the proxy it was reached
  // through.
  return std::static_pointer_cast<TSurfaceTexture>(surface->shared_from_this());
}

// ---------------------------------------------------------------------------------------------
// TNullTexture

std::shared_ptr<TNullTexture> TNullTexture::GetInstance() {
  // Built on the first call and shared from then on; initialising a function-local static is
  // thread-safe in C++. It is marked loaded at once, as it has no file to wait for.
  static const std::shared_ptr<TNullTexture> instance = [] {
    auto texture = std::make_shared<TNullTexture>();
    texture->SetState(kLoaded);
    return texture;
  }();
  return instance;
}

const void* TNullTexture::ClassId() {
  return reinterpret_cast<const void*>(&TNullTexture::ClassId);
}

const char* TNullTexture::GetClassName() const { return "TNullTexture"; }

// Only its own class and its bases: it must never pass for a surface or animated texture.
bool TNullTexture::IsKindOf(const void* classId) const {
  return classId == ClassId() || TTexture::IsKindOf(classId);
}

}  // namespace FW51
