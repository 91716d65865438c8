#pragma once
// The stateless facade through which engine and game code reach the platform's services.

#include "core/str.h"

namespace FW51 {

class TPlatformServices {
 public:
  // The user's language code, as TPlatformData::GetLanguage answers it.
  static str GetLanguage();

  // The on-screen keyboard. Keyboard type 1 number pad, 2 URL, 3 e-mail address, anything else
  // plain text; capitalization 1 none, 2 words, 3 all characters, anything else sentences.
  // Each does nothing while there is no view to type into.
  static void ShowKeyboard(int keyboardType, int capitalization);
  static void HideKeyboard();
  // The text of the field the keyboard edits.
  static void SetKeyboardText(const str& text);
};

}  // namespace FW51
