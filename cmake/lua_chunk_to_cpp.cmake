# Writes a compiled Lua chunk as a C++ byte array: cmake -DBYTECODE= -DHEADER= -DCPP= -DID=
# -DCHUNK_NAME= -P lua_chunk_to_cpp.cmake
include(${CMAKE_CURRENT_LIST_DIR}/bytes_to_cpp.cmake)
kx_bytes_to_cpp(${BYTECODE} bytes size)

file(WRITE ${HEADER} "// Generated from ${CHUNK_NAME} by cmake/lua_chunks.cmake. Do not edit.
#pragma once
#include \"script/lua_chunk.h\"

namespace FW51::lua_chunks {
extern const TLuaChunk ${ID};
}  // namespace FW51::lua_chunks
")
file(WRITE ${CPP} "// Generated from ${CHUNK_NAME} by cmake/lua_chunks.cmake. Do not edit.
#include \"lua_chunks/${ID}.h\"

namespace FW51::lua_chunks {
namespace {
const unsigned char kBytes[${size}] = {
${bytes}};
}  // namespace

const TLuaChunk ${ID} = {kBytes, sizeof(kBytes), \"${CHUNK_NAME}\"};
}  // namespace FW51::lua_chunks
")
