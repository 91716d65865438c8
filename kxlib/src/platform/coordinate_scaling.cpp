/*
 * Converts script coordinates to this screen's units with a factor kept in one file-level record,
 * which the first call that gets past the scaling_disabled test fills. The scaling_disabled and
 * dualresolution settings are not kept but asked for anew.
 */
#include "platform/coordinate_scaling.h"

#include "core/platform.h"
#include "platform/platform_services.h"

namespace FW51 {
namespace {

constexpr const char kScalingDisabledSetting[] = "scaling_disabled";
constexpr const char kDoubleScalingSetting[] = "kludgedoublescaling";
constexpr const char kDualResolutionSetting[] = "dualresolution";

struct TDisplayScaling {
  bool known = false;
  float contentScale = 1.0f;
  float factor = 0.5f;
};
TDisplayScaling gScaling;

}  // namespace

int ScaleCoordinate(int value) {
  if (TPlatform::GetSettingBool(kScalingDisabledSetting)) return value;
  if (!gScaling.known) {
    const float base = TPlatform::GetSettingBool(kDoubleScalingSetting) ? 1.0f : 2.0f;
    gScaling.contentScale = TPlatformServices::GetContentScale();
    gScaling.factor = gScaling.contentScale / base;
    gScaling.known = true;
  }
  const float product = static_cast<float>(value) * gScaling.factor;
  const int rounded = static_cast<int>(product > 0.0f ? product + 0.5f : product - 0.5f);
  if (gScaling.contentScale == 2.0f && !TPlatform::GetSettingBool(kDualResolutionSetting)) {
    // Integer division drops a half toward zero: with the default factor of 1, 101 stays 101 and
    // then gives 50.
    return rounded / 2;
  }
  return rounded;
}

void ResetCoordinateScaling() { gScaling = TDisplayScaling(); }

}  // namespace FW51
