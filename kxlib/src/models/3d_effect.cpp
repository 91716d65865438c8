#include "models/3d_effect.h"

#include "models/effect_lights.h"
#include "render/renderer.h"

namespace FW51 {

T3dEffect::T3dEffect() {
  for (TLight& light : mLights) light.enabled = false;
  SetDefaults();
  // The values a new effect starts with are no change to flush.
  TakeDirty();
}

const void* T3dEffect::ClassId() { return reinterpret_cast<const void*>(&T3dEffect::ClassId); }

const char* T3dEffect::GetClassName() const { return "T3dEffect"; }

bool T3dEffect::IsKindOf(const void* classId) const {
  return classId == ClassId() || TBasicEffect::IsKindOf(classId);
}

bool T3dEffect::IsA(const void* classId) const { return IsKindOf(classId); }

std::shared_ptr<TEffect> T3dEffect::Clone() const {
  return std::shared_ptr<TEffect>(new T3dEffect(*this));
}

void T3dEffect::SetLight(int index, const TLight& light) {
  if (index < 0 || index >= kLightCount || SameLight(mLights[index], light)) return;
  mLights[index] = light;
  SetDirty();
}

bool T3dEffect::Apply(TGLESRenderDevice& device, TRendererData& data) {
  TBasicEffect::Apply(device, data);
  device.SetMaterial(mMaterial);
  device.SetShadeModel(mShadeModel);
  device.SetAmbientLight(mOwnAmbient ? mAmbientColor : data.ambientLight);
  SetDeviceLights(device, data, mLights, kLightCount, kLightCount);
  return true;
}

}  // namespace FW51
