# Writes a text file as a C++ byte array: cmake -DSOURCE= -DHEADER= -DCPP= -DID= -DFILE_NAME=
# -P text_chunk_to_cpp.cmake
include(${CMAKE_CURRENT_LIST_DIR}/bytes_to_cpp.cmake)
kx_bytes_to_cpp(${SOURCE} bytes size)

# The bytes, then a NUL that the view leaves out.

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
