#include "script/script.h"

#include <algorithm>

#include "core/asset.h"
#include "core/file.h"
#include "core/format.h"
#include "core/quit_request.h"
#include "core/system.h"
#include "lua_chunks/scriptglobals.h"
#include "script/lua_call_dispatcher.h"
#include "script/lua_function.h"
#include "script/lua_loaders.h"
#include "script/lua_table.h"
#include "script/lua_thread.h"
#include "script/script_code.h"

namespace FW51 {
namespace {

constexpr const char* kDefaultPackagePath =
    "?.lua;scripts/?.lua;../?.lua;../../?.lua;?;scripts/?;../?;../../?";

constexpr const char* kAlertLine = "Lua error: %s";
constexpr const char* kLuaErrorForm = "Lua Error: %s\n\twhen %s";
constexpr const char* kDoLuaStringLine = "DoLuaString %s %s";
constexpr const char* kTooManyResults =
    "TScript::RunFunction failure. Too many return results? (%d, FAILURE CODE %d)";
constexpr const char* kRunScriptFailed = "Failed to run script %s: %d";
constexpr const char* kStepParsing = "parsing";
constexpr const char* kStepRunning = "running";
constexpr const char* kStoppedForQuit = "Lua: a quit is waiting; stopped %s at line %d";

// Every state checks for a quit that has waited this long, every so many instructions; a
// script still running then keeps the main thread from it and is stopped.
constexpr uint32_t kStuckScriptMs = 1000;
constexpr int kQuitCheckInstructions = 10000;

constexpr const char* kScriptGlobal = "_SCRIPT";
constexpr const char* kAlertGlobal = "_ALERT";
constexpr const char* kGetClosureGlobal = "GetClosure";
constexpr const char* kErrorMessageGlobal = "LuaErrorMessage";
constexpr const char* kDebugOutGlobal = "DebugOut";
constexpr const char* kToParamsGlobal = "toparams";
constexpr const char* kPackageGlobal = "package";
constexpr const char* kPathField = "path";

// Registry key of the script that made a state.
const char kOwnerKey = 0;

str& DefaultPackagePath() {
  static str path(kDefaultPackagePath);
  return path;
}

// _ALERT(message): the error handler of every protected call the engine makes. It answers no
// value, so the failed call leaves nil as its error value.
int Alert(lua_State* state) {
  const char* message = lua_tostring(state, 1);
  TSystem::DebugOut(Format(kAlertLine, message ? message : luaL_typename(state, 1)));
  return 0;
}

// DebugOut(value) of scripts: a trace line like the engine's own, so that whoever reads the
// trace (the remote console's replies among them) sees what scripts write.
void TraceScriptText(str text) { TSystem::DebugOut(text); }

// toparams(t): the elements 1 to #t of t.
int ToParams(lua_State* state) {
  if (!lua_istable(state, 1)) return 0;
  const int count = static_cast<int>(std::min<size_t>(lua_objlen(state, 1), INT32_MAX));
  if (count <= 0) return 0;
  if (!lua_checkstack(state, count)) return luaL_error(state, "too many results to unpack");
  for (int i = 1; i <= count; ++i) lua_rawgeti(state, 1, i);
  return count;
}

void OpenLibraries(lua_State* state) {
  static constexpr luaL_Reg kLibraries[] = {
      {"", luaopen_base},
      {LUA_LOADLIBNAME, luaopen_package},
      {LUA_TABLIBNAME, luaopen_table},
      {LUA_STRLIBNAME, luaopen_string},
  };
  for (const luaL_Reg& library : kLibraries) {
    lua_pushcfunction(state, library.func);
    lua_pushstring(state, library.name);
    lua_call(state, 1, 0);
  }
}

void SetGlobal(lua_State* state, const char* name) {
  lua_pushstring(state, name);
  lua_insert(state, -2);
  lua_rawset(state, LUA_GLOBALSINDEX);
}

void GetGlobal(lua_State* state, const char* name) {
  lua_pushstring(state, name);
  lua_rawget(state, LUA_GLOBALSINDEX);
}

void DefineGlobals(lua_State* state) {
  lua_pushcfunction(state, Alert);
  SetGlobal(state, kAlertGlobal);
  LPCD::RegisterFunction(state, kDebugOutGlobal, &TraceScriptText);
  LPCD::RegisterFunction(state, kToParamsGlobal, &ToParams);
  // GetClosure and the table dumps are Lua, built into the program.
  if (LoadLuaChunk(state, lua_chunks::scriptglobals) != 0 || lua_pcall(state, 0, 0, 0) != 0) {
    TSystem::DebugOut(Format(kAlertLine, lua_tostring(state, -1)));
    lua_pop(state, 1);
  }
}

// The count hook: ends the running script with an error once a signalled quit is overdue. A
// script that catches the error meets it again at the next check.
// Traces where the script stopped (one line per place, not one per check) and pushes the text.
void PushStoppedForQuit(lua_State* state) {
  lua_Debug where{};
  const bool known = lua_getstack(state, 0, &where) && lua_getinfo(state, "Sl", &where);
  const str message =
      Format(kStoppedForQuit, known ? where.short_src : "a script", known ? where.currentline : -1);
  static str lastMessage;
  if (message != lastMessage) {
    TSystem::DebugOut(message);
    lastMessage = message;
  }
  lua_pushstring(state, message.c_str());
}

void StopForQuit(lua_State* state, lua_Debug*) {
  if (!TQuitRequest::IsOverdue(kStuckScriptMs)) return;
  // lua_error jumps over C++ frames: nothing with a destructor may be alive here.
  PushStoppedForQuit(state);
  lua_error(state);
}

// Pushes the error handler: the global _ALERT, or the engine's own when a script replaced it
// with something that cannot be called.
void PushAlert(lua_State* state) {
  GetGlobal(state, kAlertGlobal);
  if (lua_isfunction(state, -1)) return;
  lua_pop(state, 1);
  lua_pushcfunction(state, Alert);
}

// A call made on a coroutine that waits runs without the coroutine's count hook: Lua 5.1 takes
// the waiting coroutine's yield state for a yield of the hook's own and would leave the call
// half done, its frame stranded on the coroutine.
class THookPause {
 public:
  explicit THookPause(lua_State* state)
      : state(lua_status(state) == LUA_YIELD ? state : nullptr) {
    if (!this->state) return;
    hook = lua_gethook(state);
    mask = lua_gethookmask(state);
    count = lua_gethookcount(state);
    lua_sethook(state, nullptr, 0, 0);
  }
  ~THookPause() {
    if (state) lua_sethook(state, hook, mask, count);
  }
  THookPause(const THookPause&) = delete;
  THookPause& operator=(const THookPause&) = delete;

