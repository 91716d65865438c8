#pragma once
// The stateless facade through which engine and game code reach the platform's services.

#include "core/str.h"

namespace FW51 {

struct TEvent;

class TPlatformServices {
 public:
  // Receives the events the services raise (the shell hands them to the game's event callback).
  using TEventHandler = void (*)(const TEvent& event);

  // The user's language code, as TPlatformData::GetLanguage answers it.
  static str GetLanguage();

  // Opens an http or https URL in the system browser; every other scheme is refused. Raises
  // event 17 (opened) or 16 (refused or failed) through the event handler. False when refused or
  // failed.
  static bool OpenURL(const str& url);
  // The handler of raised events (null: none); answers the previous one.
  static TEventHandler SetEventHandler(TEventHandler handler);
};

}  // namespace FW51
