#include "script/lua_thread.h"

#include "script/lua_object_wrapper.h"

namespace FW51 {

// The new thread stays on the parent's stack until the registry reference takes it.
TLuaThread::TLuaThread(TScript* parent) : TScript(lua_newthread(parent->state)) {
  threadRef = new TLuaObjectWrapper(parent->state);
  packagePath = parent->packagePath;
  packagePathSet = parent->packagePathSet;
}

TLuaThread::~TLuaThread() {
  ClearTemporaries();
  delete threadRef;
  state = nullptr;
}

}  // namespace FW51
