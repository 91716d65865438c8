#pragma once
// The plain 3D effect: a textured, lit pass with a material, up to four lights of its own, an
// ambient colour and a shade model.
#include <memory>

#include "core/color.h"
#include "render/effect.h"
#include "render/gles_render_device.h"

namespace FW51 {

class T3dEffect : public TBasicEffect {
 public:
  static constexpr int kLightCount = 4;
  // Shade models: flat; any other value smooth.
  static constexpr int kShadeFlat = 1;
  static constexpr int kShadeSmooth = 2;

  // The defaults of model files: clockwise culling, depth test and writes on, repeat wrapping;
  // not marked changed.
  T3dEffect();

  const char* GetClassName() const override;
  bool IsKindOf(const void* classId) const override;
  bool IsA(const void* classId) const override;
  static const void* ClassId();

  std::shared_ptr<TEffect> Clone() const override;
  // As TBasicEffect, then material, shade model, ambient light (its own or the renderer's)
  // and device lights: its own enabled lights first, then the scene's, four at most.
  bool Apply(TGLESRenderDevice& device, TRendererData& data) override;

  const TMaterial& GetMaterial() const { return mMaterial; }
  void SetMaterial(const TMaterial& material) { Change(mMaterial, material); }
  // Light 0-3 of the effect's own; other indices are ignored.
  const TLight& GetLight(int index) const { return mLights[index]; }
  void SetLight(int index, const TLight& light);
  const TColor& GetAmbientColor() const { return mAmbientColor; }
  void SetAmbientColor(const TColor& color) { Change(mAmbientColor, color); }
  // True: Apply uses the effect's ambient colour; false: the renderer's.
  bool GetOwnAmbient() const { return mOwnAmbient; }
  void SetOwnAmbient(bool own) { Change(mOwnAmbient, own); }
  int GetShadeModel() const { return mShadeModel; }
  // Does not mark the effect changed.
  void SetShadeModel(int mode) { mShadeModel = mode; }

  // CreateFromMessage's row for messages with a 3D layer.
  static void RegisterMessageKind();

 protected:
  T3dEffect(const T3dEffect& other) = default;

  // TBasicEffect's layers, then the 3D layer (material, own ambient, shade model).
  void WriteLayers(FwProtoBuf::Effect* message) const override;
  void ReadLayers(const str& containerName, const FwProtoBuf::Effect& message) override;

 private:
  TMaterial mMaterial;
  TLight mLights[kLightCount];
  TColor mAmbientColor;
  bool mOwnAmbient = false;
  int mShadeModel = kShadeSmooth;
};

}  // namespace FW51
