#include "models/toon_shading_effect.h"

#include "models/effect_lights.h"
#include "render/renderer.h"

namespace FW51 {
namespace {

// The device's code for smooth shading as toon shading asks for it.
constexpr int kShadeSmooth = 3;

}  // namespace

TToonShadingEffect::TToonShadingEffect() {
  for (TLight& light : mLights) light.enabled = false;
  SetDefaults();
  // The values a new effect starts with are no change to flush.
  TakeDirty();
}

const void* TToonShadingEffect::ClassId() {
  return reinterpret_cast<const void*>(&TToonShadingEffect::ClassId);
}

const char* TToonShadingEffect::GetClassName() const { return "TToonShadingEffect"; }

bool TToonShadingEffect::IsKindOf(const void* classId) const {
  return classId == ClassId() || TEffect::IsKindOf(classId);
}

bool TToonShadingEffect::IsA(const void* classId) const { return IsKindOf(classId); }

std::shared_ptr<TEffect> TToonShadingEffect::Clone() const {
  return std::shared_ptr<TEffect>(new TToonShadingEffect(*this));
}

void TToonShadingEffect::SetLight(int index, const TLight& light) {
  if (index < 0 || index >= kLightCount || SameLight(mLights[index], light)) return;
  mLights[index] = light;
  SetDirty();
}

bool TToonShadingEffect::Apply(TGLESRenderDevice& device, TRendererData& data) {
  device.SetSecondTexture(mSecondTexture);
  if (TRenderer* renderer = TRenderer::FindInstance()) {
    device.SetTexture(renderer->BindTexture(mTexture));
  } else {
    device.SetTexture(mTexture);
  }
  SetDeviceLights(device, data, mLights, kLightCount, kLightCount);
  if (mOwnAmbient) device.SetAmbientLight(mAmbientColor);
  device.SetMaterial(mMaterial);
  device.SetShadeModel(kShadeSmooth);
  return TEffect::Apply(device, data);
}

}  // namespace FW51
