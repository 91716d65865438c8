#include "platform/platform_services.h"

#include "platform/platform_data.h"

namespace FW51 {

str TPlatformServices::GetLanguage() { return TPlatformData::GetLanguage(); }

// The keyboard belongs to the view of the platform shell, which completes these.
void TPlatformServices::ShowKeyboard(int, int) {}

void TPlatformServices::HideKeyboard() {}

void TPlatformServices::SetKeyboardText(const str&) {}

}  // namespace FW51
