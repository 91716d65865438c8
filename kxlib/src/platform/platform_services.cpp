#include "platform/platform_services.h"

#include "platform/platform_data.h"

namespace FW51 {

str TPlatformServices::GetLanguage() { return TPlatformData::GetLanguage(); }

}  // namespace FW51
