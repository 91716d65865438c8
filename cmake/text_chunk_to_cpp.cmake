# Writes a text file as a C++ byte array: cmake -DSOURCE= -DHEADER= -DCPP= -DID= -DFILE_NAME=
# -P text_chunk_to_cpp.cmake
file(READ ${SOURCE} hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")

# Sixteen bytes a line, then a NUL that the view leaves out.
set(bytes "")
set(offset 0)
while(offset LESS hex_length)
  string(SUBSTRING "${hex}" ${offset} 32 line)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," line "${line}")
  string(APPEND bytes "    ${line}\n")
  math(EXPR offset "${offset} + 32")
endwhile()

file(WRITE ${HEADER} "// Generated from ${FILE_NAME} by cmake/text_chunks.cmake. Do not edit.
#pragma once
#include <string_view>

namespace kx_text {
extern const std::string_view ${ID};
}  // namespace kx_text
")
file(WRITE ${CPP} "// Generated from ${FILE_NAME} by cmake/text_chunks.cmake. Do not edit.
#include \"text_chunks/${ID}.h\"

namespace kx_text {
namespace {
const unsigned char kBytes[${size} + 1] = {
${bytes}    0x00};
}  // namespace

const std::string_view ${ID}(reinterpret_cast<const char*>(kBytes), ${size});
}  // namespace kx_text
")
