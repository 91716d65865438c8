#include "script/lua_loaders.h"

#include <cerrno>
#include <cstring>

#include "core/file.h"

namespace FW51 {
namespace {

constexpr int kReadBlockBytes = 1024;
// First byte of a precompiled chunk (LUA_SIGNATURE).
constexpr char kPrecompiledSignature = '\033';
constexpr char kPathSeparator = ';';
constexpr const char* kNullFileName = "can't open NULL filename";
constexpr const char* kFileFailure = "cannot %s %s: %s";
constexpr const char* kPrecompiledRefused = "cannot load %s: precompiled chunks are not accepted";
constexpr const char* kStringPrecompiledRefused = "precompiled chunks are not accepted";
constexpr const char* kPathNotString = "'package.%s' must be a string";
constexpr const char* kNoFile = "\n\tno file '%s'";
constexpr const char* kModuleLoadFailure = "error loading module '%s' from file '%s':\n\t%s";
constexpr const char* kReaderNotString = "reader function must return a string";

struct TFileReader {
  TFile* file = nullptr;
  bool extraLine = false;  // a skipped "#" line still counts: one newline goes first
  char buffer[kReadBlockBytes];
};

const char* ReadFileBlock(lua_State*, void* data, size_t* size) {
  auto* reader = static_cast<TFileReader*>(data);
  if (reader->extraLine) {
    reader->extraLine = false;
    *size = 1;
    return "\n";
  }
  if (FileEof(reader->file)) return nullptr;
  const int count = FileRead(reader->file, reader->buffer, sizeof reader->buffer);
  if (count <= 0) return nullptr;
  *size = static_cast<size_t>(count);
  return reader->buffer;
}

// Replaces the chunk name at nameIndex by "cannot <action> <file>: <system text>".
int FileFailure(lua_State* state, const char* action, int nameIndex) {
  const char* reason = std::strerror(errno != 0 ? errno : ENOENT);
  const char* fileName = lua_tostring(state, nameIndex) + 1;
  lua_pushfstring(state, kFileFailure, action, fileName, reason);
  lua_remove(state, nameIndex);
  return LUA_ERRFILE;
}

// A loading function's answer: the chunk, or nil and the message.
int LoadAnswer(lua_State* state, int status) {
  if (status == 0) return 1;
  lua_pushnil(state);
  lua_insert(state, -2);
  return 2;
}

int EngineLoadFile(lua_State* state) {
  const char* fileName = luaL_optstring(state, 1, nullptr);
  return LoadAnswer(state, LoadLuaFile(state, fileName));
}

int EngineDoFile(lua_State* state) {
  const char* fileName = luaL_optstring(state, 1, nullptr);
  const int top = lua_gettop(state);
  if (LoadLuaFile(state, fileName) != 0) return lua_error(state);
  lua_call(state, 0, LUA_MULTRET);
  return lua_gettop(state) - top;
}

int EngineLoadString(lua_State* state) {
  size_t length = 0;
  const char* text = luaL_checklstring(state, 1, &length);
  const char* chunkName = luaL_optstring(state, 2, text);
  if (length > 0 && text[0] == kPrecompiledSignature) {
    lua_pushnil(state);
    lua_pushstring(state, kStringPrecompiledRefused);
    return 2;
  }
  return LoadAnswer(state, luaL_loadbuffer(state, text, length, chunkName));
}

struct TFunctionReader {
  bool started = false;  // a non-empty piece was read
  bool refused = false;  // the first piece began a precompiled chunk
};

// The reader of load(f): the pieces f returns, the current one kept alive in stack slot 3.
const char* ReadFunctionPiece(lua_State* state, void* data, size_t* size) {
  auto* reader = static_cast<TFunctionReader*>(data);
  luaL_checkstack(state, 2, "too many nested functions");
  lua_pushvalue(state, 1);
  lua_call(state, 0, 1);
  if (lua_isnil(state, -1)) {
    *size = 0;
    return nullptr;
  }
  if (!lua_isstring(state, -1)) luaL_error(state, kReaderNotString);
  lua_replace(state, 3);
  const char* piece = lua_tolstring(state, 3, size);
  if (!reader->started && *size > 0) {
    reader->started = true;
    if (piece[0] == kPrecompiledSignature) {
      reader->refused = true;
      *size = 0;
      return nullptr;
    }
  }
  return piece;
}

int EngineLoad(lua_State* state) {
  luaL_checktype(state, 1, LUA_TFUNCTION);
  const char* chunkName = luaL_optstring(state, 2, "=(load)");
  lua_settop(state, 3);
  TFunctionReader reader;
  const int status = lua_load(state, ReadFunctionPiece, &reader, chunkName);
  if (reader.refused) {
    lua_pop(state, 1);
    lua_pushnil(state);
    lua_pushstring(state, kStringPrecompiledRefused);
    return 2;
  }
  return LoadAnswer(state, status);
}

// Pushes the next template of a search path and answers where the rest begins, or null (nothing
// pushed) at the end. Empty templates are skipped.
const char* PushNextTemplate(lua_State* state, const char* path) {
  while (*path == kPathSeparator) ++path;
  if (*path == '\0') return nullptr;
  const char* end = std::strchr(path, kPathSeparator);
  if (!end) end = path + std::strlen(path);
  lua_pushlstring(state, path, static_cast<size_t>(end - path));
  return end;
}

// Every template of package.path with each "?" replaced by the module name as it is (dots are
// no folder separators here), tested with the file layer. Pushes the first file that exists
// and answers it, or pushes the list of files tried and answers null.
const char* FindModuleFile(lua_State* state, const char* name) {
  lua_getfield(state, lua_upvalueindex(1), "path");
  const char* path = lua_tostring(state, -1);
  if (!path) luaL_error(state, kPathNotString, "path");
  lua_pushliteral(state, "");
  while ((path = PushNextTemplate(state, path)) != nullptr) {
    const char* fileName = luaL_gsub(state, lua_tostring(state, -1), "?", name);
    lua_remove(state, -2);
    if (FileExistsCStr(fileName)) return fileName;
    lua_pushfstring(state, kNoFile, fileName);
    lua_remove(state, -2);
    lua_concat(state, 2);
  }
  return nullptr;
}

// The searcher of Lua modules; upvalue 1 is the package table.
int SearchLuaModule(lua_State* state) {
  const char* name = luaL_checkstring(state, 1);
  const char* fileName = FindModuleFile(state, name);
  if (!fileName) return 1;
  if (LoadLuaFile(state, fileName) != 0) {
    luaL_error(state, kModuleLoadFailure, lua_tostring(state, 1), fileName,
               lua_tostring(state, -1));
  }
  return 1;
}

}  // namespace

int LoadLuaFile(lua_State* state, const char* fileName) {
  if (!fileName) {
    lua_pushstring(state, kNullFileName);
    return LUA_ERRFILE;
  }
  const int nameIndex = lua_gettop(state) + 1;
  lua_pushfstring(state, "@%s", fileName);
  errno = 0;
  TFileReader reader;
  reader.file = FileOpenCStr(fileName, kFileModeRead);
  if (!reader.file) return FileFailure(state, "open", nameIndex);

  const int first = FileGetc(reader.file);
  if (first == '#') {
    reader.extraLine = true;
    int c = 0;
    do {
      c = FileGetc(reader.file);
    } while (c != -1 && c != '\n');
  } else if (first == kPrecompiledSignature) {
    FileClose(reader.file);
    lua_pushfstring(state, kPrecompiledRefused, fileName);
    lua_remove(state, nameIndex);
    return LUA_ERRFILE;
  } else if (first != -1) {
    FileUngetc(reader.file);
  }

  const int status = lua_load(state, ReadFileBlock, &reader, lua_tostring(state, -1));
  const bool readError = FileError(reader.file);
  FileClose(reader.file);
  if (readError) {
    lua_settop(state, nameIndex);
    return FileFailure(state, "read", nameIndex);
  }
  lua_remove(state, nameIndex);
  return status;
}

int LoadLuaChunk(lua_State* state, const TLuaChunk& chunk) {
  return luaL_loadbuffer(state, reinterpret_cast<const char*>(chunk.bytes), chunk.size, chunk.name);
}

void InstallEngineLoaders(lua_State* state) {
  static constexpr luaL_Reg kGlobals[] = {
      {"loadfile", EngineLoadFile},
      {"dofile", EngineDoFile},
      {"load", EngineLoad},
      {"loadstring", EngineLoadString},
  };
  for (const luaL_Reg& global : kGlobals) {
    lua_pushcfunction(state, global.func);
    lua_setfield(state, LUA_GLOBALSINDEX, global.name);
  }

  lua_getfield(state, LUA_GLOBALSINDEX, "package");
  if (!lua_istable(state, -1)) {
    lua_pop(state, 1);
    return;
  }
  lua_pushnil(state);
  lua_setfield(state, -2, "loadlib");
  lua_pushnil(state);
  lua_setfield(state, -2, "cpath");
  // package.loaders := { the preload searcher, the engine's Lua searcher }
  lua_createtable(state, 2, 0);
  lua_getfield(state, -2, "loaders");
  if (lua_istable(state, -1)) {
    lua_rawgeti(state, -1, 1);
    lua_rawseti(state, -3, 1);
  }
  lua_pop(state, 1);
  lua_pushvalue(state, -2);
  lua_pushcclosure(state, SearchLuaModule, 1);
  lua_rawseti(state, -2, static_cast<int>(lua_objlen(state, -2)) + 1);
  lua_setfield(state, -2, "loaders");
  lua_pop(state, 1);
}

}  // namespace FW51
