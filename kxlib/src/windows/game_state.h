#pragma once
// The game-state store: named text values that the game and its scripts set and read, offered
// to the registered game-state handlers.
#include <map>

#include "core/str.h"

class TGameStateHandler;

namespace FW51 {

class TGameState {
 public:
  // The store, created on first use.
  static TGameState* GetInstance();
  // Engine shutdown: every handler's Flush, then the handler is deleted, in registration order;
  // then the store goes.
  static void DestroyInstance();
  // Appends a handler (also before the store exists); the store owns it from then on.
  static void AddHandler(TGameStateHandler* handler);

  // The stored value (empty when never set), passed through every handler's QueryState.
  str GetState(const str& name);
  // Stores the value and offers it to the handlers in order until one answers true. A name
  // starting with "++" counts: the value becomes the stored number plus one.
  void SetState(const str& name, const str& value);
  void SetStateInt(const str& name, int value);

  virtual ~TGameState() = default;

 private:
  TGameState() = default;

  std::map<str, str> values;
};

}  // namespace FW51
