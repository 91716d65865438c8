#include "core/key_names.h"

#include <cstdint>

#include "core/format.h"

namespace FW51 {

str GetKeyName(int code) { return GetKeyName(code, kKeyCodes); }

str GetKeyName(int code, const TKeyCodes& codes) {
  // The order decides which name wins when keys share a code.
  static constexpr struct {
    int TKeyCodes::*key;
    const char* name;
  } kNamedKeys[] = {
      {&TKeyCodes::enter, "Enter"},
      {&TKeyCodes::escape, "Escape"},
      {&TKeyCodes::tab, "Tab"},
      {&TKeyCodes::backspace, "Backspace"},
      {&TKeyCodes::up, "Up"},
      {&TKeyCodes::down, "Down"},
      {&TKeyCodes::left, "Left"},
      {&TKeyCodes::right, "Right"},
      {&TKeyCodes::paste, "Paste"},
      {&TKeyCodes::pageUp, "PageUp"},
      {&TKeyCodes::pageDown, "PageDown"},
      {&TKeyCodes::shiftKey, "ShiftKey"},
      {&TKeyCodes::controlKey, "ControlKey"},
      {&TKeyCodes::altKey, "AltKey"},
      {&TKeyCodes::del, "Delete"},
  };
  for (const auto& key : kNamedKeys) {
    if (codes.*key.key == code) return str(key.name);
  }
  // Widened so that F1 near the top of the int range cannot overflow.
  const int64_t fromF1 = int64_t{code} - codes.f1;
  if (fromF1 >= 0 && fromF1 < 12) return FormatInt("F%d", static_cast<int>(fromF1 + 1));
  // Negative codes are special keys of other platforms, not characters.
  if (code <= 0) return str();
  return str(code);
}

}  // namespace FW51
