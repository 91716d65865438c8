// The profiles module's Lua globals. They reach the module through its instance, so they stay
// harmless (defaults, no effect) once it is gone.
#include <lua.hpp>

#include "game/session/profiles_module.h"
#include "script/lua_call_dispatcher.h"

using FW51::str;

namespace {

// Looked up at each use and not kept, so the globals follow a newly made module and see null after
// Destroy.
TProfilesModule* Module() { return TProfilesModule::GetInstance(); }

// Without a module the script sees a store with no users.
int LuaGetNumUsers() { return Module() ? Module()->GetNumUsers() : 0; }

void LuaCreateNewUser(str name) {
  if (Module()) Module()->CreateNewUser(name);
}

void LuaSetCurrentUser(int index, bool force) {
  if (Module()) Module()->SetCurrentUser(index, force);
}

void LuaChangeCurrentUserName(str name) {
  if (Module()) Module()->ChangeCurrentUserName(name);
}

void LuaDeleteUser(int index) {
  if (Module()) Module()->DeleteUser(index);
}

// Without a module a name reads as free, whatever the store holds.
bool LuaIsNameInUse(str name) { return Module() && Module()->IsNameInUse(name); }

// An empty result means there is no module; no id is made or stored then.
str LuaGetProfileId() { return Module() ? Module()->GetProfileId() : str(); }

void LuaSetSavedGlobalFlag(str key, bool on) {
  if (Module()) Module()->SetSavedGlobalFlag(key, on);
}

// False stands both for a flag that is 0 or absent and for a missing module.
bool LuaGetSavedGlobalFlag(str key) { return Module() && Module()->GetSavedGlobalFlag(key); }

}  // namespace

// Called from the module's constructor. It binds plain functions that hold no module pointer, so
// the bindings need no removal when the module is deleted. Scripts depend on these exact names.
void TProfilesModule::RegisterLuaFunctions(lua_State* state) {
  using FW51::LPCD::RegisterFunction;
  RegisterFunction(state, "GetNumUsers", &LuaGetNumUsers);
  RegisterFunction(state, "CreateNewUser", &LuaCreateNewUser);
  RegisterFunction(state, "SetCurrentUser", &LuaSetCurrentUser);
  RegisterFunction(state, "ChangeCurrentUserName", &LuaChangeCurrentUserName);
  RegisterFunction(state, "DeleteUser", &LuaDeleteUser);
  RegisterFunction(state, "IsNameInUse", &LuaIsNameInUse);
  RegisterFunction(state, "GetProfileId", &LuaGetProfileId);
  RegisterFunction(state, "SetSavedGlobalFlag", &LuaSetSavedGlobalFlag);
  RegisterFunction(state, "GetSavedGlobalFlag", &LuaGetSavedGlobalFlag);
}
