/*
 * Sets up the device for toon shading and converts the effect to and from its message layer. Apply
 * hands over textures, lights, material and shading, and leaves the common state to TEffect, whose
 * result it returns. Setters that alter lights, material or ambient mark the effect changed, while
 * the textures do not. The message layer holds no lights, so an effect built from a message starts
 * with its own lights off.
 */
#include "models/toon_shading_effect.h"

#include "core/f3d/effect.pb.h"
#include "models/effect_lights.h"
#include "render/f3d_conversions.h"
#include "render/renderer.h"
#include "render/texture.h"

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
  // The copy constructor is protected, so std::make_shared could not call it; a plain new inside
  // the class can.
  return std::shared_ptr<TEffect>(new TToonShadingEffect(*this));
}

void TToonShadingEffect::SetLight(int index, const TLight& light) {
  // Setting an equal light returns early, so repeating the same value does not mark the effect
  // changed.
  if (index < 0 || index >= kLightCount || SameLight(mLights[index], light)) return;
  mLights[index] = light;
  SetDirty();
}

bool TToonShadingEffect::Apply(TGLESRenderDevice& device, TRendererData& data) {
  device.SetSecondTexture(mSecondTexture);
  // With a renderer the texture goes through its BindTexture, and the device gets what that
  // returns; without one the device gets the texture directly.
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


void TToonShadingEffect::WriteLayers(FwProtoBuf::Effect* message) const {
  // Asking for the mutable layer creates it even if no field follows, and its presence is what
  // RegisterMessageKind's test looks for on reading.
  FwProtoBuf::ToonShadingEffect* layer = message->mutable_toon_shading_effect();
  if (mTexture) layer->set_texture(mTexture->GetName().c_str());
  if (mSecondTexture) layer->set_shading_texture(mSecondTexture->GetName().c_str());
  layer->set_use_own_ambient(GetOwnAmbient());
  TColorToColor(GetAmbientColor(), layer->mutable_ambient());
  TMaterialToMaterial(GetMaterial(), layer->mutable_material());
  TEffect::WriteLayers(message);
}

void TToonShadingEffect::ReadLayers(const str& containerName,
                                    const FwProtoBuf::Effect& message) {
  const FwProtoBuf::ToonShadingEffect& layer = message.toon_shading_effect();
  // A texture field that is absent leaves the current texture alone. WriteLayers omits the field
  // for a null texture.
  if (layer.has_texture()) SetTexture(TextureFromMessage(containerName, layer.texture(), false));
  if (layer.has_shading_texture()) {
    SetSecondTexture(TextureFromMessage(containerName, layer.shading_texture(), false));
  }
  SetOwnAmbient(layer.use_own_ambient());
  SetAmbientColor(ColorToTColor(layer.ambient()));
  SetMaterial(MaterialToTMaterial(layer.material()));
  TEffect::ReadLayers(containerName, message);
}

void TToonShadingEffect::RegisterMessageKind() {
  TEffect::RegisterMessageKind(
      {1, [](const FwProtoBuf::Effect& m) { return m.has_toon_shading_effect(); },
       []() -> std::shared_ptr<TEffect> { return std::make_shared<TToonShadingEffect>(); }});
}

}  // namespace FW51
