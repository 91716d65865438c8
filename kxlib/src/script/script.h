#pragma once
// The script host: an engine task that owns one Lua 5.1 state, runs script files and strings in
// it and calls Lua functions with one error handler. A call whose single result is a function
// starts that function as a coroutine (TLuaThread), which the task resumes on every update
// until it ends; this is how scripts wait without blocking the frame loop.
#include <lua.hpp>

#include <array>
#include <memory>
#include <vector>

#include "core/str.h"
#include "script/anim_task.h"

namespace FW51 {

class TLuaFunction;
class TLuaObjectWrapper;
class TLuaTable;
class TLuaThread;

class TScript : public TAnimTask {
 public:
  // Lua status of a yielded coroutine.
  static constexpr int kYielded = LUA_YIELD;

  // With null: makes a new Lua state with the base (and coroutine), package, table and string
  // libraries, the engine's file loading and module search, and the engine globals, and applies
  // the default package path. With a thread of a state a TScript made: runs on that thread,
  // sharing the state's libraries, globals and package path. The task starts unscheduled.
  explicit TScript(lua_State* state = nullptr);
  ~TScript() override;
  TScript(const TScript&) = delete;
  TScript& operator=(const TScript&) = delete;

  // The task body: resumes the running coroutine; unscheduled once none is left suspended.
  bool Run() override;
  // Offer of a deferred call, the function on top of the innermost stack. True when the script
  // took it over; false (the function popped) when the caller should run it now.
  virtual bool InjectFunction();
  // Resumes the innermost coroutine with n arguments on its stack; the Lua status (kYielded
  // while it waits). A coroutine that ends or fails is discarded; its error is not reported.
  virtual int Resume(int n);
  virtual bool IsThread() const { return false; }

  // The state of the innermost active coroutine, else this script's state. Every operation
  // below works on it.
  lua_State* GetLuaState() const;

  // Compiles and runs a chunk named by its own text (length -1: the whole text). Leaves results
  // values on the stack; a compile or run error is traced and leaves the error value instead.
  void DoLuaString(const str& text, int length = -1, int results = 0);
  // Runs a script file, compiled once through TScriptCode::Get. False for an empty path, a
  // missing file, a compile error or a run error.
  bool RunScript(const str& path);
  // Calls the function below the nargs values on top of the stack, protected, with _ALERT as
  // error handler. The function and arguments are replaced by nresults values (by the one error
  // value, nil, on failure). The Lua status, 0 on success.
  int RunFunction(int nargs, int nresults);

  // New wrappers of a global, or null when it is not a function / a table; the stack is left as
  // it was.
  TLuaFunction* GetGlobalFunction(const str& name);
  TLuaTable* GetGlobalTable(const str& name);
  void SetGlobalString(const str& name, const str& value);
  // The value on top as text (neither string nor number: ""), popped.
  str PopString();
  // Elements 1 to 4 of the table on top as numbers (0 when missing), the table popped.
  std::array<float, 4> PopRect();
  // The innermost state is a coroutine waiting in a yield.
  bool IsSuspended() const;

  // Deletes the wrappers handed over by AutoRelease to the script owning this state.
  void ClearTemporaries();
  void AddTemporary(TLuaObjectWrapper* wrapper);

  // Applies the package search path to the state (and the running coroutine) when it differs
  // from the last one applied.
  void SetPackagePath(const str& path);
  const str& GetPackagePath() const { return packagePath; }

  // The search path every new script applies: "?.lua;scripts/?.lua;../?.lua;../../?.lua;?;
  // scripts/?;../?;../../?" unless changed. Main thread only.
  static const str& GetDefaultPackagePath();
  static void SetDefaultPackagePath(const str& path);

  // The script that made the Lua state of any of its threads, or null.
  static TScript* GetOwner(lua_State* state);

  // True until the script's destruction begins; holders of a copy can tell it is gone.
  std::shared_ptr<bool> GetAlive() const { return alive; }
  TLuaThread* GetActiveThread() const { return activeThread; }
  size_t GetTemporaryCount() const { return temporaries.size(); }

 protected:
  friend class TLuaThread;

  // Starts the function on top of the stack as the script's coroutine.
  void StartThread(lua_State* from);
  void DeleteActiveThread();

  lua_State* state = nullptr;
  TLuaThread* activeThread = nullptr;
  std::vector<TLuaObjectWrapper*> temporaries;
  str packagePath;
  bool packagePathSet = false;
  bool ownsState = false;
  bool resuming = false;  // inside lua_resume of this script's own thread
  std::shared_ptr<bool> alive;
};

}  // namespace FW51
