/*
 * Turns the outcome of a request into a protected call of a Lua function. The factories hand the
 * function pointers to the constructor, whose unique_ptrs own them from then on. Each doOn method
 * passes its function and field name to Call, which looks up the window script anew, so a script
 * replaced or removed in between counts from the next outcome.
 */
#include "mobile/gamecenter/lua_responder.h"

#include "core/format.h"
#include "core/system.h"
#include "script/lua_table.h"
#include "windows/window_manager.h"
#include "windows/window_script.h"

namespace {

constexpr const char* kMissingFunction = "LuaResponder: no function in \"%1%\"";
constexpr const char* kNoScript = "LuaResponder: no script to run \"%1%\"";
constexpr const char* kOtherState = "LuaResponder: \"%1%\" belongs to another Lua state";

// The table's function, or null with a trace line.
FW51::TLuaFunction* TakeFunction(const FW51::TLuaTable& table, const char* field) {
  FW51::TLuaFunction* function = table.GetFunction(field);
  if (!function) FW51::TSystem::DebugOut(FW51::Format(kMissingFunction, field));
  return function;
}

}  // namespace

std::shared_ptr<LuaResponder> LuaResponder::initWithSuccessFn(FW51::TLuaFunction* successFn,
                                                              FW51::TLuaFunction* errorFn,
                                                              FW51::TLuaFunction* cancelFn) {
  return std::make_shared<LuaResponder>(successFn, errorFn, cancelFn);
}

std::shared_ptr<LuaResponder> LuaResponder::initWithLuaTable(const FW51::TLuaTable& table) {
  // C++ leaves the order of these arguments open, so the trace lines of several missing functions
  // may come in any order.
  return initWithSuccessFn(TakeFunction(table, kSuccessField), TakeFunction(table, kErrorField),
                           TakeFunction(table, kCancelField));
}

LuaResponder::LuaResponder(FW51::TLuaFunction* successFn, FW51::TLuaFunction* errorFn,
                           FW51::TLuaFunction* cancelFn)
    : mSuccessFn(successFn), mErrorFn(errorFn), mCancelFn(cancelFn) {}

LuaResponder::~LuaResponder() = default;

void LuaResponder::doOnSuccess() { Call(mSuccessFn.get(), kSuccessField); }
void LuaResponder::doOnError() { Call(mErrorFn.get(), kErrorField); }
void LuaResponder::doOnCancel() { Call(mCancelFn.get(), kCancelField); }

void LuaResponder::Call(const FW51::TLuaFunction* function, const char* field) {
  // Tested before the script, so an outcome without a function stays silent even when no script is
  // set.
  if (!function) return;
  FW51::TWindowManager* windows = FW51::TWindowManager::GetInstance();
  FW51::TWindowScript* script = windows ? windows->GetScript() : nullptr;
  lua_State* state = script ? script->GetLuaState() : nullptr;
  if (!state) {
    FW51::TSystem::DebugOut(FW51::Format(kNoScript, field));
    return;
  }
  // A function whose state is closed has none (null): it belongs to no live state.
  lua_State* home = function->GetState();
  // Main states are compared because a coroutine has a lua_State of its own: a function taken
  // inside one still belongs to the same script.
  if (!home || FW51::GetMainLuaState(state) != FW51::GetMainLuaState(home)) {
    FW51::TSystem::DebugOut(FW51::Format(kOtherState, field));
    return;
  }
  // With no arguments and no results asked for, success leaves nothing on the stack and failure
  // one value, popped below; either way the height is as before the push.
  function->Push(state);
  // A failed call leaves its error value.
  if (script->RunFunction(0, 0) != 0) lua_pop(state, 1);
}
