#pragma once
// What the lit effects share: comparing light records and handing lights to the device.
#include "render/gles_render_device.h"

namespace FW51 {

struct TRendererData;

// Every field equal (exact float comparison).
bool SameLight(const TLight& a, const TLight& b);

// Device lights from slot 0: the enabled ones of `own`, then the renderer's enabled scene
// lights in list order, until `limit` are set. Slots beyond the last one set are not touched.
void SetDeviceLights(TGLESRenderDevice& device, const TRendererData& data, const TLight* own,
                     int ownCount, int limit);

}  // namespace FW51
