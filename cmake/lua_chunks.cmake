# kx_add_lua_chunk(<target> <name> <source.lua>)
# Compiles a built-in Lua library with luac5.1 at build time and adds it to <target> as a byte
# array: the generated header "lua_chunks/<name>.h" declares FW51::lua_chunks::<name>, a
# TLuaChunk (script/lua_chunk.h) whose chunk name is the source's file name.
# luac runs in the source's folder so that the compiled chunk names the file without its path.
set(KX_LUA_CHUNK_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/lua_chunk_to_cpp.cmake)

function(kx_add_lua_chunk target name source)
  get_filename_component(src ${source} ABSOLUTE)
  get_filename_component(src_dir ${src} DIRECTORY)
  get_filename_component(src_file ${src} NAME)
  string(MAKE_C_IDENTIFIER "${name}" id)
  set(out_dir ${CMAKE_BINARY_DIR}/generated/lua_chunks)
  set(bytecode ${out_dir}/${id}.luac)
  set(header ${out_dir}/${id}.h)
  set(cpp ${out_dir}/${id}.cpp)
  add_custom_command(
    OUTPUT ${header} ${cpp}
    BYPRODUCTS ${bytecode}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
    COMMAND ${KX_LUAC} -o ${bytecode} ${src_file}
    COMMAND ${CMAKE_COMMAND} -DBYTECODE=${bytecode} -DHEADER=${header} -DCPP=${cpp}
            -DID=${id} -DCHUNK_NAME=${src_file} -P ${KX_LUA_CHUNK_SCRIPT}
    WORKING_DIRECTORY ${src_dir}
    DEPENDS ${src} ${KX_LUA_CHUNK_SCRIPT} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/bytes_to_cpp.cmake
    COMMENT "Compiling Lua chunk ${src_file}"
    VERBATIM)
  target_sources(${target} PRIVATE ${header} ${cpp})
endfunction()
