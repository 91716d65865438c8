// The cross-sell window's Lua globals. They act on the window that bound them last and do
// nothing once it is gone.
#include <lua.hpp>

#include "script/lua_call_dispatcher.h"
#include "windows/xsell_window.h"

namespace FW51 {
namespace {

void LuaSetupXSell() {
  if (TXSellWindow* window = TXSellWindow::GetBoundWindow()) window->Setup();
}

void LuaLaunchGameLink(int n) {
  if (TXSellWindow* window = TXSellWindow::GetBoundWindow()) window->OpenLink(n);
}

}  // namespace

void TXSellWindow::RegisterLuaFunctions(lua_State* state) {
  LPCD::RegisterFunction(state, "SetupXSell", &LuaSetupXSell);
  LPCD::RegisterFunction(state, "LaunchGameLink", &LuaLaunchGameLink);
}

}  // namespace FW51
