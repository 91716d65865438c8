// The Lua globals of the game-state store.
#include "script/lua_call_dispatcher.h"
#include "windows/game_state.h"

namespace FW51 {
namespace {

str LuaGetState(const str& name) {
  // Even a read may create the store here, as long as the platform object exists.
  TGameState* state = TGameState::GetInstance();
  return state ? state->GetState(name) : str();
}

void LuaSetState(const str& name, const str& value) {
  if (TGameState* state = TGameState::GetInstance()) state->SetState(name, value);
}

bool LuaQueryMuteGame() {
  const TGameState* state = TGameState::GetInstance();
  return state && state->QueryMuteGame();
}

bool LuaQueryRestartMode() {
  const TGameState* state = TGameState::GetInstance();
  return state && state->QueryRestartMode();
}

bool LuaQueryJumpToMenu() {
  const TGameState* state = TGameState::GetInstance();
  return state && state->QueryJumpToMenu();
}

}  // namespace

// Registers free functions that hold no store pointer, so destroying the store needs no unbinding
// and a store created later is found by the same globals.
void TGameState::BindLua(lua_State* state) {
  LPCD::RegisterFunction(state, "GetState", &LuaGetState);
  // The underscore leaves the plain name to the screen library's own SetState.
  LPCD::RegisterFunction(state, "_SetState", &LuaSetState);
  LPCD::RegisterFunction(state, "QueryMuteGame", &LuaQueryMuteGame);
  LPCD::RegisterFunction(state, "QueryRestartMode", &LuaQueryRestartMode);
  LPCD::RegisterFunction(state, "QueryJumpToMenu", &LuaQueryJumpToMenu);
}

}  // namespace FW51
