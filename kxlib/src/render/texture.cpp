/*
 * Holds what texture kinds share: placing a sprite's quad, testing whether a point hits a visible
 * texel, finding textures by name, and a few process-wide settings. DrawAt packs its arguments
 * into draw parameters and hands them to the kind's own Draw. GetQuad turns such parameters into
 * corners and texture coordinates, and IsDrawnAt uses the same function, so hit tests agree with
 * kinds that draw through it. Lookups try the asset manager first and then a replaceable maker
 * function, which must be set before Get can create anything.
 */
#include "render/texture.h"

#include <tinyxml.h>

#include <algorithm>
#include <atomic>
#include <utility>

#include "core/asset_manager.h"
#include "core/platform.h"
#include "core/xml_document.h"
#include "render/gl_functions.h"
#include "render/gles_render_device.h"
#include "render/renderer.h"
#include "render/surface_texture.h"

namespace FW51 {
namespace {

constexpr const char* kTextureFlagsFile = "::assets/textureflags.xml";
constexpr const char* kFixDrawSprite = "fixdrawsprite";
// A texel is drawn where its alpha, times the draw's, reaches this.
constexpr float kDrawnAlpha = 0.5f;
// File extensions whose assets are textures.
constexpr const char* kTextureExtensions[] = {"jpg", "png", "jp2", "pvr", "pvz", "pv7", "wbp"};

// Process-wide state behind the static methods. The maker is atomic, so it can be exchanged while
// Get reads it; the other fields have no synchronisation of their own.
struct TTextureStatics {
  std::map<str, str> flags;
  bool noFlipCenter = false;
  // Zero or less means not known yet.
  int maxTextureSize = -1;
  std::atomic<TTexture::TFileTextureMaker> fileMaker{nullptr};
};

// Created on first use and never destroyed, so it stays usable while other statics are torn down
// at exit.
TTextureStatics& Statics() {
  static TTextureStatics* statics = new TTextureStatics();
  return *statics;
}

std::shared_ptr<TAsset> LoadTextureAsset(const str& fileName) { return TTexture::Get(fileName); }

}  // namespace

// The function's own address serves as the class's unique id, so no table of ids is needed.
const void* TTexture::ClassId() { return reinterpret_cast<const void*>(&TTexture::ClassId); }

const char* TTexture::GetClassName() const { return "TTexture"; }

// Compares with this class first and then asks the base, so an id from further up the chain
// matches too.
bool TTexture::IsKindOf(const void* classId) const {
  return classId == ClassId() || TAsset::IsKindOf(classId);
}

bool TTexture::IsA(const void* classId) const { return IsKindOf(classId); }

// Draws nothing unless a renderer exists and is in 2D.
void TTexture::DrawAt(float x, float y, float alpha, float scale, float rotation, int flags) {
  const TRenderer* renderer = TRenderer::FindInstance();
  if (!renderer || !renderer->IsIn2d()) return;
  TDrawParams params(TVec2(x, y), alpha, scale, flags);
  static TSettingFlag fixDrawSprite(kFixDrawSprite);
  if (fixDrawSprite.Get()) params.blendMode = 0;
  // Skipping a zero rotation leaves the matrix as it was built, so an unturned sprite can still
  // take the short path in GetQuad.
  if (rotation != 0.0f) params.matrix.Rotate(rotation);
  Draw(params);
}

// Defaults for a plain texture. IsLocked matters to ReadDrawnTexels, which puts off reading the
// pixels while it is true.
bool TTexture::IsLocked() const { return false; }
bool TTexture::IsRotated() const { return false; }
bool TTexture::IsRotationDisabled() const { return false; }
bool TTexture::IsProxy() const { return false; }
bool TTexture::IsSurface() const { return false; }
bool TTexture::IsAnimated() const { return false; }
std::shared_ptr<TTexture> TTexture::GetCurrentFrameTexture() { return nullptr; }
TGLTexture* TTexture::GetGLTexture() { return nullptr; }

// Corner 0 belongs to the left top of uv, and corners 1, 2 and 3 to right top, right bottom and
// left bottom. Mirroring and turning move the corners only; uv stays unswapped, so callers must
// keep this pairing. uv may be null.
void TTexture::GetQuad(const TDrawParams& params, TVec2 corners[4], TUvRect* uv) {
  const int flags = params.flags;
  const TMat3& m = params.matrix;
  constexpr int kGeneral = TDrawParams::kUseSourceRect | TDrawParams::kSourceRotated |
                           TDrawParams::kFlipHorizontal | TDrawParams::kFlipVertical;
  // The two matrix terms are the ones that mix x and y; at zero the quad stays parallel to the
  // axes. kFlipInPlace is not tested, as it has no effect without a flip flag.
  if ((flags & kGeneral) == 0 && m[0].y == 0.0f && m[1].x == 0.0f) {
    // The common sprite: the whole texture, unmirrored and unturned; two x and two y values.
    const float width = static_cast<float>(static_cast<int>(GetWidth()));
    const float height = static_cast<float>(static_cast<int>(GetHeight()));
    const bool registered = (flags & TDrawParams::kUseRegistration) != 0;
    const float left = registered ? -params.registration.x : -width / 2.0f;
    const float top = registered ? -params.registration.y : -height / 2.0f;
    // A 10 by 4 texture scaled by 2 and moved to (100, 50) has left -5 and top -2, giving x from
    // 90 to 110 and y from 46 to 54.
    const float x0 = left * m[0].x + m[2].x;
    const float x1 = (left + width) * m[0].x + m[2].x;
    const float y0 = top * m[1].y + m[2].y;
    const float y1 = (top + height) * m[1].y + m[2].y;
    corners[0] = TVec2(x0, y0);
    corners[1] = TVec2(x1, y0);
    corners[2] = TVec2(x1, y1);
    corners[3] = TVec2(x0, y1);
    if (uv) *uv = TUvRect{};
    return;
  }
  const bool useSource = (flags & TDrawParams::kUseSourceRect) != 0;
  const bool rotated = (flags & TDrawParams::kSourceRotated) != 0;
  const TRect& source = params.sourceRect;

  float width = 0.0f;
  float height = 0.0f;
  if (useSource) {
    const float w = static_cast<float>(source.right - source.left);
    const float h = static_cast<float>(source.bottom - source.top);
    // A rotated source lies on its side in the texture, so a 30 by 10 rectangle makes a quad 10
    // wide and 30 high.
    width = rotated ? h : w;
    height = rotated ? w : h;
  } else {
    // Through int: sizes are far below its range, and the conversion is a single step.
    width = static_cast<float>(static_cast<int>(GetWidth()));
    height = static_cast<float>(static_cast<int>(GetHeight()));
  }

  // The registration point, or else the centre, becomes the local origin, which the matrix then
  // moves into place.
  const TVec2 origin = (flags & TDrawParams::kUseRegistration)
                           ? -params.registration
                           : TVec2(-width / 2.0f, -height / 2.0f);
  const TVec2 topLeft = origin;
  const TVec2 topRight = origin + TVec2(width, 0.0f);
  const TVec2 bottomRight = origin + TVec2(width, height);
  const TVec2 bottomLeft = origin + TVec2(0.0f, height);
  if (rotated) {
    // Starting one corner later turns the image by a quarter: the source's top edge now runs down
    // the quad's right side.
    corners[0] = topRight;
    corners[1] = bottomRight;
    corners[2] = bottomLeft;
    corners[3] = topLeft;
  } else {
    corners[0] = topLeft;
    corners[1] = topRight;
    corners[2] = bottomRight;
    corners[3] = bottomLeft;
  }

  const bool flipH = (flags & TDrawParams::kFlipHorizontal) != 0;
  const bool flipV = (flags & TDrawParams::kFlipVertical) != 0;
  if (!flipH && !flipV) {
    // Nothing to mirror.
  } else if ((flags & TDrawParams::kFlipInPlace) || IsNoFlipCenter()) {
    // Opposite corners trade places, which mirrors the quad inside its own rectangle.
    if (flipV) {
      // Opposite corners differ in both x and y in either corner order, so the same swaps serve
      // rotated and upright sources.
      std::swap(corners[0].y, corners[2].y);
      std::swap(corners[1].y, corners[3].y);
    }
    if (flipH) {
      std::swap(corners[0].x, corners[2].x);
      std::swap(corners[1].x, corners[3].x);
    }
  } else {
    // Mirrors about the local origin, so an off-centre registration moves the quad: x from -2 to 8
    // becomes -8 to 2, where the in-place way keeps -2 to 8.
    for (int i = 0; i < 4; ++i) {
      if (flipV) corners[i].y = -corners[i].y;
      if (flipH) corners[i].x = -corners[i].x;
    }
  }

  // Comes after mirroring, which works on local coordinates around the origin.
  for (int i = 0; i < 4; ++i) corners[i] = TransformPoint2d(corners[i], m);

  if (!uv) return;
  if (useSource) {
    // Texels become fractions of the texture: left 16 and right 48 in a width of 64 give 0.25 and
    // 0.75.
    const float textureWidth = static_cast<float>(GetWidth());
    const float textureHeight = static_cast<float>(GetHeight());
    *uv = TUvRect{source.left / textureWidth, source.top / textureHeight,
                  source.right / textureWidth, source.bottom / textureHeight};
  } else {
    *uv = TUvRect{};
  }
}

// Maps the point back into the quad and then looks up the texel there. When the pixels cannot be
// read, the whole quad counts as drawn.
bool TTexture::IsDrawnAt(const TDrawParams& params, const TVec2& point) {
  if (params.alpha <= 0.0f) return false;
  TVec2 corners[4];
  TUvRect uv;
  GetQuad(params, corners, &uv);
  // The quad is a parallelogram: corner 0 plus s times its top edge plus t times its left edge.
  const TVec2 across = corners[1] - corners[0];
  const TVec2 down = corners[3] - corners[0];
  // Zero means the quad has collapsed to a line or point, and dividing by it must be avoided.
  // Mirrored quads give a negative value, which cancels out in s and t.
  const float det = across.x * down.y - across.y * down.x;
  if (det == 0.0f) return false;
  const TVec2 d = point - corners[0];
  // With corner 0 at (90, 46), across (20, 0) and down (0, 8), det is 160; the point (95, 50)
  // gives s = 40 / 160 = 0.25 and t = 80 / 160 = 0.5.
  const float s = (d.x * down.y - d.y * down.x) / det;
  const float t = (across.x * d.y - across.y * d.x) / det;
  // The far edges are excluded, so a point on the border between two adjoining quads of the same
  // orientation belongs to one of them.
  if (s < 0.0f || s >= 1.0f || t < 0.0f || t >= 1.0f) return false;
  const TDrawnTexels known = ReadDrawnTexels();
  if (known == TDrawnTexels::kOpaque) return params.alpha >= kDrawnAlpha;
  if (known != TDrawnTexels::kAlpha) return true;
  const int width = drawnAlphaWidth;
  const int height = static_cast<int>(drawnAlpha.size()) / std::max(width, 1);
  const float u = uv.left + s * (uv.right - uv.left);
  const float v = uv.top + t * (uv.bottom - uv.top);
  // The clamp keeps the index valid when a source rectangle reaches past the texture.
  const int x = std::clamp(static_cast<int>(u * static_cast<float>(width)), 0, width - 1);
  const int y = std::clamp(static_cast<int>(v * static_cast<float>(height)), 0, height - 1);
  const float alpha = static_cast<float>(drawnAlpha[static_cast<size_t>(y * width + x)]) / 255.0f;
  // A texel alpha of 200 is about 0.78; drawn at 0.6 it gives 0.47 and misses, at 0.7 it gives
  // 0.55 and hits.
  return alpha * params.alpha >= kDrawnAlpha;
}

// A constant stamp means the pixels never count as changed, so a remembered answer stays. A kind
// whose pixels change has to return a new value each time.
uint64_t TTexture::GetPixelsStamp() { return 0; }

// Keeps one alpha byte per texel so that later hit tests need no lock. The answer is reused until
// the pixels' stamp changes.
TTexture::TDrawnTexels TTexture::ReadDrawnTexels() {
  // The size first: asking it loads the texture, which gives it new pixels.
  const int width = static_cast<int>(GetWidth());
  const int height = static_cast<int>(GetHeight());
  const uint64_t stamp = GetPixelsStamp();
  if (drawnTexels != TDrawnTexels::kUnread && drawnTexelsStamp == stamp) return drawnTexels;
  // Cleared before anything can fail, so no early return leaves alpha from older pixels behind.
  drawnAlpha = {};
  drawnAlphaWidth = 0;
  drawnTexels = TDrawnTexels::kUnread;
  // Remembers the answer together with its stamp. A return that bypasses it leaves the state
  // unread, so the next call tries again.
  const auto known = [this, stamp](TDrawnTexels what) {
    drawnTexels = what;
    drawnTexelsStamp = stamp;
    return what;
  };
  // A render target's pixels change with every draw into it.
  if (width <= 0 || height <= 0 || IsRenderTarget()) return known(TDrawnTexels::kUnreadable);
  if (!HasAlpha()) return known(TDrawnTexels::kOpaque);
  // Lent out: its pixels are asked for again at a later question.
  if (IsLocked()) return TDrawnTexels::kUnreadable;
  TColor32* pixels = nullptr;
  int pitch = 0;
  // A refused lock is remembered like any other answer and not retried until the stamp changes.
  if (!Lock(&pixels, &pitch, kLockRead)) return known(TDrawnTexels::kUnreadable);
  drawnAlpha.resize(static_cast<size_t>(width) * height);
  // The pitch counts pixels, not bytes, and may exceed the width: with width 3 and pitch 4, row 1
  // starts at pixel 4 in the source and at 3 in the copy.
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      drawnAlpha[static_cast<size_t>(y * width + x)] =
          static_cast<uint8_t>(pixels[static_cast<size_t>(y) * pitch + x].GetAlpha());
  }
  Unlock();
  drawnAlphaWidth = width;
  return known(TDrawnTexels::kAlpha);
}

