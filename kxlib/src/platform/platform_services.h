#pragma once
// The stateless facade through which engine and game code reach the platform's services: the
// language, the on-screen keyboard, the display mode and kind, the activity spinner, the audio
// session and opening URLs. Every operation forwards to the platform data or the display.

#include "core/str.h"
#include "core/system.h"

struct TScaledDisplayMode;

namespace FW51 {

class TWindowShell;
struct TEvent;

class TPlatformServices {
 public:
  // The one facade object (it has no state; the operations may also be called on the class).
  static TPlatformServices* GetInstance();

  // The user's language code, as TSystem::GetLanguage answers it.
  static str GetLanguage();

  // The on-screen keyboard (SDL text input): keyboard kind 1 number pad, 2 URL, 3 e-mail
  // address, anything else plain text; capitalisation 1 none, 2 words, 3 all characters,
  // anything else sentences. Nothing happens without a GL view.
  static void ShowKeyboard(int keyboardKind, int capitalization);
  static void HideKeyboard();
  // The text of the field behind the keyboard.
  static void SetKeyboardText(const str& text);

  // TIPhoneDisplay::GetDisplayKind and GetContentScale.
  static int GetDisplayKind();
  static float GetContentScale();

  // The busy spinner: style 0, 1 or 2 (anything else 0), centred on (x, y), or where it was
  // when both are -1 (the screen centre at first).
  static void StartActivityIndicator(int style, int x, int y);
  static void StopActivityIndicator();

  // Applies the mode to the display, then gives the display's render size (also when the
  // display refused the mode) to the root window, made as a screen when there is none, and to
  // the renderer's clip rectangle, and the mode's size to the renderer's draw cache.
  static void SetDisplayMode(const TScaledDisplayMode& mode);
  // The display's current mode; the display's initial mode when there is no display.
  static void GetDisplayMode(TScaledDisplayMode& mode);

  // Whether another program's audio is playing: never known here, so false.
  static bool IsOtherAudioPlaying();

  // Opens an http, https or mailto URL in the user's browser or mail program (escape = 1
  // percent-escapes it first). With followRedirects = 1 the address is loaded first and the
  // address finally reached is opened; the result comes later as event 17 (opened) or 16.
  static void OpenURL(const str& url, int escape, int followRedirects);
  // Opens an http or https URL (no other scheme: links of downloaded pages use it) in the
  // browser and raises event 17 (opened) or 16 (refused or failed) once that is known; false
  // when refused or no opener could start.
  static bool OpenURL(const str& url);

  // Receives the events the services raise: the URL results. Null (the default) hands them to
  // TPlatformData::SendEvent, the game's event callback. Answers the previous handler.
  using TEventHandler = void (*)(const TEvent& event);
  static TEventHandler SetEventHandler(TEventHandler handler);
  // Hands an event to the handler, or to TPlatformData::SendEvent without one.
  static void RaiseEvent(const TEvent& event);

  // The windows' side of these services (keyboard, web links), installed at start-up.
  static TWindowShell& GetWindowShell();
};

}  // namespace FW51
