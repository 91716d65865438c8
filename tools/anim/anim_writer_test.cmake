# Writes an XML animation as .ani and .anm, lists all three and compares what the engine reads
# from them; bad input and bad use must fail.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(run expect_code)
  execute_process(COMMAND ${KXANIM} ${ARGN} RESULT_VARIABLE code OUTPUT_VARIABLE out
                  ERROR_VARIABLE err)
  if(NOT code EQUAL expect_code)
    message(FATAL_ERROR "kxanim ${ARGN}: exit ${code}, expected ${expect_code}: ${err}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

run(0 ${SOURCE}/walk.xml ${WORK}/walk.ani)
file(READ ${WORK}/walk.ani magic LIMIT 4 HEX)
if(NOT magic STREQUAL "616e6946")
  message(FATAL_ERROR "written .ani does not begin with its magic: ${magic}")
endif()
run(0 ${SOURCE}/walk.xml ${WORK}/walk.anm)

run(0 -l ${SOURCE}/walk.xml)
set(from_xml "${output}")
run(0 -l ${WORK}/walk.ani)
set(from_ani "${output}")
run(0 -l ${WORK}/walk.anm)
set(from_anm "${output}")

if(NOT from_ani STREQUAL from_xml)
  message(FATAL_ERROR "the .ani reads differently:\n${from_ani}\nthe .xml:\n${from_xml}")
endif()
foreach(expected
    "frame 1 \"step2\" 16 0 16 32 reg 8 30 alpha 0.5 xform 1 0 0 1 2 3"
    "  4 jump frame 0 time -2 name \"\" argument \"0;loop\""
    "script \"print('walk')\"")
  string(FIND "${from_xml}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "listing lacks \"${expected}\":\n${from_xml}")
  endif()
endforeach()
# The .anm keeps frames and the script, and has no timelines.
string(REGEX MATCHALL "\nframe [0-9][^\n]*" frames_xml "\n${from_xml}")
string(REGEX MATCHALL "\nframe [0-9][^\n]*" frames_anm "\n${from_anm}")
list(LENGTH frames_xml frame_count)
if(NOT frame_count EQUAL 3 OR NOT frames_anm STREQUAL frames_xml)
  message(FATAL_ERROR "the .anm frames differ:\n${from_anm}")
endif()
string(FIND "${from_anm}" "timeline" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "the .anm with a script has timelines:\n${from_anm}")
endif()

file(WRITE ${WORK}/broken.ani "Fina")
run(1 -l ${WORK}/broken.ani)
run(1 ${WORK}/missing.xml ${WORK}/missing.ani)
run(2 ${SOURCE}/walk.xml ${WORK}/walk.png)
run(2 ${SOURCE}/walk.xml)
file(REMOVE_RECURSE ${WORK})
