// TAssetLoader::LoadList: the list script and the list library in a Lua state of the loader's
// own, with the loader's functions bound into it.
#include "core/format.h"
#include "core/system.h"
#include "lua_chunks/assetloadersupport.h"
#include "script/asset_loader.h"
#include "script/lua_call_dispatcher.h"
#include "script/lua_loaders.h"
#include "script/script.h"

namespace FW51 {
namespace {

constexpr const char* kLoadGlobal = "Load";
constexpr const char* kLibraryFailed = "TAssetLoader: %s";

void BindLoader(lua_State* state, TAssetLoader* loader) {
  LPCD::RegisterMember(state, "_AddFiles", loader, &TAssetLoader::AddFiles);
  LPCD::RegisterMember(state, "SetFlags", loader, &TAssetLoader::SetFlags);
  LPCD::RegisterMember(state, "Start", loader, &TAssetLoader::Start);
  LPCD::RegisterMember(state, "GetNextFile", loader, &TAssetLoader::GetNextFile);
}

void PushGlobal(lua_State* state, const char* name) {
  lua_pushstring(state, name);
  lua_rawget(state, LUA_GLOBALSINDEX);
}

}  // namespace

bool TAssetLoader::LoadList(const str& path, const str& tableName) {
  TScript script;
  lua_State* state = script.GetLuaState();
  if (!state) return false;
  BindLoader(state, this);
  if (LoadLuaChunk(state, lua_chunks::assetloadersupport) != 0) {
    TSystem::DebugOut(Format(kLibraryFailed, lua_tostring(state, -1)));
    return false;
  }
  if (script.RunFunction(0, 0) != 0) return false;
  if (!script.RunScript(path)) return false;
  if (tableName.IsEmpty()) return true;

  const int top = lua_gettop(state);
  PushGlobal(state, kLoadGlobal);
  PushGlobal(state, tableName.c_str());
  if (!lua_istable(state, -1)) {
    lua_settop(state, top);
    return false;
  }
  // An error inside the list stops it; it is traced by the error handler and fails the load.
  const int status = script.RunFunction(1, 0);
  lua_settop(state, top);
  return status == 0;
}

}  // namespace FW51
