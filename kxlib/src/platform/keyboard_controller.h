#pragma once
// The keyboard field's delegate: typed text and the editing keys of the on-screen keyboard
// become engine key events, three per character (key down 7, character 9, key up 8).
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

  // The desktop's keys while the keyboard is exposed: SDL text input, and the Backspace and
  // Return keys (SDL key codes); other keys arrive as text or are ignored.
  static void OnTextInput(std::string_view utf8);
  static void OnKeyDown(int sdlKeyCode);
};
