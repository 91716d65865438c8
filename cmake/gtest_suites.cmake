# cmake -DPROGRAM=<test program> -DOUT=<file> [-DLABELS=<labels>] [-DPER_CASE=<regex>]
#       [-DSKIP=<regex>] [-DHANDOVERS=<from>><to>,...] -P gtest_suites.cmake
# Run after each link of a GoogleTest program: lists its tests and writes OUT, which CTest
# includes, with one test per suite ("<program> --gtest_filter=<Suite>.*"). One process per suite
# rather than per case: every process pays the sanitizers' start-up, and a suite's cases share it,
# so a case must not lean on what another left behind. Suites whose names match PER_CASE (cases
# that play for minutes) get one test per case ("<Suite>.<Case>") so that they spread over the
# cores and each stays inside the time limit. Tests whose names (the suite's, or "<Suite>.<Case>")
# match SKIP get no test here: this build leaves them to another.
execute_process(
  COMMAND ${PROGRAM} --gtest_list_tests
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE result
  TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${result}):\n${listing}${errors}")
endif()

# A suite starts in the first column and ends in "."; its cases follow, indented. Typed and
# parameterised names carry "Prefix/" or "/N" and may be followed by a comment ("  # ...").
string(REPLACE "\n" ";" lines "${listing}")
set(names)
set(suite "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z0-9_/]+)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    if(NOT PER_CASE OR NOT suite MATCHES "${PER_CASE}")
      list(APPEND names "${suite}")
    endif()
  elseif(line MATCHES "^  ([A-Za-z0-9_/]+)( .*)?$")
    set(case "${CMAKE_MATCH_1}")
    if(PER_CASE AND suite MATCHES "${PER_CASE}")
      list(APPEND names "${suite}.${case}")
    endif()
  endif()
endforeach()
list(REMOVE_DUPLICATES names)
if(SKIP)
  list(FILTER names EXCLUDE REGEX "${SKIP}")
endif()

get_filename_component(workdir ${OUT} DIRECTORY)
set(script "")
foreach(name IN LISTS names)
  set(filter "${name}")
  if(NOT name MATCHES "\\.")
    set(filter "${name}.*")
  endif()
  string(APPEND script
    "add_test([==[${name}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${workdir}]==]")
  if(LABELS)
    string(APPEND script " LABELS [==[${LABELS}]==]")
  endif()
  # A case that plays for minutes gets longer than the preset's limit: on a loaded machine a
  # day of the diner takes one. It starts before the suites (a higher cost), so that on few
  # cores the long cases do not come last.
  if(name MATCHES "\\.")
    string(APPEND script " TIMEOUT 900 COST 1000")
  endif()
  string(APPEND script ")\n")
endforeach()

# A case that goes on from another's save is the fixture that case sets up; one whose save this
# program has no test for could never start from it.
string(REPLACE "," ";" handovers "${HANDOVERS}")
foreach(handover IN LISTS handovers)
  string(REPLACE ">" ";" pair "${handover}")
  list(GET pair 0 from)
  list(GET pair 1 to)
  list(FIND names "${from}" from_at)
  list(FIND names "${to}" to_at)
  if(to_at GREATER -1 AND from_at EQUAL -1)
    message(FATAL_ERROR "${to} goes on from the save of ${from}, which ${PROGRAM} has no test "
                        "for: keep both or neither")
  endif()
  if(from_at GREATER -1 AND to_at GREATER -1)
    string(APPEND script
      "set_tests_properties([==[${from}]==] PROPERTIES FIXTURES_SETUP [==[${from}]==])\n"
      "set_tests_properties([==[${to}]==] PROPERTIES FIXTURES_REQUIRED [==[${from}]==])\n")
  endif()
endforeach()
file(WRITE ${OUT} "${script}")
