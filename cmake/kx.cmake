# kx_add_folder(<target> <folder> [LINK libs...])
# One OBJECT library per source folder from its *.cpp files (tests and main.cpp left out), and,
# when the folder has *_test.cpp files, one test program <target>_tests run through CTest.
# The test program links TEST_LINK (the static library the folder is gathered into).
function(kx_add_folder target folder)
  cmake_parse_arguments(ARG "" "" "LINK;TEST_LINK" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${folder}/*.cpp ${folder}/*.c)
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${folder}/*_test.cpp)
  list(FILTER srcs EXCLUDE REGEX "_test\\.cpp$|/main\\.cpp$|/testdata/")
  foreach(excluded IN LISTS KX_EXCLUDED_SOURCES)
    list(FILTER srcs EXCLUDE REGEX "${excluded}")
    list(FILTER tests EXCLUDE REGEX "${excluded}")
  endforeach()
  if(srcs)
    add_library(${target} OBJECT ${srcs})
  else()
    add_library(${target} INTERFACE)
  endif()
  set_property(GLOBAL APPEND PROPERTY KX_FOLDER_TARGETS ${target})
  if(srcs)
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/kxlib/src ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(${target} PUBLIC kx_deps ${ARG_LINK})
    target_compile_definitions(${target} PUBLIC
      KX_GAME_NAME="${KX_GAME_NAME}" KX_GAME_VERSION="${KX_GAME_VERSION}")
  endif()
  if(KX_TESTS AND tests AND ARG_TEST_LINK)
    kx_add_test_program(${target}_tests ${tests} LINK ${ARG_TEST_LINK})
  endif()
endfunction()

# kx_add_test_program(<name> sources... LINK libs...)
function(kx_add_test_program name)
  cmake_parse_arguments(ARG "" "" "LINK" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${ARG_LINK} kxtesting)
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS unit)
endfunction()

# kx_add_fuzz(<name> SOURCES files... CORPUS folder [LINK libs...])
# A libFuzzer target, run by CTest over its seed corpus and then for a short bounded run.
# New inputs go to a scratch folder in the build tree, never into the source tree.
function(kx_add_fuzz name)
  cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;LINK" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARG_LINK})
  set(scratch ${CMAKE_BINARY_DIR}/fuzz-scratch/${name})
  # Libraries we read through (libarchive, libpng…) may ask for absurd sizes from a broken
  # header; they handle a null answer, so let such a malloc fail as it would on a real machine
  # (below libFuzzer's own limit, which would otherwise report it as running out of memory).
  # intercept_tls_get_addr=0: see test_main.cpp.
  set(asan_options "ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1:max_allocation_size_mb=1536:intercept_tls_get_addr=0")
  add_test(NAME fuzz.${name}.corpus
    COMMAND ${CMAKE_COMMAND} -E env ${asan_options} $<TARGET_FILE:${name}> -runs=0 ${ARG_CORPUS})
  add_test(NAME fuzz.${name}.short
    COMMAND ${CMAKE_COMMAND} -E env ${asan_options}
            sh -c "mkdir -p '${scratch}' && exec \"$0\" -seed=1 -max_total_time=10 -timeout=10 -rss_limit_mb=2048 -artifact_prefix='${scratch}/' '${scratch}' '${ARG_CORPUS}'" $<TARGET_FILE:${name}>)
  set_tests_properties(fuzz.${name}.corpus fuzz.${name}.short PROPERTIES LABELS fuzz)
endfunction()
