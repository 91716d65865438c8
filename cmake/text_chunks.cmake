# kx_add_text_chunk(<target> <name> <file>)
# Carries a text file in the program as it stands (a template filled at run time, not a
# compiled chunk): the generated header "text_chunks/<name>.h" declares kx_text::<name>, a
# std::string_view over the file's bytes.
set(KX_TEXT_CHUNK_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/text_chunk_to_cpp.cmake
                          ${CMAKE_CURRENT_LIST_DIR}/bytes_to_cpp.cmake)

function(kx_add_text_chunk target name source)
  get_filename_component(src ${source} ABSOLUTE)
  get_filename_component(src_file ${src} NAME)
  string(MAKE_C_IDENTIFIER "${name}" id)
  set(out_dir ${CMAKE_BINARY_DIR}/generated/text_chunks)
  set(header ${out_dir}/${id}.h)
  set(cpp ${out_dir}/${id}.cpp)
  add_custom_command(
    OUTPUT ${header} ${cpp}
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${src} -DHEADER=${header} -DCPP=${cpp} -DID=${id}
            -DFILE_NAME=${src_file} -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/text_chunk_to_cpp.cmake
    DEPENDS ${src} ${KX_TEXT_CHUNK_SCRIPTS}
    COMMENT "Embedding text ${src_file}"
    VERBATIM)
  target_sources(${target} PRIVATE ${header} ${cpp})
endfunction()
