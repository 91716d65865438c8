#pragma once
// The coroutine a script call started: a Lua thread of the parent script's state, kept
// referenced from the registry while this object lives.
#include "script/script.h"

namespace FW51 {

class TLuaObjectWrapper;

class TLuaThread : public TScript {
 public:
  // A new thread in the parent's state (sharing its globals); the parent must own its state.
  explicit TLuaThread(TScript* parent);
  ~TLuaThread() override;

  bool IsThread() const override { return true; }

 private:
  TLuaObjectWrapper* threadRef = nullptr;
};

}  // namespace FW51