// Null without an asset manager, for an unknown name, or when the asset is of another kind. The
// kind check is what makes the static cast valid.
std::shared_ptr<TTexture> TTexture::Find(const str& name) {
  const TAssetManager* manager = TAssetManager::GetInstance();
  if (!manager) return nullptr;
  std::shared_ptr<TAsset> asset = manager->GetAsset(name);
  if (!asset || !asset->IsKindOf(ClassId())) return nullptr;
  return std::static_pointer_cast<TTexture>(asset);
}

std::shared_ptr<TTexture> TTexture::Get(const str& name) {
  if (std::shared_ptr<TTexture> cached = Find(name)) return cached;
  // Read once into a local, so an exchange between the test and the call cannot matter. Without a
  // maker, an uncached name gives null.
  const TFileTextureMaker maker = Statics().fileMaker.load();
  return maker ? maker(name) : nullptr;
}

std::shared_ptr<TTexture> TTexture::GetMasked(const str& image, const str& mask) {
  // The pair is looked up under one joined name: "a" and "b" become "a.b".
  if (std::shared_ptr<TTexture> cached = Find(image + "." + mask)) return cached;
  return TSurfaceTexture::GetMasked(image, mask, false);
}

// Returns the previous maker, so a caller can put it back later.
TTexture::TFileTextureMaker TTexture::SetFileTextureMaker(TFileTextureMaker maker) {
  return Statics().fileMaker.exchange(maker);
}

