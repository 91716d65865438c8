#pragma once
// A texture standing for a rectangle of a surface texture (a frame of an animation sheet): its
// own name and size, drawn by handing the source an adjusted draw. It owns no pixels.
#include <memory>

#include "core/rect.h"
#include "core/str.h"
#include "render/texture.h"

namespace FW51 {

class TProxyTexture : public TTexture {
 public:
  // The proxy over (left, top, right, bottom) of the source, in source pixels, registered with
  // the asset manager under the name and its aliases and already loaded. Null when the source
  // is null or no surface texture. rotated: the region is stored a quarter turn rotated.
  static std::shared_ptr<TProxyTexture> Create(const str& name, int left, int top, int right,
                                               int bottom, const std::shared_ptr<TTexture>& source,
                                               bool rotated);

  // Made by Create; a proxy without a source draws nothing.
  TProxyTexture() = default;

  const char* GetClassName() const override;
  bool IsKindOf(const void* classId) const override;
  bool IsA(const void* classId) const override;
  static const void* ClassId();

  void Draw(const TDrawParams& params) override;
  bool IsDrawnAt(const TDrawParams& params, const TVec2& point) override;
  void CopyTo(int x, int y, const TRect* sourceRect,
              const std::shared_ptr<TTexture>& destination) override;
  bool Lock(TColor32** pixels, int* pitch, int mode) override;
  void Unlock() override;
  unsigned GetWidth() override;
  unsigned GetHeight() override;
  str GetName() const override;
  bool IsSlow() override;
  bool IsRenderTarget() const override;
  bool HasAlpha() override;
  void Clear() override;
  bool Save(const str& path, float quality) override;
  void GetQuad(const TDrawParams& params, TVec2 corners[4], TUvRect* uv) override;
  bool IsRotated() const override;
  bool IsRotationDisabled() const override;
  bool IsProxy() const override;
  // The rectangle within the source's GL texture: the source's own placement narrowed to this
  // proxy's pixels.
  bool GetSourceRect(TUvRect* rect, bool* rotated) override;
  TGLTexture* GetGLTexture() override;

  const std::shared_ptr<TTexture>& GetSource() const { return source; }
  // The rectangle in source pixels.
  TRect GetPixelRect() const { return rect; }

 private:
  // A draw's parameters as the source draws this proxy's pixels.
  TDrawParams SourceParams(const TDrawParams& params) const;

  std::shared_ptr<TTexture> source;
  TRect rect;
  bool rotated = false;
  bool noRotate = false;
  str name;
};

}  // namespace FW51
