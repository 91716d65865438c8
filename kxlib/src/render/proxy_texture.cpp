/*
 * Lets a rectangle of a surface texture be used as a texture in its own right. Create fixes the
 * source, the rectangle and the rotation; after that, draws and hit tests are translated by
 * SourceParams and passed to the source, and questions about alpha, speed or the GL texture are
 * passed on as they are. Operations that need pixels of their own do nothing or return false.
 * Width, height and texture coordinates are worked out from the rectangle on each call.
 */
#include "render/proxy_texture.h"

#include "core/asset_manager.h"

namespace FW51 {

// Refuses a bad source before anything is registered, so a failed call leaves the asset manager
// untouched. Without a manager the proxy still works but cannot be found by name.
std::shared_ptr<TProxyTexture> TProxyTexture::Create(const str& name, int left, int top, int right,
                                                     int bottom,
                                                     const std::shared_ptr<TTexture>& source,
                                                     bool rotated) {
  if (!source || !source->IsSurface()) return nullptr;
  auto proxy = std::make_shared<TProxyTexture>();
  const int question = name.FindChar('?');
  // The search starts at the question mark: "frame1?norotate" sets the flag, while a texture
  // simply called "norotate" does not.
  proxy->noRotate = question >= 0 && name.Find("norotate", 0, question) >= 0;
  proxy->source = source;
  proxy->rect = TRect(left, top, right, bottom);
  proxy->rotated = rotated;
  if (TAssetManager* manager = TAssetManager::GetInstance()) manager->AddAsset(name, proxy, true);
  proxy->name = name;
  proxy->SetState(kLoaded);
  return proxy;
}

// The function's own address serves as the type's identity, so no table of class numbers is
// needed.
const void* TProxyTexture::ClassId() {
  return reinterpret_cast<const void*>(&TProxyTexture::ClassId);
}

const char* TProxyTexture::GetClassName() const { return "TProxyTexture"; }

bool TProxyTexture::IsKindOf(const void* classId) const {
  return classId == ClassId() || TTexture::IsKindOf(classId);
}

bool TProxyTexture::IsA(const void* classId) const { return IsKindOf(classId); }

// Moves a draw's source rectangle from proxy to sheet coordinates. With the proxy at (32, 0, 96,
// 64), the part (1, 2, 3, 4) becomes (33, 2, 35, 4). A rotated proxy swaps the axes first: at (0,
// 0, 20, 10) the same part becomes (2, 1, 4, 3).
TDrawParams TProxyTexture::SourceParams(const TDrawParams& params) const {
  TDrawParams copy = params;
  if (params.flags & TDrawParams::kUseSourceRect) {
    const TRect& r = params.sourceRect;
    copy.sourceRect =
        rotated
            ? TRect(r.top + rect.left, r.left + rect.top, r.bottom + rect.left, r.right + rect.top)
            : TRect(r.left + rect.left, r.top + rect.top, r.right + rect.left, r.bottom + rect.top);
  } else {
    copy.sourceRect = rect;
  }
  // Set even when the caller gave no rectangle, since the source would otherwise not be limited to
  // this proxy's region.
  copy.flags |= TDrawParams::kUseSourceRect;
  if (rotated) copy.flags |= TDrawParams::kSourceRotated;
  return copy;
}

void TProxyTexture::Draw(const TDrawParams& params) {
  if (source) source->Draw(SourceParams(params));
}

bool TProxyTexture::IsDrawnAt(const TDrawParams& params, const TVec2& point) {
  return source && source->IsDrawnAt(SourceParams(params), point);
}

void TProxyTexture::CopyTo(int, int, const TRect*, const std::shared_ptr<TTexture>&) {}

bool TProxyTexture::Lock(TColor32**, int*, int) { return false; }

void TProxyTexture::Unlock() {}

// Gives the size as seen when drawn, so a rotated region of 20 x 10 source pixels reports width 10
// and height 20.
unsigned TProxyTexture::GetWidth() {
  return static_cast<unsigned>(rotated ? rect.bottom - rect.top : rect.right - rect.left);
}

unsigned TProxyTexture::GetHeight() {
  return static_cast<unsigned>(rotated ? rect.right - rect.left : rect.bottom - rect.top);
}

str TProxyTexture::GetName() const { return name; }

bool TProxyTexture::IsSlow() { return source && source->IsSlow(); }

bool TProxyTexture::IsRenderTarget() const { return source && source->IsRenderTarget(); }

bool TProxyTexture::HasAlpha() { return source && source->HasAlpha(); }

void TProxyTexture::Clear() {}

bool TProxyTexture::Save(const str&, float) { return false; }

// Adds the rotation flag to a copy and leaves the corners and coordinates to the base class.
void TProxyTexture::GetQuad(const TDrawParams& params, TVec2 corners[4], TUvRect* uv) {
  if (!rotated) {
    TTexture::GetQuad(params, corners, uv);
    return;
  }
  TDrawParams copy = params;
  copy.flags |= TDrawParams::kSourceRotated;
  TTexture::GetQuad(copy, corners, uv);
}

bool TProxyTexture::IsRotated() const { return rotated; }

bool TProxyTexture::IsRotationDisabled() const { return noRotate; }

bool TProxyTexture::IsProxy() const { return true; }

// Scales by the source's own placement, which may itself be only part of a GL texture. If a
// 64-pixel-wide source covers 0 to 0.5, each pixel is 1/128 wide. Either output may be null.
bool TProxyTexture::GetSourceRect(TUvRect* out, bool* outRotated) {
  if (!source) return false;
  const float width = static_cast<float>(source->GetWidth());
  const float height = static_cast<float>(source->GetHeight());
  // Also guards the divisions below against a source without a size.
  if (width <= 0.0f || height <= 0.0f) return false;
  TUvRect whole;
  source->GetSourceRect(&whole, nullptr);
  const float uScale = (whole.right - whole.left) / width;
  const float vScale = (whole.bottom - whole.top) / height;
  if (out) {
    *out = TUvRect{whole.left + rect.left * uScale, whole.top + rect.top * vScale,
                   whole.left + rect.right * uScale, whole.top + rect.bottom * vScale};
  }
  if (outRotated) *outRotated = rotated;
  return true;
}

TGLTexture* TProxyTexture::GetGLTexture() { return source ? source->GetGLTexture() : nullptr; }

}  // namespace FW51
