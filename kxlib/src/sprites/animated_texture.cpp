/*
 * Turns an animation file into a texture that shows one frame of a shared source image at a time.
 * Get resolves a name to a file and returns the cached texture or a new one from Create, which
 * registers it before any loading. DoLoad then reads the file, loads the source image and builds a
 * texture per frame, in that order, because each step uses what the one before put in the data.
 * Accessors that need frames call EnsureLoaded first, so an unloaded texture loads at first use.
 * Drawing and hit testing both go through FrameDraw, which combines the caller's parameters with
 * the current frame's record.
 */
#include "sprites/animated_texture.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "core/asset_manager.h"
#include "core/file.h"
#include "core/format.h"
#include "core/platform.h"
#include "render/proxy_texture.h"
#include "render/surface_texture.h"
#include "render/tile_atlas.h"
#include "render/tile_texture.h"
#include "sprites/key_framed_animation.h"

namespace FW51 {
namespace {

// Name options.
constexpr const char* kOptionProxyLoad = "proxyload";
constexpr const char* kOptionNoRotate = "norotate";
constexpr const char* kOptionUseFrameName = "useframename";
constexpr const char* kOptionImage = "image=";
constexpr const char* kOptionMask = "mask=";
// Options of the frame textures' names, and of the source image's.
constexpr const char* kFrameTextureOptions = "slow,proxyload";
constexpr const char* kSourceOptions = "?noqueue";
constexpr const char* kMaskedSourceOptions = "?alpha,noqueue";

constexpr const char* kXmlExtension = ".xml";
constexpr const char* kAniExtension = ".ani";
constexpr const char* kAnmExtension = ".anm";

// Empty until ReadsOldScript first asks. From then on the stored answer is used, so a later change
// of the setting has no effect until ForgetOldScriptSetting.
std::optional<bool> gOldScript;

// The value of an option after the name's first "?", up to the next "," or "?"; "" when the
// name has no such option.
str OptionValue(const str& name, const char* key) {
  const int question = name.FindChar('?');
  if (question < 0) return str();
  const int at = name.Find(key, 0, question);
  if (at < 0) return str();
  // For "walk.xml?image=other.png,slow" the "?" is at 8 and the key at 9, so the rest starts at 15
  // as "other.png,slow" and is cut at its comma to "other.png".
  const str rest = name.Mid(at + str(key).Length());
  const int end = rest.FindFirstOf(",?");
  return end < 0 ? rest : rest.Mid(0, end);
}

// Searching from the "?" on keeps a path that happens to contain an option's word, such as
// "norotate.xml", from switching that option on.
bool HasOption(const str& name, const char* option) {
  const int question = name.FindChar('?');
  return question >= 0 && name.Find(option, 0, question) >= 0;
}

bool EndsWith(const str& text, const char* suffix, str::TSearchFlags flags = 0) {
  const str tail(suffix);
  const int length = text.Length();
  // The length test comes first so that a text shorter than the suffix does not give Mid a
  // negative start.
  return length >= tail.Length() && text.Mid(length - tail.Length()).Compare(tail, flags) == 0;
}

// Callers add and subtract in 64 bits and narrow here, so extreme frame values from a file stick
// at the limit instead of overflowing: INT32_MAX + 16 gives INT32_MAX.
int32_t Clamp32(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// The texture name of a frame when textures are named after frames: the folder and the frame
// name up to its first '.'.
str FrameTextureName(const str& folder, const str& frameName) {
  // Folder "ui/" with frame "buttons/play.png" gives "ui/buttons/play"; a name without a dot is
  // used whole.
  const int dot = frameName.FindChar('.');
  return folder + (dot < 0 ? frameName : frameName.Mid(0, dot));
}

}  // namespace

bool TAnimatedTexture::ReadsOldScript() {
  if (!gOldScript) gOldScript = TPlatform::GetSettingBool(kOldScriptSetting);
  return *gOldScript;
}

void TAnimatedTexture::ForgetOldScriptSetting() { gOldScript.reset(); }

const void* TAnimatedTexture::ClassId() {
  // The function's own address serves as the class's identity; it is compared with other ids, not
  // called through.
  return reinterpret_cast<const void*>(&TAnimatedTexture::ClassId);
}

TAnimatedTexture::TAnimatedTexture(const str& textureName) { data.textureName = textureName; }

TAnimatedTexture::~TAnimatedTexture() = default;

const char* TAnimatedTexture::GetClassName() const { return "TAnimatedTexture"; }

bool TAnimatedTexture::IsKindOf(const void* classId) const {
  // Falling back to the base class makes the ids of the base classes match too, which lets callers
  // holding a plain asset test for TTexture.
  return classId == ClassId() || TTexture::IsKindOf(classId);
}

bool TAnimatedTexture::IsA(const void* classId) const { return IsKindOf(classId); }

str TAnimatedTexture::ResolveName(const str& name) {
  const int question = name.FindChar('?');
  // The options are split off before the lower-casing, so values such as file names after "?" keep
  // their case.
  str base = question < 0 ? name : name.Mid(0, question);
  const str options = question < 0 ? str() : name.Mid(question);
  base.ToLower();
  // The older form is only read with the setting on; then its name stands for itself.
  if (EndsWith(base, kAnmExtension) && ReadsOldScript() && FileExists(base)) {
    return base + options;
  }
  // With the setting off, "old.anm" gets no special treatment and is looked for as "old.anm.xml",
  // then as "old.anm.ani".
  if (!EndsWith(base, kXmlExtension) && !EndsWith(base, kAniExtension)) base.Append(kXmlExtension);
  if (!FileExists(base)) {
    // For a name given as "run.ani" there is nothing to replace, and the second check simply asks
    // for the same file again.
    base.Replace(kXmlExtension, kAniExtension);
    if (!FileExists(base)) return str();
  }
  return base + options;
}

void TAnimatedTexture::RegisterAssetLoaders() {
  for (const char* extension : {"xml", "anm", "ani"}) {
    TAssetManager::RegisterLoader(extension, [](const str& fileName) -> std::shared_ptr<TAsset> {
      // Passing false leaves the texture unloaded here; its first use loads it through
      // EnsureLoaded.
      return Get(fileName, false);
    });
  }
}

std::shared_ptr<TAnimatedTexture> TAnimatedTexture::Get(const str& name, bool load) {
  const str resolved = ResolveName(name);
  if (resolved.IsEmpty()) return nullptr;
  if (TAssetManager* manager = TAssetManager::GetInstance()) {
    // The resolved name is the cache key, so "Anims/Walk" and "anims/walk.xml" meet in one
    // texture.
    if (std::shared_ptr<TAsset> cached = manager->GetAsset(resolved)) {
      // A name held by another kind of asset gives null rather than a second asset of that name.
      // The static cast below depends on this test.
      if (!cached->IsKindOf(ClassId())) return nullptr;
      return std::static_pointer_cast<TAnimatedTexture>(cached);
    }
  }
  // Checked before Create, so that a missing mask leaves nothing registered under the name.
  if (HasOption(resolved, kOptionMask) &&
      TSurfaceTexture::ResolveImageFile(OptionValue(resolved, kOptionMask)).IsEmpty()) {
    return nullptr;
  }
  std::shared_ptr<TAnimatedTexture> texture = Create(resolved, load);
  // With "proxyload", Create does not start any loading, so the texture is still unloaded here and
  // the caller's wish to load is met now.
  if (load && texture->GetState() == kNotLoaded) texture->Load();
  return texture;
}

std::shared_ptr<TAnimatedTexture> TAnimatedTexture::Create(const str& name, bool load) {
  auto texture = std::make_shared<TAnimatedTexture>(name);
  if (TAssetManager* manager = TAssetManager::GetInstance()) {
    // Registered before Reload, so a lookup of the name made during loading finds this texture
    // instead of making another.
    manager->AddAsset(name, texture, true);
  }
  // These options come from the name alone and are therefore valid before the file is read.
  // LoadData applies image= again, since the reader may put the file's own image in its place.
  TAnimatedTextureData& data = texture->data;
  data.noRotate = HasOption(name, kOptionNoRotate);
  data.useFrameNames = HasOption(name, kOptionUseFrameName);
  if (HasOption(name, kOptionImage)) data.imageName = OptionValue(name, kOptionImage);
  if (!HasOption(name, kOptionProxyLoad)) texture->Reload(load);
  return texture;
}

void TAnimatedTexture::EnsureLoaded() {
  // A failed load is not tried again here. The loading flag keeps accessors called during DoLoad
  // from starting a nested load.
  if (GetState() == kNotLoaded && !loading) Load();
}

bool TAnimatedTexture::DoLoad() {
  if (loading) return false;
  loading = true;
  // The short circuit skips the image when the file could not be read. When only the image fails,
  // the frames already read stay in the data while no frame textures are built.
  const bool loaded = LoadData() && LoadSourceImage();
  if (loaded && !HasOption(data.textureName, kOptionProxyLoad)) BuildFrameTextures();
  loading = false;
  return loaded;
}

bool TAnimatedTexture::LoadData() {
  const str& name = data.textureName;
  const int question = name.FindChar('?');
  str path = question < 0 ? name : name.Mid(0, question);
  const str options = question < 0 ? str() : name.Mid(question);
  // Names from ResolveName already carry an existing file's extension. This search serves a
  // texture constructed with a bare name, and it tries ".ani" before ".xml", the reverse of
  // ResolveName's order.
  if (!FileExists(path)) {
    std::vector<str> candidates = {path + kAniExtension, path + kXmlExtension};
    if (ReadsOldScript()) candidates.push_back(path + kAnmExtension);
    const auto found = std::find_if(candidates.begin(), candidates.end(),
                                    [](const str& candidate) { return FileExists(candidate); });
    if (found == candidates.end()) return false;
    path = *found;
  }

  // By the file's extension (a folder such as "x.anims/" says nothing about the form).
  const struct {
    const char* extension;
    bool (*read)(TAnimatedTexture&, const str&);
    bool needsOldScript;
  } readers[] = {{kAniExtension, ReadAni, false},
                 {kXmlExtension, ReadXml, false},
                 {kAnmExtension, ReadAnm, true}};
  const auto reader = std::find_if(std::begin(readers), std::end(readers), [&](const auto& r) {
    // An ".anm" file is refused without the setting even when it exists, because its reader is
    // then passed over and no other extension fits.
    return EndsWith(path, r.extension, str::kIgnoreCase) && (!r.needsOldScript || ReadsOldScript());
  });
  if (reader == std::end(readers)) return false;

  data.folder = question < 0 ? name : name.Mid(0, question);
  // Drops characters from the end until a separator is last: "anims/walk.xml" becomes "anims/",
  // and a name without a separator leaves an empty folder.
  while (!data.folder.IsEmpty() && data.folder.GetChar(-1) != '/' &&
         data.folder.GetChar(-1) != '\\') {
    data.folder.Erase(-1, 1);
  }
  if (!reader->read(*this, path)) return false;
  // The option image= replaces the image the file names.
  if (HasOption(name, kOptionImage)) data.imageName = OptionValue(name, kOptionImage);
  // The options travel with the image name, "?" included; LoadSourceImage takes them apart again.
  data.imageName.Append(options);
  return true;
}

bool TAnimatedTexture::LoadSourceImage() {
  // Loaded before: the source image is still held.
  if (data.sourceImage) return true;

  str image = data.imageName;
  str extra;
  // The name may hold one "?" that starts its options, so the texture's own are joined with a
  // comma: "walk.png?slow" is asked for as "walk.png?noqueue,slow".
  if (const int question = image.FindChar('?'); question >= 0) {
    extra = str(",") + image.Mid(question + 1);
    image = image.Mid(0, question);
  }

  // Frames whose names are tiles of a loaded atlas need no source image.
  if (!data.frames.empty() && TTileTextureDescriptor::FindByName(data.frames[0].name)) {
    // The first frame decides for the whole animation. With no source image to ask, the alpha
    // answer is stored here for HasAlpha.
    data.hasAlpha = true;
    return true;
  }

  // TTexture::Get: a cached texture of the name, else the image file's surface texture.
  std::shared_ptr<TTexture> source;
  if (data.maskName.IsEmpty()) {
    // The animation's own folder is tried first, then the image name as it stands.
    source = TTexture::Get(data.folder + image + kSourceOptions + extra);
    if (!source) source = TTexture::Get(image + kSourceOptions + extra);
  } else {
    // Image and mask move together: both are looked for in the folder, or both by their bare
    // names.
    source = TSurfaceTexture::GetMasked(data.folder + image + kMaskedSourceOptions + extra,
                                        data.folder + data.maskName, false);
    if (!source) {
      source =
          TSurfaceTexture::GetMasked(image + kMaskedSourceOptions + extra, data.maskName, false);
    }
  }
  if (!source) return false;

  if (!source->IsLoaded()) {
    // DoLoad is called directly, so its outcome has to be recorded in the source's state here.
    const bool loaded = source->DoLoad();
    source->SetState(loaded ? kLoaded : kLoadFailed);
    if (!loaded) return false;
  }
  // Stored only after a successful load. A failed attempt leaves it null, so the early return at
  // the top cannot take a failed image for a held one.
  data.sourceImage = source;
  data.hasAlpha = source->HasAlpha();
  return true;
}

void TAnimatedTexture::BuildFrameTextures() {
  // A repeated load starts over, so old entries do not shift the new ones away from their frames.
  data.frameTextures.clear();
  data.frameTextures.reserve(data.frames.size());
  const str base = StripAssetParams(data.textureName);
  for (size_t i = 0; i < data.frames.size(); ++i) {
    TAnimationFrame& frame = data.frames[i];
    std::shared_ptr<TTexture> texture;
    if (data.sourceImage) {
      str name;
      if (data.useFrameNames) {
        // Changes the frame's record itself, so later readers of the data see "buttons/play.png"
        // where the file says "buttons:play.png".
        frame.name.Replace(":", "/");
        name = FrameTextureName(data.folder, frame.name);
      } else {
        // "walk.xml[3]?proxyload,slow": its shortened name "walk.xml[3]" leaves the
        // texture's own names alone.
        name = AddAssetParams(base + Format("[%d]", static_cast<int>(i)), kFrameTextureOptions);
      }
      // The proxy takes edges, not sizes: x 16 with w 16 becomes left 16, right 32.
      texture = TProxyTexture::Create(name, frame.x, frame.y, Clamp32(int64_t{frame.x} + frame.w),
                                      Clamp32(int64_t{frame.y} + frame.h), data.sourceImage, false);
    } else if (const auto tile = TTileTextureDescriptor::FindByName(frame.name)) {
      texture = tile->GetTileTexture();
      if (texture && texture->GetState() == kNotLoaded) texture->Load();
    }
    // A frame without a texture still gets a null entry, which keeps entry i belonging to frame i.
    data.frameTextures.push_back(texture);
  }
}

void TAnimatedTexture::Release() {
  // The frame proxies are rectangles of this one image, so it alone is released here; Restore
  // mirrors this.
  if (data.sourceImage) data.sourceImage->Release();
}

void TAnimatedTexture::Restore() {
  if (data.sourceImage) data.sourceImage->Restore();
}

const TAnimationFrame* TAnimatedTexture::GetCurrentFrame() const {
  const int32_t frame = data.currentFrame;
  // Does not load, and gives null for -1 as well as before the frames have been read.
  if (frame < 0 || static_cast<size_t>(frame) >= data.frames.size()) return nullptr;
  return &data.frames[static_cast<size_t>(frame)];
}

std::shared_ptr<TTexture> TAnimatedTexture::GetCurrentFrameTexture() {
  EnsureLoaded();
  const int32_t frame = data.currentFrame;
  // Checked against the textures rather than the frames: after a failed load or with "proxyload"
  // there are frames but no textures.
  if (frame < 0 || static_cast<size_t>(frame) >= data.frameTextures.size()) return nullptr;
  return data.frameTextures[static_cast<size_t>(frame)];
}

int TAnimatedTexture::GetFrameCount() {
  EnsureLoaded();
  return static_cast<int>(data.frames.size());
}

void TAnimatedTexture::SetFrame(int frame) {
  // Asking for the count loads the texture, so a valid frame can be set before anything has been
  // drawn.
  if (frame < -1 || frame >= GetFrameCount()) return;
  data.currentFrame = frame;
}

std::shared_ptr<TTexture> TAnimatedTexture::FrameDraw(const TDrawParams& params, TDrawParams& out) {
  // Tested before EnsureLoaded, so a texture that shows nothing does not load its file just to be
  // drawn.
  if (data.currentFrame == -1) return nullptr;
  EnsureLoaded();
  const TAnimationFrame* frame = GetCurrentFrame();
  if (!frame) return nullptr;
  std::shared_ptr<TTexture> texture = GetCurrentFrameTexture();
  if (!texture) return nullptr;
  // Written only once frame and texture are both known; on a null return the caller's out is
  // unchanged.
  out = params;
  if (!(out.flags & TDrawParams::kUseRegistration)) {
    out.flags |= TDrawParams::kUseRegistration;
    out.registration = TVec2(static_cast<float>(frame->regX), static_cast<float>(frame->regY));
  }
  if (frame->HasTransform()) {
    const float* t = frame->transform;
    // Vectors are rows here, so the factor on the left acts first. A frame moved by (5, 6) and
    // drawn at (100, 50) ends at (105, 56).
    out.matrix = TMat3(t[0], t[1], 0, t[2], t[3], 0, t[4], t[5], 1) * out.matrix;
  }
  out.alpha *= frame->alpha;
  return texture;
}

void TAnimatedTexture::Draw(const TDrawParams& params) {
  TDrawParams copy;
  if (const std::shared_ptr<TTexture> texture = FrameDraw(params, copy)) texture->Draw(copy);
}

bool TAnimatedTexture::IsDrawnAt(const TDrawParams& params, const TVec2& point) {
  TDrawParams copy;
  // Uses the same parameters as Draw, so a hit follows the frame's registration point and
  // transform.
  const std::shared_ptr<TTexture> texture = FrameDraw(params, copy);
  return texture && texture->IsDrawnAt(copy, point);
}

void TAnimatedTexture::CopyTo(int x, int y, const TRect* sourceRect,
                              const std::shared_ptr<TTexture>& destination) {
  // Copies the frame's pixels without its registration point, transform or alpha, which FrameDraw
  // alone applies.
  if (const std::shared_ptr<TTexture> texture = GetCurrentFrameTexture()) {
    texture->CopyTo(x, y, sourceRect, destination);
  }
}

std::shared_ptr<TTexture> TAnimatedTexture::PixelOwner() {
  // With a source image, Lock, Clear and Save act on the whole sheet and not just the current
  // frame. This does not load, so they find no owner on an unloaded texture.
  if (data.sourceImage) return data.sourceImage;
  const int32_t frame = data.currentFrame;
  if (frame < 0 || static_cast<size_t>(frame) >= data.frameTextures.size()) return nullptr;
  return data.frameTextures[static_cast<size_t>(frame)];
}

bool TAnimatedTexture::Lock(TColor32** pixels, int* pitch, int mode) {
  const std::shared_ptr<TTexture> owner = PixelOwner();
  if (!owner || !owner->Lock(pixels, pitch, mode)) return false;
  // Remembered because SetFrame may change the current frame before Unlock, which must reach the
  // texture that was locked.
  lockedTexture = owner;
  return true;
}

void TAnimatedTexture::Unlock() {
  // Emptied before unlocking, so a second Unlock without a Lock does nothing.
  if (const std::shared_ptr<TTexture> owner = std::exchange(lockedTexture, nullptr)) {
    owner->Unlock();
  }
}

unsigned TAnimatedTexture::GetWidth() {
  EnsureLoaded();
  const TAnimationFrame* frame = GetCurrentFrame();
  // A negative width from the file would turn into a huge unsigned number; it counts as 0.
  return frame ? static_cast<unsigned>(std::max(0, frame->w)) : 0;
}

unsigned TAnimatedTexture::GetHeight() {
  EnsureLoaded();
  const TAnimationFrame* frame = GetCurrentFrame();
  return frame ? static_cast<unsigned>(std::max(0, frame->h)) : 0;
}

str TAnimatedTexture::GetName() const { return data.textureName; }

bool TAnimatedTexture::IsSlow() { return data.sourceImage && data.sourceImage->IsSlow(); }

bool TAnimatedTexture::IsRenderTarget() const {
  return data.sourceImage && data.sourceImage->IsRenderTarget();
}

bool TAnimatedTexture::HasAlpha() {
  return data.sourceImage ? data.sourceImage->HasAlpha() : data.hasAlpha;
}

void TAnimatedTexture::Clear() {
  if (const std::shared_ptr<TTexture> owner = PixelOwner()) owner->Clear();
}

bool TAnimatedTexture::Save(const str& path, float quality) {
  const std::shared_ptr<TTexture> owner = PixelOwner();
  return owner && owner->Save(path, quality);
}

bool TAnimatedTexture::IsRotated() const {
  const int32_t frame = data.currentFrame;
  if (frame < 0 || static_cast<size_t>(frame) >= data.frameTextures.size()) return false;
  const std::shared_ptr<TTexture>& texture = data.frameTextures[static_cast<size_t>(frame)];
  return texture && texture->IsRotated();
}

bool TAnimatedTexture::IsRotationDisabled() const { return data.noRotate; }

// Reports that there is no source rectangle and leaves both outputs untouched.
bool TAnimatedTexture::GetSourceRect(TUvRect*, bool*) { return false; }

bool TAnimatedTexture::GetFramePoint(const str& name, int* x, int* y) {
  EnsureLoaded();
  return GetFramePointAt(data.currentFrame, name, x, y);
}

bool TAnimatedTexture::GetFramePointAt(int frame, const str& name, int* x, int* y) {
  if (frame < 0 || frame >= GetFrameCount()) return false;
  for (const TFramePoint& point : data.frames[static_cast<size_t>(frame)].points) {
    // Names must match exactly, and the first point of that name wins when a frame has several.
    if (!point.name.Equals(name)) continue;
    if (x) *x = point.x;
    if (y) *y = point.y;
    return true;
  }
  return false;
}

TPoint TAnimatedTexture::GetFrameRegistration(int frame) {
  if (frame < 0 || frame >= GetFrameCount()) return TPoint();
  const TAnimationFrame& record = data.frames[static_cast<size_t>(frame)];
  return TPoint(record.regX, record.regY);
}

TRect TAnimatedTexture::GetFrameRect(int frame) {
  if (frame < 0 || frame >= GetFrameCount()) return TRect();
  const TAnimationFrame& f = data.frames[static_cast<size_t>(frame)];
  // A 16 × 32 frame registered at (8, 30) covers (-8, -30) to (8, 2).
  return TRect(Clamp32(-int64_t{f.regX}), Clamp32(-int64_t{f.regY}), Clamp32(int64_t{f.w} - f.regX),
               Clamp32(int64_t{f.h} - f.regY));
}

TRect TAnimatedTexture::GetBounds() {
  const int count = GetFrameCount();
  if (count == 0) return TRect();
  // Starts from a real frame, so the union is made of frame extents alone: (-8, -30, 8, 2) with
  // (-7, -29, 9, 3) gives (-8, -30, 9, 3).
  TRect bounds = GetFrameRect(0);
  for (int i = 1; i < count; ++i) bounds = TRect::Union(bounds, GetFrameRect(i));
  return bounds;
}

std::shared_ptr<TKeyFramedAnimation> TAnimatedTexture::GetAnimation(const str& name) {
  EnsureLoaded();
  // A plain find, so asking for an unknown timeline does not add an empty entry to the map.
  const auto it = data.timelines.find(name);
  return it == data.timelines.end() ? nullptr : it->second;
}

}  // namespace FW51
