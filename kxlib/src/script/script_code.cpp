/*
 * Turns Lua files into binary chunks and keeps them as assets. Get asks the asset manager first;
 * on a miss it compiles in a throwaway Lua state, dumps the chunk into a byte vector and registers
 * the new object. The loader registered for the "lua" extension goes through the same Get, so
 * loading by either way follows the same steps.
 */
#include "script/script_code.h"

#include <lua.hpp>

#include "core/asset_manager.h"
#include "script/lua_loaders.h"

namespace FW51 {
namespace {

constexpr const char* kClassName = "TScriptCode";
constexpr const char* kScriptExtension = "lua";

// A lua_Writer: lua_dump hands over the chunk in pieces, so each call appends. A nonzero answer
// would stop the dump.
int AppendBytes(lua_State*, const void* bytes, size_t size, void* data) {
  auto* out = static_cast<std::vector<char>*>(data);
  const char* first = static_cast<const char*>(bytes);
  out->insert(out->end(), first, first + size);
  return 0;
}

std::shared_ptr<TAsset> LoadScriptAsset(const str& fileName) { return TScriptCode::Get(fileName); }

}  // namespace

TScriptCode::TScriptCode(const char* bytes, int length) {
  if (bytes && length > 0) code.assign(bytes, bytes + length);
  SetState(kLoaded);
}

TScriptCode::~TScriptCode() = default;

const void* TScriptCode::ClassId() { return reinterpret_cast<const void*>(&TScriptCode::ClassId); }

const char* TScriptCode::GetClassName() const { return kClassName; }

bool TScriptCode::IsKindOf(const void* classId) const {
  return classId == ClassId() || TAsset::IsKindOf(classId);
}

bool TScriptCode::IsA(const void* classId) const { return classId == ClassId(); }

bool TScriptCode::DoLoad() { return true; }

void TScriptCode::RegisterAssetLoader() {
  TAssetManager::RegisterLoader(kScriptExtension, LoadScriptAsset);
}

std::shared_ptr<TScriptCode> TScriptCode::Get(const str& path, str* errorText) {
  if (path.IsEmpty()) return nullptr;
  const str fileName = StripAssetParams(path);
  TAssetManager* manager = TAssetManager::GetInstance();
  if (manager) {
    std::shared_ptr<TAsset> cached = manager->GetAsset(fileName);
    // An asset of another class may hold this name, so the kind check must come before the static
    // cast.
    if (cached && cached->IsKindOf(ClassId())) return std::static_pointer_cast<TScriptCode>(cached);
  }

  lua_State* scratch = luaL_newstate();
  if (!scratch) return nullptr;
  std::shared_ptr<TScriptCode> result;
  if (LoadLuaFile(scratch, fileName.c_str()) != 0) {
    // The message lives in the scratch state, so it must be read before lua_close.
    if (errorText) *errorText = str(lua_tostring(scratch, -1));
  } else {
    std::vector<char> bytes;
    lua_dump(scratch, AppendBytes, &bytes);
    result = std::make_shared<TScriptCode>(bytes.data(), static_cast<int>(bytes.size()));
  }
  lua_close(scratch);
  if (result && manager) manager->AddAsset(fileName, result, false);
  return result;
}

}  // namespace FW51
