#pragma once
// Key codes of the engine's named keys and their names.
#include <limits>

#include "core/str.h"

namespace FW51 {

// Code of a key this platform does not have; it never arrives in a key event.
inline constexpr int kKeyNone = std::numeric_limits<int>::min();  // 0x80000000

// The codes of the named keys. F1 to F12 are consecutive from f1.
struct TKeyCodes {
  int enter;
  int escape;
  int backspace;
  int tab;
  int up;
  int down;
  int left;
  int right;
  int pageUp;
  int pageDown;
  int del;
  int paste;
  int shiftKey;
  int controlKey;
  int altKey;
  int f1;
};

// This desktop's codes. Enter, Escape, Backspace and Tab arrive as characters too; the other
// keys are special keys with negative codes, which fit the signed byte a window's key handler
// receives and never stand for a character.
inline constexpr TKeyCodes kKeyCodes{
    .enter = 13,
    .escape = 14,
    .backspace = 127,
    .tab = 9,
    .up = -20,
    .down = -21,
    .left = -22,
    .right = -23,
    .pageUp = -24,
    .pageDown = -25,
    .del = -26,
    .paste = -27,
    .shiftKey = -28,
    .controlKey = -29,
    .altKey = -30,
    .f1 = -60,  // F1 to F12 are -60 to -49
};

inline constexpr int kKeyEnter = kKeyCodes.enter;
inline constexpr int kKeyEscape = kKeyCodes.escape;
inline constexpr int kKeyBackspace = kKeyCodes.backspace;
inline constexpr int kKeyTab = kKeyCodes.tab;
inline constexpr int kKeyUp = kKeyCodes.up;
inline constexpr int kKeyDown = kKeyCodes.down;
inline constexpr int kKeyLeft = kKeyCodes.left;
inline constexpr int kKeyRight = kKeyCodes.right;
inline constexpr int kKeyPageUp = kKeyCodes.pageUp;
inline constexpr int kKeyPageDown = kKeyCodes.pageDown;
inline constexpr int kKeyDelete = kKeyCodes.del;
inline constexpr int kKeyPaste = kKeyCodes.paste;
inline constexpr int kKeyShiftKey = kKeyCodes.shiftKey;
inline constexpr int kKeyControlKey = kKeyCodes.controlKey;
inline constexpr int kKeyAltKey = kKeyCodes.altKey;
inline constexpr int kKeyF1 = kKeyCodes.f1;

// The name of a key code: a named key's name ("Enter", "Tab", "F5", ...), checked in a fixed
// order so the first key holding the code names it; otherwise the character whose code point
// is the code, or the empty text when no character has that code point.
str GetKeyName(int code);
// The same against another set of codes.
str GetKeyName(int code, const TKeyCodes& codes);

}  // namespace FW51
