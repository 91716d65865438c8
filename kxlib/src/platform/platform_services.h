#pragma once
// The stateless facade through which engine and game code reach the platform's services.

#include "core/str.h"

namespace FW51 {

class TPlatformServices {
 public:
  // The user's language code, as TPlatformData::GetLanguage answers it.
  static str GetLanguage();
};

}  // namespace FW51
