#pragma once
// Three Lua functions that answer the outcome of a game-centre request: success, error and
// cancel. Each is called without arguments in the window manager's script, protected, with
// "_ALERT" as the error handler. Main thread only.
#include <memory>

#include "script/lua_function.h"

namespace FW51 {
class TLuaTable;
}

class LuaResponder {
 public:
  // Table fields the functions are taken from.
  static constexpr const char* kSuccessField = "successcmd";
  static constexpr const char* kErrorField = "errorcmd";
  static constexpr const char* kCancelField = "cancelcmd";

  // Takes the three references over; a null one makes that outcome run nothing.
  static std::shared_ptr<LuaResponder> initWithSuccessFn(FW51::TLuaFunction* successFn,
                                                         FW51::TLuaFunction* errorFn,
                                                         FW51::TLuaFunction* cancelFn);
  // The functions of the table's fields; a missing one is traced and runs nothing.
  static std::shared_ptr<LuaResponder> initWithLuaTable(const FW51::TLuaTable& table);

  LuaResponder(FW51::TLuaFunction* successFn, FW51::TLuaFunction* errorFn,
               FW51::TLuaFunction* cancelFn);
  LuaResponder(const LuaResponder&) = delete;
  LuaResponder& operator=(const LuaResponder&) = delete;
  ~LuaResponder();

  void doOnSuccess();
  void doOnError();
  void doOnCancel();

 private:
  // Traced instead when there is no window script or the function lives in another Lua state.
  static void Call(const FW51::TLuaFunction* function, const char* field);

  std::unique_ptr<FW51::TLuaFunction> mSuccessFn;
  std::unique_ptr<FW51::TLuaFunction> mErrorFn;
  std::unique_ptr<FW51::TLuaFunction> mCancelFn;
};
