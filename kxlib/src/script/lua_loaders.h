#pragma once
// How Lua states of the engine load code: source files through the engine's file layer, modules
// found on package.path by the file layer's existence test, built-in chunks from the program.
// Native modules and precompiled chunks from files or strings are refused.
#include <lua.hpp>

#include "script/lua_chunk.h"

namespace FW51 {

// Compiles a Lua source file read through the file layer (virtual paths, packs, assets). A
// first line starting with "#" is skipped but still counts as line 1. Pushes the compiled
// chunk and answers 0, or pushes a message and answers a Lua error status (LUA_ERRFILE when
// the file cannot be opened or read, or holds a precompiled chunk).
int LoadLuaFile(lua_State* state, const char* fileName);

// Loads a built-in chunk under its own name; as luaL_loadbuffer.
int LoadLuaChunk(lua_State* state, const TLuaChunk& chunk);

// Installs the engine's loading in a state whose base and package libraries are open:
// loadfile and dofile read through the file layer; load and loadstring refuse precompiled
// chunks; require searches package.preload and then package.path through the file layer;
// package.loadlib, package.cpath and the native-module searchers are removed.
void InstallEngineLoaders(lua_State* state);

}  // namespace FW51
