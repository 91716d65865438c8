# kx_add_protos(<target> <root> <file.proto>...)
# Compiles protocol-buffer schemas with protoc at build time and adds the generated code to
# <target>; the custom target <target>_protos makes the headers, for targets that include them. Imports are written relative to <root>, and the generated files land under
# ${CMAKE_BINARY_DIR}/generated with the same relative path, so "core/f3d/mesh.proto" gives
# "core/f3d/mesh.pb.h". The generated sources are compiled without our warnings.
function(kx_add_protos target root)
  set(out_root ${CMAKE_BINARY_DIR}/generated)
  set(sources)
  foreach(proto IN LISTS ARGN)
    get_filename_component(abs ${proto} ABSOLUTE)
    file(RELATIVE_PATH rel ${root} ${abs})
    string(REGEX REPLACE "\\.proto$" "" stem ${rel})
    set(header ${out_root}/${stem}.pb.h)
    set(cpp ${out_root}/${stem}.pb.cc)
    add_custom_command(
      OUTPUT ${header} ${cpp}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${out_root}
      COMMAND ${KX_PROTOC} -I ${root} --cpp_out=${out_root} ${rel}
      WORKING_DIRECTORY ${root}
      DEPENDS ${abs} ${ARGN}
      COMMENT "Compiling schema ${rel}"
      VERBATIM)
    set_source_files_properties(${cpp} PROPERTIES COMPILE_OPTIONS "-w")
    list(APPEND sources ${header} ${cpp})
  endforeach()
  target_sources(${target} PRIVATE ${sources})
  add_custom_target(${target}_protos DEPENDS ${sources})
endfunction()
