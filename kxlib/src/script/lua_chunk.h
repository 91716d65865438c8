#pragma once
// A built-in Lua library compiled at build time (cmake/lua_chunks.cmake): the bytes of the
// compiled chunk and the name it is loaded under.
#include <cstddef>

namespace FW51 {

struct TLuaChunk {
  const unsigned char* bytes;
  std::size_t size;
  const char* name;  // the source's file name, e.g. "assetloadersupport.lua"
};

}  // namespace FW51
