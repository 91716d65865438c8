# Packs a small folder with kxpack and checks the listing the engine's mount gives.
file(REMOVE_RECURSE ${WORK})
file(WRITE ${WORK}/in/Scripts/Main.lua "print(1)")
file(WRITE ${WORK}/in/a.txt "alpha")
file(WRITE ${WORK}/in/.svn/entries "left out")

execute_process(COMMAND ${KXPACK} ${WORK}/out.kxp ${WORK}/in RESULT_VARIABLE written)
if(NOT written EQUAL 0)
  message(FATAL_ERROR "kxpack failed to write: ${written}")
endif()
execute_process(COMMAND ${KXPACK} -l ${WORK}/out.kxp OUTPUT_VARIABLE listing RESULT_VARIABLE listed)
# Header 8, records "Scripts/Main.lua" (1+16+8) then "a.txt" (1+5+8) in byte order: data at 47.
set(expected "a.txt @0:55,5\nscripts/main.lua @0:47,8\n")
if(NOT listed EQUAL 0 OR NOT listing STREQUAL expected)
  message(FATAL_ERROR "listing:\n${listing}\nexpected:\n${expected}")
endif()

execute_process(COMMAND ${KXPACK} -l ${WORK}/in/a.txt RESULT_VARIABLE refused ERROR_QUIET)
if(refused EQUAL 0)
  message(FATAL_ERROR "a file that is no pack was listed")
endif()
file(REMOVE_RECURSE ${WORK})
