#pragma once
// The game-state store: named text values that the game and its scripts set and read, offered
// to the registered game-state handlers. Setting "mute" also silences or restores the sound.
#include <lua.hpp>

#include <map>

#include "core/str.h"

class TGameStateHandler;

namespace FW51 {

class TGameState {
 public:
  // The store, created on first use while the platform object exists; null without one (so
  // that a value set during or after shutdown is dropped rather than reviving the store).
  static TGameState* GetInstance();
  // Engine shutdown: every handler's Flush, then the handler is deleted, in registration order;
  // then the store goes.
  static void DestroyInstance();
  // Appends a handler (also before the store exists); the store owns it from then on.
  static void AddHandler(TGameStateHandler* handler);

  // The stored value (empty when never set), passed through every handler's QueryState.
  str GetState(const str& name);
  // Stores the value and offers it to the handlers in order until one answers true. A name
  // starting with "++" counts: the value becomes the stored number plus one. Unless a handler
  // took the value, "mute" going from 0 to non-zero saves the master volume and silences the
  // sound; going back to 0 restores the saved volume.
  void SetState(const str& name, const str& value);
  void SetStateInt(const str& name, int value);

  // The scripts' questions: true when any handler says so ("mute": else the stored "mute"
  // value as a non-zero integer).
  bool QueryMuteGame() const;
  bool QueryRestartMode() const;
  bool QueryJumpToMenu() const;

  // Binds the Lua globals GetState, _SetState, QueryMuteGame, QueryRestartMode and
  // QueryJumpToMenu on the state. They reach the store through GetInstance, so they stay safe
  // after it is gone (empty text, false).
  static void BindLua(lua_State* state);

  float GetSavedVolume() const { return savedVolume; }

  virtual ~TGameState() = default;

 private:
  TGameState();

  std::map<str, str> values;
  // The master volume remembered while muted; 0 otherwise.
  float savedVolume = 0.0f;
};

}  // namespace FW51
