# Precompiled headers: the standard headers most sources include, and GoogleTest for the test
# programs. Each target builds its own in a few seconds; under the sanitisers that saves about a
# second of parsing per source and several per test source.
set(KX_PCH_HEADERS <algorithm> <array> <cmath> <cstdint> <cstring> <functional> <map> <memory>
    <optional> <set> <string> <string_view> <unordered_map> <utility> <vector>)
set(KX_TEST_PCH_HEADERS ${KX_PCH_HEADERS} <filesystem> <gtest/gtest.h> <gmock/gmock.h>)

# kx_add_folder(<target> <folder> [LINK libs...] [TEST_LINK libs...])
# One OBJECT library per source folder from its *.cpp files (tests, test support and main.cpp
# left out), and, when the folder has *_test.cpp files, one test program <target>_tests run
# through CTest. The test program links TEST_LINK (the static library the folder is gathered
# into, and the test support above the engine).
function(kx_add_folder target folder)
  cmake_parse_arguments(ARG "" "" "LINK;TEST_LINK" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${folder}/*.cpp ${folder}/*.c)
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${folder}/*_test.cpp)
  list(FILTER srcs EXCLUDE REGEX "_test\\.cpp$|_test_support\\.cpp$|/main\\.cpp$|/testdata/")
  foreach(excluded IN LISTS KX_EXCLUDED_SOURCES)
    list(FILTER srcs EXCLUDE REGEX "${excluded}")
    list(FILTER tests EXCLUDE REGEX "${excluded}")
  endforeach()
  if(KX_LEAVE_OPTIMISED_ONLY)
    foreach(source IN LISTS KX_OPTIMISED_ONLY_TESTS)
      list(REMOVE_ITEM tests ${CMAKE_SOURCE_DIR}/${source})
    endforeach()
  endif()
  if(srcs)
    add_library(${target} OBJECT ${srcs})
    target_precompile_headers(${target} PRIVATE ${KX_PCH_HEADERS})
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
    kx_precompile_test_support(${target}_tests ${tests})
  endif()
endfunction()

# kx_precompile_test_support(<test program> tests...)
# The test-support headers that three or more of the program's sources include join its
# precompiled header: they pull in most of the engine's and game's headers, which each test
# source would otherwise parse again.
function(kx_precompile_test_support name)
  set(counted)
  foreach(test IN LISTS ARGN)
    file(STRINGS ${test} lines REGEX "^#include \"[^\"]*_test_support\\.h\"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^#include \"([^\"]*)\".*" "\\1" header "${line}")
      if(header MATCHES "/")
        list(APPEND counted ${header})
      endif()
    endforeach()
  endforeach()
  set(shared)
  list(REMOVE_DUPLICATES counted)
  foreach(test IN LISTS ARGN)
    file(STRINGS ${test} lines REGEX "^#include \"[^\"]*_test_support\\.h\"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^#include \"([^\"]*)\".*" "\\1" header "${line}")
      list(APPEND all ${header})
    endforeach()
  endforeach()
  foreach(header IN LISTS counted)
    set(uses ${all})
    list(FILTER uses INCLUDE REGEX "^${header}$")
    list(LENGTH uses count)
    if(count GREATER_EQUAL 3)
      list(APPEND shared "\"${header}\"")
    endif()
  endforeach()
  if(shared)
    target_precompile_headers(${name} PRIVATE ${shared})
  endif()
endfunction()

# kx_add_test_program(<name> sources... LINK libs...)
# The test sources compile without optimisation (KX_TEST_SOURCE_FLAGS) in every build: most of a
# build's compile time went into optimising them, while the code they test, the libraries and the
# test support, keeps the build's own level, and the sanitizers check unoptimised code as fully.
set(KX_TEST_SOURCE_FLAGS -O0 CACHE STRING "Compile flags of the test programs' own sources")
function(kx_add_test_program name)
  cmake_parse_arguments(ARG "" "" "LINK" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${ARG_LINK} kxtesting)
  target_precompile_headers(${name} PRIVATE ${KX_TEST_PCH_HEADERS})
  target_compile_options(${name} PRIVATE ${KX_TEST_SOURCE_FLAGS})
  kx_add_test_suites(${name} LABELS unit)
endfunction()

# kx_add_test_suites(<test program> [LABELS labels...])
# One CTest test per test suite of the program, named after the suite: the program lists its
# tests after each link (cmake/gtest_suites.cmake) and CTest includes the list. Suites matching
# the regular expression KX_SUITES_PER_CASE get one test per case; the cases named in
# KX_ROAD_HANDOVERS run in the order given there; the sanitizer build leaves out those matching
# KX_OPTIMISED_ONLY_CASES.
function(kx_add_test_suites target)
  cmake_parse_arguments(ARG "" "" "LABELS" ${ARGN})
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  string(REPLACE ";" "," handovers "${KX_ROAD_HANDOVERS}")
  set(skip)
  if(KX_LEAVE_OPTIMISED_ONLY)
    set(skip "${KX_OPTIMISED_ONLY_CASES}")
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${target}> -DOUT=${list_file}
            "-DLABELS=${ARG_LABELS}" "-DPER_CASE=${KX_SUITES_PER_CASE}" "-DSKIP=${skip}"
            "-DHANDOVERS=${handovers}"
            -P ${CMAKE_SOURCE_DIR}/cmake/gtest_suites.cmake
    BYPRODUCTS ${list_file}
    VERBATIM)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
  file(WRITE ${include_file}
    "if(EXISTS \"${list_file}\")\n"
    "  include(\"${list_file}\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# kx_add_fuzz(<name> SOURCES files... CORPUS folder [LINK libs...])
# A libFuzzer target, run by CTest over its seed corpus and then for a short bounded run.
# New inputs go to a scratch folder in the build tree, never into the source tree.
# The short run starts from a fixed seed, so a fresh clone's run tries much the same inputs each
# time: a few seconds keep it a regression check; scripts/fuzz-long searches for new inputs.
set(KX_FUZZ_SECONDS 3 CACHE STRING "Seconds of each fuzz target's short run under CTest")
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
            sh -c "mkdir -p '${scratch}' && exec \"$0\" -seed=1 -max_total_time=${KX_FUZZ_SECONDS} -timeout=10 -rss_limit_mb=2048 -artifact_prefix='${scratch}/' '${scratch}' '${ARG_CORPUS}'" $<TARGET_FILE:${name}>)
  set_tests_properties(fuzz.${name}.corpus fuzz.${name}.short PROPERTIES LABELS fuzz)
endfunction()
