#pragma once
// Test-only: a surface-like texture over known pixels, standing for an animation's source
// image. Without a GL context it records its draws; with one (and a renderer in 2D mode) it
// also uploads its pixels and draws them through the renderer's 2D effect, source rectangles,
// tint and blend mode included, so pixels can be read back. It is installed as the
// file-texture maker for the names a test gives it.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/asset_manager.h"
#include "core/color32.h"
#include "render/draw_cache.h"
#include "render/effect.h"
#include "render/gles_texture_data.h"
#include "render/renderer.h"
#include "render/test_texture.h"
#include "render/vertex_set.h"

namespace FW51::testing {

class TSheetTexture : public TTestTexture {
 public:
  // Pixels row by row.
  TSheetTexture(unsigned width, unsigned height, std::vector<TColor32> pixels, const str& name)
      : TTestTexture(width, height, name), mPixels(std::move(pixels)) {
    SetState(kNotLoaded);
  }

  // A sheet whose columns of frameWidth pixels each take one colour of the list.
  static std::shared_ptr<TSheetTexture> Strips(unsigned frameWidth, unsigned height,
                                               const std::vector<TColor32>& colours,
                                               const str& name) {
    const unsigned width = frameWidth * static_cast<unsigned>(colours.size());
    std::vector<TColor32> pixels(static_cast<size_t>(width) * height);
    for (unsigned y = 0; y < height; ++y) {
      for (unsigned x = 0; x < width; ++x) pixels[y * width + x] = colours[x / frameWidth];
    }
    return std::make_shared<TSheetTexture>(width, height, std::move(pixels), name);
  }

  bool IsSurface() const override { return true; }
  TGLTexture* GetGLTexture() override { return mGL.get(); }
  bool GetSourceRect(TUvRect* rect, bool* rotated) override {
    if (!mGL || !mGL->flags.uvScaled) return false;
    if (rect) *rect = mGL->uv;
    if (rotated) *rotated = false;
    return true;
  }

  void Draw(const TDrawParams& params) override {
    TTestTexture::Draw(params);
    TRenderer* renderer = TRenderer::FindInstance();
    if (!renderer || !renderer->IsIn2d()) return;
    Upload();
    std::shared_ptr<T2dEffect>& effect = renderer->Get2dEffect();
    effect->SetTexture(std::static_pointer_cast<TTexture>(shared_from_this()));
    // A blend mode of the draw holds for this quad only, as for a file's texture.
    const int previousBlend = effect->GetBlendMode();
    if (params.blendMode != TDrawParams::kKeepBlendMode) effect->SetBlendMode(params.blendMode);
    TVec2 corners[4];
    TUvRect uv;
    GetQuad(params, corners, &uv);
    const TVec2 uvPoints[2] = {{uv.left, uv.top}, {uv.right, uv.bottom}};
    TColorTexturedVertex vertices[4];
    BuildSpriteQuad(vertices, corners, uvPoints, params.alpha, params.tint);
    renderer->DrawVertices(TRenderer::kTriangleFan,
                           TVertexSet{TVertexSet::kSprite, vertices, 4, 0});
    if (params.blendMode != TDrawParams::kKeepBlendMode && previousBlend != -1)
      effect->SetBlendMode(previousBlend);
  }

 private:
  // The GL side, made at the first draw (a GL context exists by then).
  void Upload() {
    if (mGL) return;
    mGL = std::make_unique<TGLESTextureData>();
    mGL->specification = GetName();
    mGL->flags.hasAlpha = true;
    const int width = static_cast<int>(GetWidth());
    const int height = static_cast<int>(GetHeight());
    mGL->Create(width, height, true);
    mGL->SetFilter(0);
    mGL->Upload(width, height, mPixels.data());
  }

  std::vector<TColor32> mPixels;
  std::unique_ptr<TGLESTextureData> mGL;
};

// While it lives, TTexture::Get makes the sheets it holds (by exact name) for names the asset
// manager does not have; each sheet is handed out once and then found in the cache.
class TSheetMaker {
 public:
  TSheetMaker() : mPrevious(TTexture::SetFileTextureMaker(Make)) { sActive = this; }
  ~TSheetMaker() {
    TTexture::SetFileTextureMaker(mPrevious);
    sActive = nullptr;
  }
  TSheetMaker(const TSheetMaker&) = delete;
  TSheetMaker& operator=(const TSheetMaker&) = delete;

  void Add(const std::string& name, std::shared_ptr<TSheetTexture> sheet) { sheets[name] = sheet; }
  // Every name asked for, in order.
  std::vector<std::string> asked;

 private:
  static std::shared_ptr<TTexture> Make(const str& name) {
    sActive->asked.emplace_back(name.c_str());
    const auto it = sActive->sheets.find(name.c_str());
    if (it == sActive->sheets.end()) return nullptr;
    if (TAssetManager* manager = TAssetManager::GetInstance()) {
      manager->AddAsset(name, it->second, true);
    }
    return it->second;
  }

  static inline TSheetMaker* sActive = nullptr;
  std::map<std::string, std::shared_ptr<TSheetTexture>> sheets;
  TTexture::TFileTextureMaker mPrevious;
};

}  // namespace FW51::testing