int TTexture::GetMaxTextureSize() {
  int& cached = Statics().maxTextureSize;
  if (cached > 0) return cached;
  int size = 0;
  if (const TGLESRenderDevice* device = TGLESRenderDevice::GetInstance()) {
    size = device->GetMaxTextureSize();
  } else {
    // Starts at 0, so the result stays 0 if GL writes nothing.
    GLint value = 0;
    GL().glGetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
    size = value;
  }
  // Without a GL context there is no answer yet; ask again next time.
  if (size > 0) cached = size;
  return size;
}

// Makes the next GetMaxTextureSize ask again, as a new GL context may have another limit.
void TTexture::ForgetMaxTextureSize() { Statics().maxTextureSize = -1; }

// A missing or faulty file leaves the table as it was. A loaded one is merged in: a repeated name
// takes the later flags, and names from earlier loads remain.
void TTexture::LoadTextureFlags() {
  TXmlDocument document;
  if (!document.LoadFileByName(kTextureFlagsFile) || document.Error()) return;
  const TiXmlElement* root = document.RootElement();
  if (!root) return;
  std::map<str, str>& table = Statics().flags;
  for (const TiXmlElement* child = root->FirstChildElement(); child;
       child = child->NextSiblingElement()) {
    const char* name = child->Attribute("name");
    const char* flags = child->Attribute("flags");
    table[str(name ? name : "")] = str(flags ? flags : "");
  }
}

// An unknown name and an entry without flags both give an empty string. The lookup does not add
// entries.
str TTexture::GetTextureFlags(const str& name) {
  const std::map<str, str>& table = Statics().flags;
  const auto it = table.find(name);
  return it == table.end() ? str() : it->second;
}

const std::map<str, str>& TTexture::GetTextureFlagsTable() { return Statics().flags; }

// Makes every later flip in GetQuad act as if kFlipInPlace were set, for all textures.
void TTexture::SetNoFlipCenter() { Statics().noFlipCenter = true; }

bool TTexture::IsNoFlipCenter() { return Statics().noFlipCenter; }

// Routes each listed extension to Get, so loading such an asset ends at the maker set by
// SetFileTextureMaker.
void TTexture::RegisterAssetLoaders() {
  for (const char* extension : kTextureExtensions) {
    TAssetManager::RegisterLoader(extension, LoadTextureAsset);
  }
}

}  // namespace FW51