 private:
  lua_State* state;
  lua_Hook hook = nullptr;
  int mask = 0;
  int count = 0;
};

int PcallOnAnyThread(lua_State* state, int nargs, int nresults, int handler) {
  THookPause pause(state);
  return lua_pcall(state, nargs, nresults, handler);
}

// Calls the function below the nargs values on top, protected, with the error handler.
int CallProtected(lua_State* state, int nargs, int nresults) {
  const int function = lua_gettop(state) - nargs;
  PushAlert(state);
  lua_insert(state, function);
  const int status = PcallOnAnyThread(state, nargs, nresults, function);
  lua_remove(state, function);
  return status;
}

}  // namespace

TScript::TScript(lua_State* given) : alive(std::make_shared<bool>(true)) {
  Unschedule();
  if (given) {
    // A thread of a state a TScript made: libraries, globals and package path are shared.
    state = given;
    return;
  }
  state = luaL_newstate();
  // Out of memory: a script without a state runs nothing.
  if (!state) return;
  ownsState = true;
  RegisterMainLuaState(state);
  lua_pushlightuserdata(state, const_cast<char*>(&kOwnerKey));
  lua_pushlightuserdata(state, this);
  lua_rawset(state, LUA_REGISTRYINDEX);
  lua_pushlightuserdata(state, this);
  SetGlobal(state, kScriptGlobal);
  OpenLibraries(state);
  InstallEngineLoaders(state);
  DefineGlobals(state);
  SetPackagePath(GetDefaultPackagePath());
  // Coroutines made from the state from now on inherit the hook.
  lua_sethook(state, &StopForQuit, LUA_MASKCOUNT, kQuitCheckInstructions);
}

TScript::~TScript() {
  *alive = false;
  DeleteActiveThread();
  ClearTemporaries();
  if (state && ownsState) {
    lua_gc(state, LUA_GCCOLLECT, 0);
    lua_close(state);
  }
  state = nullptr;
}

const str& TScript::GetDefaultPackagePath() { return DefaultPackagePath(); }

void TScript::SetDefaultPackagePath(const str& path) { DefaultPackagePath() = path; }

TScript* TScript::GetOwner(lua_State* luaState) {
  if (!luaState) return nullptr;
  lua_pushlightuserdata(luaState, const_cast<char*>(&kOwnerKey));
  lua_rawget(luaState, LUA_REGISTRYINDEX);
  auto* owner = static_cast<TScript*>(lua_touserdata(luaState, -1));
  lua_pop(luaState, 1);
  return owner;
}

lua_State* TScript::GetLuaState() const {
  return activeThread ? activeThread->GetLuaState() : state;
}

bool TScript::IsSuspended() const {
  lua_State* innermost = GetLuaState();
  return innermost && lua_status(innermost) == LUA_YIELD;
}

void TScript::DeleteActiveThread() {
  TLuaThread* thread = activeThread;
  activeThread = nullptr;
  delete thread;
}

bool TScript::Run() {
  if (Resume(0) != kYielded) {
    Unschedule();
    DeleteActiveThread();
  }
  if (!IsSuspended()) {
    Unschedule();
    DeleteActiveThread();
  }
  return true;
}

bool TScript::InjectFunction() {
  lua_pop(GetLuaState(), 1);
  return false;
}

int TScript::Resume(int n) {
  ClearTemporaries();
  if (activeThread) {
    const int status = activeThread->Resume(n);
    if (status == kYielded) return status;
    DeleteActiveThread();
    return status;
  }
  // Only a coroutine can be resumed; a script whose coroutine has ended has nothing to do.
  if (!IsThread() || !state) return 0;
  // Resumed from inside itself (a call made while it runs): it is still alive, not ended.
  if (resuming) return kYielded;
  resuming = true;
  const int status = lua_resume(state, n);
  resuming = false;
  if (status > kYielded) lua_pop(state, 1);
  return status;
}

void TScript::StartThread(lua_State* from) {
  // No coroutine starts another: a call from inside the running coroutine (from is its thread)
  // gets the function as a plain result.
  if (IsThread() || from != state) return;
  if (!IsScheduled()) Schedule(0, kAfterRun);
  DeleteActiveThread();
  activeThread = new TLuaThread(this);
  lua_pushvalue(state, -1);
  lua_xmove(state, activeThread->GetLuaState(), 1);
  Resume(0);
}

int TScript::RunFunction(int nargs, int nresults) {
  ClearTemporaries();
  lua_State* luaState = GetLuaState();
  if (!luaState) return LUA_ERRRUN;
  lua_checkstack(luaState, 3);
  const int function = lua_gettop(luaState) - nargs;

  // A call while the coroutine waits is offered for later, as a closure over its arguments.
  if (IsSuspended() && (nresults == 0 || nresults == 1)) {
    GetGlobal(luaState, kGetClosureGlobal);
    if (lua_isfunction(luaState, -1)) {
      lua_insert(luaState, function);
      const int status = CallProtected(luaState, nargs + 1, 1);
      if (status != 0) return status;
      lua_pushvalue(luaState, -1);
      if (InjectFunction()) {
        lua_pop(luaState, 1);
        for (int i = 0; i < nresults; ++i) lua_pushnil(luaState);
        return 0;
      }
      nargs = 0;
    } else {
      lua_pop(luaState, 1);
    }
  }

  const int status = CallProtected(luaState, nargs, nresults);
  if (status == 0) {
    if (nresults == 1 && lua_isfunction(luaState, -1) && !IsSuspended()) StartThread(luaState);
  } else if (nresults >= 2) {
    TSystem::DebugOut(Format(kTooManyResults, nresults, status));
  }
  return status;
}

void TScript::DoLuaString(const str& text, int length, int results) {
  lua_State* luaState = GetLuaState();
  if (!luaState) return;
  const int bytes = length < 0 ? text.ByteLength() : std::min(length, text.ByteLength());
  const char* step = kStepParsing;
  int status = luaL_loadbuffer(luaState, text.c_str(), static_cast<size_t>(bytes), text.c_str());
  if (status == 0) {
    step = kStepRunning;
    status = RunFunction(0, results == 0 ? 1 : results);
    if (status == 0) {
      if (results == 0) lua_pop(luaState, 1);
      return;
    }
  }
  const int top = lua_gettop(luaState);
  if (lua_isstring(luaState, -1)) {
    const str message = Format(kLuaErrorForm, lua_tostring(luaState, -1), step);
    TSystem::DebugOut(Format(kDoLuaStringLine, message, text));
    GetGlobal(luaState, kErrorMessageGlobal);
    if (lua_isfunction(luaState, -1)) {
      lua_pushstring(luaState, message.c_str());
      CallProtected(luaState, 1, 0);
    }
  }
  lua_settop(luaState, top);
}

bool TScript::RunScript(const str& path) {
  if (path.IsEmpty() || !FileExists(StripAssetParams(path))) return false;
  lua_State* luaState = GetLuaState();
  if (!luaState) return false;
  const int top = lua_gettop(luaState);
  str errorText;
  std::shared_ptr<TScriptCode> code = TScriptCode::Get(path, &errorText);
  int status = LUA_ERRFILE;
  if (code) status = luaL_loadbuffer(luaState, code->GetCode(), code->GetLength(), path.c_str());
  if (status != 0) {
    PushAlert(luaState);
    if (!errorText.IsEmpty() || !code) {
      lua_pushstring(luaState, errorText.c_str());
    } else {
      lua_pushvalue(luaState, -2);
    }
    PcallOnAnyThread(luaState, 1, 0, 0);
    lua_settop(luaState, top);
    return false;
  }
  status = RunFunction(0, 1);
  lua_settop(luaState, top);
  if (status != 0) {
    TSystem::DebugOut(Format(kRunScriptFailed, path, status));
    return false;
  }
  return true;
}

TLuaFunction* TScript::GetGlobalFunction(const str& name) {
  lua_State* luaState = GetLuaState();
  if (!luaState) return nullptr;
  GetGlobal(luaState, name.c_str());
  if (!lua_isfunction(luaState, -1)) {
    lua_pop(luaState, 1);
    return nullptr;
  }
  return new TLuaFunction(luaState);
}

TLuaTable* TScript::GetGlobalTable(const str& name) {
  lua_State* luaState = GetLuaState();
  if (!luaState) return nullptr;
  GetGlobal(luaState, name.c_str());
  if (!lua_istable(luaState, -1)) {
    lua_pop(luaState, 1);
    return nullptr;
  }
  return new TLuaTable(luaState);
}

void TScript::SetGlobalString(const str& name, const str& value) {
  lua_State* luaState = GetLuaState();
  if (!luaState) return;
  lua_pushstring(luaState, value.c_str());
  SetGlobal(luaState, name.c_str());
}

str TScript::PopString() {
  lua_State* luaState = GetLuaState();
  if (!luaState || lua_gettop(luaState) == 0) return str();
  str text;
  if (lua_isstring(luaState, -1)) text = str(lua_tostring(luaState, -1));
  lua_pop(luaState, 1);
  return text;
}

std::array<float, 4> TScript::PopRect() {
  std::array<float, 4> rect{};
  lua_State* luaState = GetLuaState();
  if (!luaState || lua_gettop(luaState) == 0) return rect;
  if (lua_istable(luaState, -1)) {
    for (int i = 0; i < 4; ++i) {
      lua_rawgeti(luaState, -1 - i, i + 1);
      rect[static_cast<size_t>(i)] = LPCD::ToFloat(lua_tonumber(luaState, -1));
    }
    lua_pop(luaState, 4);
  }
  lua_pop(luaState, 1);
  return rect;
}

void TScript::ClearTemporaries() {
  if (!state) return;
  TScript* owner = GetOwner(GetLuaState());
  if (!owner) return;
  std::vector<TLuaObjectWrapper*> doomed;
  doomed.swap(owner->temporaries);
  for (TLuaObjectWrapper* wrapper : doomed) delete wrapper;
}

void TScript::AddTemporary(TLuaObjectWrapper* wrapper) {
  if (wrapper) temporaries.push_back(wrapper);
}

void TScript::SetPackagePath(const str& path) {
  if (packagePathSet && path == packagePath) return;
  packagePath = path;
  packagePathSet = true;
  if (state) {
    GetGlobal(state, kPackageGlobal);
    if (lua_istable(state, -1)) {
      lua_pushstring(state, kPathField);
      lua_pushstring(state, path.c_str());
      lua_rawset(state, -3);
    }
    lua_pop(state, 1);
  }
  if (activeThread) activeThread->SetPackagePath(path);
}

}  // namespace FW51
