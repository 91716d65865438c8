#pragma once
// Test-only: a texture kind of a given size that records its draws, for the render and model
// tests. It has no pixels of its own; a test may give it a GL side.
#include <memory>
#include <optional>
#include <vector>

#include "render/texture.h"

namespace FW51::testing {

class TTestTexture : public TTexture {
 public:
  TTestTexture(unsigned width, unsigned height, const str& name = "test")
      : mWidth(width), mHeight(height), mName(name) {
    SetState(kLoaded);
  }

  static std::shared_ptr<TTestTexture> Make(unsigned width, unsigned height,
                                            const str& name = "test") {
    return std::make_shared<TTestTexture>(width, height, name);
  }

  void Draw(const TDrawParams& params) override {
    if (recordDraws) draws.push_back(params);
  }
  void CopyTo(int, int, const TRect*, const std::shared_ptr<TTexture>&) override {}
  bool Lock(TColor32**, int*, int) override { return false; }
  void Unlock() override {}
  unsigned GetWidth() override { return mWidth; }
  unsigned GetHeight() override { return mHeight; }
  str GetName() const override { return mName; }
  bool IsSlow() override { return slow; }
  bool IsRenderTarget() const override { return renderTarget; }
  bool HasAlpha() override { return true; }
  void Clear() override {}
  bool Save(const str&, float) override { return false; }
  bool GetSourceRect(TUvRect* rect, bool* rotated) override {
    if (!sourceRect) return false;
    if (rect) *rect = *sourceRect;
    if (rotated) *rotated = false;
    return true;
  }
  TGLTexture* GetGLTexture() override { return gl; }
  bool DoLoad() override {
    ++loads;
    return true;
  }

  std::vector<TDrawParams> draws;
  bool recordDraws = true;
  bool slow = false;
  bool renderTarget = false;
  std::optional<TUvRect> sourceRect;
  TGLTexture* gl = nullptr;
  int loads = 0;

 private:
  unsigned mWidth;
  unsigned mHeight;
  str mName;
};

}  // namespace FW51::testing
