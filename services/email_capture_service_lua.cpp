// The e-mail capture service's Lua globals.
#include <lua.hpp>

#include "services/email_capture_service.h"
#include "script/lua_call_dispatcher.h"

namespace {

// Both functions below use these constants, so the globals that are cleared carry the same names
// as those that were bound.
constexpr const char kSubscribe[] = "ServerSubscribeEmail";
constexpr const char kHasEmail[] = "ServerHasPlayerEmail";
constexpr const char kGetEmail[] = "ServerGetPlayerEmail";
constexpr const char kGetProfileEmail[] = "NewServerGetPlayerEmail";
constexpr const char kHasProfileEmail[] = "NewServerHasPlayerEmail";
constexpr const char kIsValid[] = "ServerIsValidEmail";

}  // namespace

// The members are bound to this object's address, so they must be unbound before it is deleted;
// the destructor does that while the script lives.
void TEmailCaptureService::RegisterLuaFunctions(lua_State* state) {
  if (!state) return;
  using FW51::LPCD::RegisterFunction;
  using FW51::LPCD::RegisterMember;
  RegisterMember(state, kSubscribe, this, &TEmailCaptureService::ServerSubscribeEmail);
  RegisterMember(state, kHasEmail, this, &TEmailCaptureService::ServerHasPlayerEmail);
  RegisterMember(state, kGetEmail, this, &TEmailCaptureService::ServerGetPlayerEmail);
  RegisterMember(state, kGetProfileEmail, this, &TEmailCaptureService::NewServerGetPlayerEmail);
  RegisterMember(state, kHasProfileEmail, this, &TEmailCaptureService::NewServerHasPlayerEmail);
  // Static, so it is bound without an object and does not depend on the service's lifetime.
  RegisterFunction(state, kIsValid, &TEmailCaptureService::ServerIsValidEmail);
}

void TEmailCaptureService::UnregisterLuaFunctions(lua_State* state) {
  if (!state) return;
  // The bound members would reach a deleted service; the plain check stays usable.
  for (const char* name : {kSubscribe, kHasEmail, kGetEmail, kGetProfileEmail, kHasProfileEmail}) {
    // Assigning nil removes a global. lua_setfield pops the pushed value, so the stack keeps its
    // height from round to round.
    lua_pushnil(state);
    lua_setfield(state, LUA_GLOBALSINDEX, name);
  }
}
