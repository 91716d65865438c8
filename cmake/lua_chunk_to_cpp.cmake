# Writes a compiled Lua chunk as a C++ byte array: cmake -DBYTECODE= -DHEADER= -DCPP= -DID=
# -DCHUNK_NAME= -P lua_chunk_to_cpp.cmake
file(READ ${BYTECODE} hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")

# Sixteen bytes a line.
set(bytes "")
set(offset 0)
while(offset LESS hex_length)
  string(SUBSTRING "${hex}" ${offset} 32 line)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," line "${line}")
  string(APPEND bytes "    ${line}\n")
  math(EXPR offset "${offset} + 32")
endwhile()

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
