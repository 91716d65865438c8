#pragma once
// What windows need of the shell: the on-screen keyboard for text edits and opening the links
// of the game's own pages. The shell installs its implementation when the engine starts;
// without one, the keyboard stays hidden and links are not opened.
#include <string_view>

#include "core/str.h"

namespace FW51 {

class TWindowShell {
 public:
  virtual ~TWindowShell() = default;

  // The installed shell, or null.
  static TWindowShell* Get();
  // Installs the shell (null: none); answers the previous one.
  static TWindowShell* Set(TWindowShell* shell);

  // The on-screen keyboard: kind 1 number pad, 2 URL, 3 e-mail address, anything else plain
  // text; capitalisation 1 none, 2 words, 3 all characters, anything else sentences.
  virtual void ShowKeyboard(int keyboardKind, int capitalization) = 0;
  virtual void HideKeyboard() = 0;
  // The text of the field behind the keyboard.
  virtual void SetKeyboardText(const str& text) = 0;
  // Opens a link of the game's own pages (a screen's "http=" button, a cross-sell link); only
  // http and https pages are opened. False when the link was refused.
  virtual bool OpenWebLink(std::string_view url) = 0;
};

}  // namespace FW51
