/*
 * Compares light records field by field and fills the device's light slots, the effect's own
 * lights taking precedence over the scene's because both loops share one slot counter and one
 * limit.
 */
#include "models/effect_lights.h"

#include "render/renderer.h"

namespace FW51 {

bool SameLight(const TLight& a, const TLight& b) {
  return a.type == b.type && a.diffuse == b.diffuse && a.specular == b.specular &&
         a.ambient == b.ambient && a.position == b.position && a.direction == b.direction &&
         a.range == b.range && a.constantAttenuation == b.constantAttenuation &&
         a.linearAttenuation == b.linearAttenuation &&
         a.quadraticAttenuation == b.quadraticAttenuation && a.spotValues[0] == b.spotValues[0] &&
         a.spotValues[1] == b.spotValues[1] && a.enabled == b.enabled;
}

void SetDeviceLights(TGLESRenderDevice& device, const TRendererData& data, const TLight* own,
                     int ownCount, int limit) {
  int slot = 0;
  for (int i = 0; i < ownCount && slot < limit; ++i) {
    // The slot advances only for an enabled light, so own lights on, off, on fill slots 0 and 1.
    if (own[i].enabled) device.SetLight(slot++, &own[i]);
  }
  for (const TLight& light : data.sceneLights) {
    if (slot >= limit) break;
    if (light.enabled) device.SetLight(slot++, &light);
  }
}

}  // namespace FW51
