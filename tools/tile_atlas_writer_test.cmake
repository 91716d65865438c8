# Writes a small atlas with kxtal, checks the listing the engine's reader gives, and that bad
# descriptions are refused.
file(REMOVE_RECURSE ${WORK})
get_filename_component(testdata ${PAGE} DIRECTORY)
file(COPY ${PAGE} ${testdata}/atlas_wide.png DESTINATION ${WORK}/in)
file(WRITE ${WORK}/in/atlas.txt [[
# two tiles over one page
grid 2 2
page atlas_page.png
tile quad 32 32
cell 0 16 16 16 16   # bottom right first
cell 0 0 0 16 16
cell 0 16 0 16 16
cell 0 0 16 16 16 2 3
tile frame01.png 20 20
cell 0 0 0 10 10
cell 0 0 0 10 10
cell 0 0 0 10 10
cell 0 0 0 10 10
]])

execute_process(COMMAND ${KXTAL} ${WORK}/in/atlas.txt ${WORK}/out RESULT_VARIABLE written)
if(NOT written EQUAL 0)
  message(FATAL_ERROR "kxtal failed to write: ${written}")
endif()
if(NOT EXISTS ${WORK}/out/atlas_page.png)
  message(FATAL_ERROR "the page was not copied")
endif()
execute_process(COMMAND ${KXTAL} -l ${WORK}/out/coords.tal OUTPUT_VARIABLE listing
                RESULT_VARIABLE listed)
set(expected "grid 2 2
page atlas_page.png 32
tile quad 32 32
cell 0 16 16 16 16 0 0
cell 0 0 0 16 16 0 0
cell 0 16 0 16 16 0 0
cell 0 0 16 16 16 2 3
tile frame01.png 20 20
cell 0 0 0 10 10 0 0
cell 0 0 0 10 10 0 0
cell 0 0 0 10 10 0 0
cell 0 0 0 10 10 0 0
")
if(NOT listed EQUAL 0 OR NOT listing STREQUAL expected)
  message(FATAL_ERROR "listing:\n${listing}\nexpected:\n${expected}")
endif()

# Each of these must be refused with a message naming the fault.
set(bad_cases
  "grid 2 2\npage atlas_wide.png\ntile t 8 8\n|is not square"
  "grid 1 1\npage atlas_page.png\ntile t 8 8\ncell 0 20 20 16 16\n|does not lie within its page"
  "grid 1 2\npage atlas_page.png\ntile t 8 8\ncell 0 0 0 1 1\n|lacks cells"
  "grid 1 1\npage atlas_page.png\ntile t 8 8\ncell 1 0 0 1 1\n|no such page"
  "grid 0 1\n|rows and columns must be 1 to 127"
  "grid 1 1\npage atlas_page.png\ntile t 8 8\ncell 0 0 0 1 1 5\n|cell offset needs x and y"
  "grid 1 1\npage missing.png\n|cannot read"
  "grid 1 1\nwobble\n|unknown statement"
  "grid 1 1\npage atlas_page.png\n|no tiles")
foreach(case IN LISTS bad_cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 text)
  list(GET parts 1 fault)
  string(REPLACE "\\n" "\n" text "${text}")
  file(WRITE ${WORK}/in/bad.txt "${text}")
  execute_process(COMMAND ${KXTAL} ${WORK}/in/bad.txt ${WORK}/bad RESULT_VARIABLE refused
                  ERROR_VARIABLE message)
  if(refused EQUAL 0 OR NOT message MATCHES "${fault}")
    message(FATAL_ERROR "not refused as '${fault}': ${text}\n${message}")
  endif()
endforeach()
if(EXISTS ${WORK}/bad/coords.tal)
  message(FATAL_ERROR "a refused description wrote an index")
endif()
file(REMOVE_RECURSE ${WORK})
