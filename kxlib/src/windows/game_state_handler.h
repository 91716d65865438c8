#pragma once
// Game-state handlers: observers the game-state store (FW51::TGameState) offers every value set
// and read. The metrics, play-test and analytics handlers are the shell's.
#include "core/str.h"

class TGameStateHandler {
 public:
  virtual ~TGameStateHandler() = default;
  // A value was set; true stops the offer to later handlers.
  virtual bool OnState(const FW51::str& name, const FW51::str& value) = 0;
  // A value is being read: answers the value to pass on (the base: unchanged).
  virtual FW51::str QueryState(const FW51::str& name, const FW51::str& value);
  // The scripts' questions; 0 is "no".
  virtual int QueryRestartMode();
  virtual int QueryJumpToMenu();
  virtual int QueryMuteGame();
  virtual int QueryReserved();
  // The store ends: called once before the handler is deleted.
  virtual void Flush();

  bool IsFlushed() const { return flushed; }

 protected:
  bool flushed = false;
};
