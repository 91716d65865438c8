#pragma once
// The toon-shading effect: lit with up to three lights (its own first, then the scene's), a
// material and, when asked, its own ambient colour; smooth-shaded; a second texture handed to
// the device beside the bound one.
#include <memory>

#include "core/color.h"
#include "render/effect.h"
#include "render/gles_render_device.h"

namespace FW51 {

class TToonShadingEffect : public TEffect {
 public:
  static constexpr int kLightCount = 3;

  // Lights off, material and ambient colour zero; then the defaults of model files. Not marked
  // changed.
  TToonShadingEffect();

  const char* GetClassName() const override;
  bool IsKindOf(const void* classId) const override;
  bool IsA(const void* classId) const override;
  static const void* ClassId();

  std::shared_ptr<TEffect> Clone() const override;
  // Second texture, bound texture, lights, own ambient (when set), material, smooth shading,
  // then the state of TEffect.
  bool Apply(TGLESRenderDevice& device, TRendererData& data) override;
  // The first texture.
  const std::shared_ptr<TTexture>& GetTexture() const override { return mTexture; }

  // Neither texture marks the effect changed.
  void SetTexture(const std::shared_ptr<TTexture>& texture) { mTexture = texture; }
  const std::shared_ptr<TTexture>& GetSecondTexture() const { return mSecondTexture; }
  void SetSecondTexture(const std::shared_ptr<TTexture>& texture) { mSecondTexture = texture; }
  // Light 0-2 of the effect's own; other indices are ignored.
  const TLight& GetLight(int index) const { return mLights[index]; }
  void SetLight(int index, const TLight& light);
  const TMaterial& GetMaterial() const { return mMaterial; }
  void SetMaterial(const TMaterial& material) { Change(mMaterial, material); }
  const TColor& GetAmbientColor() const { return mAmbientColor; }
  void SetAmbientColor(const TColor& color) { Change(mAmbientColor, color); }
  // True: Apply sets the effect's ambient colour; false: leaves the device's as it is.
  bool GetOwnAmbient() const { return mOwnAmbient; }
  void SetOwnAmbient(bool own) { Change(mOwnAmbient, own); }

  // CreateFromMessage's row for messages with a toon-shading layer.
  static void RegisterMessageKind();

 protected:
  TToonShadingEffect(const TToonShadingEffect& other) = default;

  // The toon-shading layer (textures by their bare names, own ambient, material), then
  // TEffect's.
  void WriteLayers(FwProtoBuf::Effect* message) const override;
  void ReadLayers(const str& containerName, const FwProtoBuf::Effect& message) override;

 private:
  std::shared_ptr<TTexture> mTexture;
  std::shared_ptr<TTexture> mSecondTexture;
  TLight mLights[kLightCount];
  TMaterial mMaterial;
  bool mOwnAmbient = false;
  TColor mAmbientColor;
};

}  // namespace FW51
