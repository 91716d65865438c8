#include "platform/keyboard_controller.h"

#include <SDL.h>

#include <cstdint>

#include "core/platform.h"
#include "core/system.h"
#include "platform/gl_view.h"
#include "platform/platform_data.h"
#include "windows/event.h"

namespace {

constexpr const char kTextBeforePlatform[] =
    "ERROR: Received text entry before Platform initialized.  This should be impossible.";
constexpr char kNewline = '\n';

void SendKey(int code) {
  for (int type : {FW51::TEvent::kKeyDown, FW51::TEvent::kChar, FW51::TEvent::kKeyUp}) {
    FW51::TEvent event;
    event.type = type;
    event.code = code;
    FW51::TPlatformData::SendEvent(event);
  }
}

// The next code point of the text from position at, which moves past it; -1 for a byte that
// starts no valid sequence (skipped alone).
int32_t NextCodePoint(std::string_view text, size_t& at) {
  const auto lead = static_cast<uint8_t>(text[at++]);
  if (lead < 0x80) return lead;
  int length = 0;
  int32_t code = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 1;
    code = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 2;
    code = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 3;
    code = lead & 0x07;
  } else {
    return -1;
  }
  if (at + static_cast<size_t>(length) > text.size()) return -1;
  for (int i = 0; i < length; ++i) {
    const auto next = static_cast<uint8_t>(text[at + static_cast<size_t>(i)]);
    if ((next & 0xC0) != 0x80) return -1;
    code = (code << 6) | (next & 0x3F);
  }
  at += static_cast<size_t>(length);
  constexpr int32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
  const bool valid =
      code >= kSmallest[length] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
  return valid ? code : -1;
}

}  // namespace

bool TKeyboardController::textFieldShouldChangeCharacters(std::string_view replacement) {
  if (!FW51::TPlatform::GetInstance()) {
    FW51::TSystem::DebugOut(kTextBeforePlatform);
    return false;
  }
  if (replacement.empty()) {
    SendKey(kBackspaceKey);
    return false;
  }
  for (size_t at = 0; at < replacement.size();) {
    const int32_t code = NextCodePoint(replacement, at);
    if (code < 0) continue;
    if (code == kNewline) {
      if (TGLView* view = TGLView::getInstance()) view->hideKeyboard();
      SendKey(kEnterKey);
      continue;
    }
    SendKey(code);
  }
  return false;
}

void TKeyboardController::OnTextInput(std::string_view utf8) {
  if (utf8.empty()) return;
  textFieldShouldChangeCharacters(utf8);
}

void TKeyboardController::OnKeyDown(int sdlKeyCode) {
  switch (sdlKeyCode) {
    case SDLK_BACKSPACE:
      textFieldShouldChangeCharacters("");
      break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      textFieldShouldChangeCharacters("\n");
      break;
    default:
      break;
  }
}
