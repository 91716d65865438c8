/*
 * Adds a material, lights, an ambient colour and a shade model to TBasicEffect. Apply, WriteLayers
 * and ReadLayers each run the base version first and then handle the 3D part. The same effect can
 * so be cloned, sent to the device or carried through a message without losing either half.
 */
#include "models/3d_effect.h"

#include "core/f3d/effect.pb.h"
#include "models/effect_lights.h"
#include "render/f3d_conversions.h"
#include "render/renderer.h"

namespace FW51 {

T3dEffect::T3dEffect() {
  // Only enabled lights take device slots, so a new effect leaves them to the scene.
  for (TLight& light : mLights) light.enabled = false;
  SetDefaults();
  // The values a new effect starts with are no change to flush.
  TakeDirty();
}

// The function's own address serves as the class id, which makes it unique without a registry.
const void* T3dEffect::ClassId() { return reinterpret_cast<const void*>(&T3dEffect::ClassId); }

const char* T3dEffect::GetClassName() const { return "T3dEffect"; }

bool T3dEffect::IsKindOf(const void* classId) const {
  // Each class compares its own id and then asks its base, so the id of an ancestor matches too.
  return classId == ClassId() || TBasicEffect::IsKindOf(classId);
}

bool T3dEffect::IsA(const void* classId) const { return IsKindOf(classId); }

std::shared_ptr<TEffect> T3dEffect::Clone() const {
  // Uses new because the copy constructor is protected and out of make_shared's reach.
  return std::shared_ptr<TEffect>(new T3dEffect(*this));
}

void T3dEffect::SetLight(int index, const TLight& light) {
  // An equal light returns early, so setting the same values again causes no flush.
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


namespace {

// One table serves writing and reading, which keeps the two directions in step.
constexpr TMessageCode kShadeModels[] = {{T3dEffect::kShadeFlat, FwProtoBuf::SHADE_FLAT},
                                         {T3dEffect::kShadeSmooth, FwProtoBuf::SHADE_SMOOTH}};

}  // namespace

void T3dEffect::WriteLayers(FwProtoBuf::Effect* message) const {
  TBasicEffect::WriteLayers(message);
  FwProtoBuf::Effect3d* layer = message->mutable_effect_3d();
  TMaterialToMaterial(GetMaterial(), layer->mutable_material());
  layer->set_use_own_ambient(GetOwnAmbient());
  layer->set_shade_model(static_cast<FwProtoBuf::ShadeModel>(
      ToMessageCode(kShadeModels, GetShadeModel(), FwProtoBuf::SHADE_UNSPECIFIED)));
  TColorToColor(GetAmbientColor(), layer->mutable_ambient());
}

void T3dEffect::ReadLayers(const str& containerName, const FwProtoBuf::Effect& message) {
  TBasicEffect::ReadLayers(containerName, message);
  // Without a 3D layer protobuf returns its default instance here, so the setters still run, with
  // default values.
  const FwProtoBuf::Effect3d& layer = message.effect_3d();
  SetMaterial(MaterialToTMaterial(layer.material()));
  SetOwnAmbient(layer.use_own_ambient());
  SetShadeModel(FromMessageCode(kShadeModels, layer.shade_model()));
  SetAmbientColor(ColorToTColor(layer.ambient()));
}

void T3dEffect::RegisterMessageKind() {
  TEffect::RegisterMessageKind(
      {2, [](const FwProtoBuf::Effect& m) { return m.has_effect_3d(); },
       []() -> std::shared_ptr<TEffect> { return std::make_shared<T3dEffect>(); }});
}

}  // namespace FW51
