#pragma once
// The keyboard field's delegate: typed text and the editing keys of the on-screen keyboard
// become engine key events, three per character (key down 7, character 9, key up 8); the
// desktop's named keys reach text edits and dialogs with the engine's key codes.
#include <string_view>

class TKeyboardController {
 public:
  // The engine's key codes for the two editing keys.
  static constexpr int kBackspaceKey = 127;
  static constexpr int kEnterKey = 13;

  // The text field's change: an empty replacement is a deletion (Backspace), a newline hides
  // the keyboard and gives Enter, any other text gives the events of each of its characters
  // (code points, in order; invalid UTF-8 bytes are skipped). Always false: the field never
  // changes its own text. Refused, with a trace line, before the platform object exists.
  static bool textFieldShouldChangeCharacters(std::string_view replacement);

  // SDL's text input while the keyboard is exposed.
  static void OnTextInput(std::string_view utf8);
  // A desktop key (SDL key code and modifiers): Backspace and Return as the keyboard gives
  // them; Tab and Escape as their characters; the arrows, Delete, PageUp, PageDown, F1 to F12
  // and Paste (the Paste key or Ctrl+V) as key down and key up with the engine's codes. False,
  // and no event, for any other key.
  static bool OnKeyDown(int sdlKeyCode, int sdlModifiers = 0);
};
