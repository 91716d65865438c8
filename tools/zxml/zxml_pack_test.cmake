# Packs a file, unpacks the container and compares; broken input and bad use must fail.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(run expect_code)
  execute_process(COMMAND ${KXZXML} ${ARGN} RESULT_VARIABLE code ERROR_VARIABLE err)
  if(NOT code EQUAL expect_code)
    message(FATAL_ERROR "kxzxml ${ARGN}: exit ${code}, expected ${expect_code}: ${err}")
  endif()
endfunction()

run(0 ${SOURCE}/strings.xml ${WORK}/strings.zxml)
file(READ ${WORK}/strings.zxml magic LIMIT 4 HEX)
if(NOT magic STREQUAL "5a584d4c")
  message(FATAL_ERROR "packed file does not begin with ZXML: ${magic}")
endif()
run(0 -d ${WORK}/strings.zxml ${WORK}/strings.xml)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${SOURCE}/strings.xml ${WORK}/strings.xml
                RESULT_VARIABLE same)
if(NOT same EQUAL 0)
  message(FATAL_ERROR "unpacked text differs from the original")
endif()

file(WRITE ${WORK}/broken.xml "<root><open></root>")
run(1 ${WORK}/broken.xml ${WORK}/broken.zxml)
run(1 ${WORK}/missing.xml ${WORK}/missing.zxml)
run(1 -d ${SOURCE}/strings.xml ${WORK}/not-a-container.xml)
run(2 ${SOURCE}/strings.xml)
