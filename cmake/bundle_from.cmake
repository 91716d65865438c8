# cmake -DFROM=<build folder> -DTO=<build folder> -P bundle_from.cmake
# Brings the bundle of another build of the same sources up to date and makes TO/assets a link to
# FROM/assets, so that two builds (./test.sh's) assemble the content once.
execute_process(COMMAND ${CMAKE_COMMAND} --build ${FROM} --target kx_bundle RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the bundle of ${FROM} did not build (${result})")
endif()
set(link ${TO}/assets)
if(IS_SYMLINK ${link})
  file(READ_SYMLINK ${link} target)
  if(target STREQUAL "${FROM}/assets")
    return()
  endif()
  file(REMOVE ${link})
elseif(EXISTS ${link})
  # A bundle this build assembled itself before.
  file(REMOVE_RECURSE ${link})
endif()
file(CREATE_LINK ${FROM}/assets ${link} SYMBOLIC)
