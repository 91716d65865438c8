/*
 * Turns typed UTF-8 text and SDL key codes into engine key events. Text goes through
 * textFieldShouldChangeCharacters, which decodes it one code point at a time; desktop keys go
 * through OnKeyDown, which sends Backspace and Return down that same text path and maps the others
 * to engine codes. Both ways end in SendKeyEvents, and both check that a TPlatform instance exists
 * before an event is sent. No state is kept between calls.
 */
#include "platform/keyboard_controller.h"

#include <SDL.h>

#include <cstdint>

#include "core/key_names.h"
#include "core/platform.h"
#include "core/system.h"
#include "platform/gl_view.h"
#include "platform/platform_data.h"
#include "windows/event.h"

namespace {

constexpr const char kTextBeforePlatform[] =
    "ERROR: Received text entry before Platform initialized.  This should be impossible.";
constexpr char kNewline = '\n';

// A key's events: key down (with the modifiers), the character when it is one, key up.
void SendKeyEvents(int code, bool character, int modifiers) {
  for (int type : {FW51::TEvent::kKeyDown, FW51::TEvent::kChar, FW51::TEvent::kKeyUp}) {
    if (type == FW51::TEvent::kChar && !character) continue;
    FW51::TEvent event;
    event.type = type;
    event.code = code;
    // The character and the key up keep the event's default modifiers, so Shift+Tab gives 1, 0, 0
    // over its three events.
    if (type == FW51::TEvent::kKeyDown) event.modifiers = modifiers;
    FW51::TPlatformData::SendEvent(event);
  }
}

void SendKey(int code) { SendKeyEvents(code, true, 0); }

// The engine's modifier bits of SDL's.
int Modifiers(int sdlModifiers) {
  int modifiers = 0;
  // SDL's masks join the left and right keys, so either side sets the engine's bit.
  if (sdlModifiers & KMOD_SHIFT) modifiers |= FW51::TEvent::kModifierShift;
  if (sdlModifiers & KMOD_CTRL) modifiers |= FW51::TEvent::kModifierControl;
  if (sdlModifiers & KMOD_ALT) modifiers |= FW51::TEvent::kModifierAlt;
  return modifiers;
}

// The desktop keys with engine codes, and whether they arrive as characters too.
struct TNamedKey {
  SDL_Keycode sdl;
  int code;
  bool character;
};
constexpr TNamedKey kNamedKeys[] = {
    {SDLK_TAB, FW51::kKeyTab, true},        {SDLK_ESCAPE, FW51::kKeyEscape, true},
    {SDLK_LEFT, FW51::kKeyLeft, false},     {SDLK_RIGHT, FW51::kKeyRight, false},
    {SDLK_UP, FW51::kKeyUp, false},         {SDLK_DOWN, FW51::kKeyDown, false},
    {SDLK_PAGEUP, FW51::kKeyPageUp, false}, {SDLK_PAGEDOWN, FW51::kKeyPageDown, false},
    {SDLK_DELETE, FW51::kKeyDelete, false}, {SDLK_PASTE, FW51::kKeyPaste, false},
};
constexpr int kFunctionKeys = 12;

// The next code point of the text from position at, which moves past it; -1 for a byte that
// starts no valid sequence (skipped alone).
int32_t NextCodePoint(std::string_view text, size_t& at) {
  // Needs at below text.size(). Moving past the lead byte before any check makes each call
  // advance, so the caller's loop ends on broken text too.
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
  // A cut or broken sequence leaves at just after its lead, so the next byte is read afresh: C3
  // followed by 'y' gives -1, then 'y'.
  if (at + static_cast<size_t>(length) > text.size()) return -1;
  for (int i = 0; i < length; ++i) {
    const auto next = static_cast<uint8_t>(text[at + static_cast<size_t>(i)]);
    if ((next & 0xC0) != 0x80) return -1;
    // Each continuation byte adds six bits: C3 A9 starts as 3, and 3 << 6 | 0x29 is 0xE9.
    code = (code << 6) | (next & 0x3F);
  }
  at += static_cast<size_t>(length);
  // Indexed by the number of continuation bytes, this refuses overlong forms: C0 80 decodes to 0,
  // below 0x80. Surrogates and values above 0x10FFFF are refused as well.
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
      // Without a view there is no keyboard to hide, but Enter is still sent.
      if (TGLView* view = TGLView::getInstance()) view->hideKeyboard();
      SendKey(kEnterKey);
      continue;
    }
    SendKey(code);
  }
  return false;
}

void TKeyboardController::OnTextInput(std::string_view utf8) {
  // An empty replacement means Backspace further down, so empty input must stop here.
  if (utf8.empty()) return;
  textFieldShouldChangeCharacters(utf8);
}

bool TKeyboardController::OnKeyDown(int sdlKeyCode, int sdlModifiers) {
  switch (sdlKeyCode) {
    case SDLK_BACKSPACE:
      textFieldShouldChangeCharacters("");
      return true;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      textFieldShouldChangeCharacters("\n");
      return true;
    default:
      break;
  }
  if (!FW51::TPlatform::GetInstance()) return false;
  const int modifiers = Modifiers(sdlModifiers);
  if (sdlKeyCode == SDLK_v && (modifiers & FW51::TEvent::kModifierControl)) {
    SendKeyEvents(FW51::kKeyPaste, false, modifiers);
    return true;
  }
  // SDL numbers F1 to F12 consecutively, so the offset carries over: F5 becomes kKeyF1 + 4.
  if (sdlKeyCode >= SDLK_F1 && sdlKeyCode < SDLK_F1 + kFunctionKeys) {
    SendKeyEvents(FW51::kKeyF1 + (sdlKeyCode - SDLK_F1), false, modifiers);
    return true;
  }
  for (const TNamedKey& key : kNamedKeys) {
    if (key.sdl != sdlKeyCode) continue;
    SendKeyEvents(key.code, key.character, modifiers);
    return true;
  }
  return false;
}
