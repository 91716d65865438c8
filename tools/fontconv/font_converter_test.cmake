# Converts three glyphs of DejaVu Sans and checks the file's header, records and programs, then
# the refusals of bad input.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

execute_process(COMMAND ${KXFONTCONV} --codes "0x42,0x20,65" --cpp ${WORK}/font.cpp ns::kFont
                        ${FONT} ${WORK}/font.mvec
                RESULT_VARIABLE converted OUTPUT_VARIABLE said)
if(NOT converted EQUAL 0)
  message(FATAL_ERROR "kxfontconv failed: ${converted}")
endif()
file(READ ${WORK}/font.mvec hex HEX)
# "MVC4", 3 glyphs, 6 zero bytes; the first record is the space (code 0x20) whose program is at
# 12 + 3 * 18 = 66 and is the single byte 8; 'A' follows it with fill slot 1 and a move.
string(SUBSTRING "${hex}" 0 32 head)
string(SUBSTRING "${hex}" 132 8 programs)
string(SUBSTRING "${hex}" 52 8 spaceOffset)
if(NOT head STREQUAL "4d564334030000000000000020000000")
  message(FATAL_ERROR "header ${head}")
endif()
if(NOT spaceOffset STREQUAL "42000000" OR NOT programs STREQUAL "08020104")
  message(FATAL_ERROR "space program offset ${spaceOffset}, programs ${programs}")
endif()
file(READ ${WORK}/font.cpp cpp)
if(NOT cpp MATCHES "namespace ns {" OR NOT cpp MATCHES "const unsigned char kFont\\[[0-9]+\\] = {"
   OR NOT cpp MATCHES "kFontSize = sizeof\\(kFont\\)")
  message(FATAL_ERROR "C++ output:\n${cpp}")
endif()

foreach(bad "--codes;0x7e-0x20;${FONT};${WORK}/x.mvec"
            "--codes;zz;${FONT};${WORK}/x.mvec"
            "${WORK}/missing.ttf;${WORK}/x.mvec"
            "${WORK}/font.mvec;${WORK}/x.mvec"
            "--bogus;${FONT};${WORK}/x.mvec"
            "${FONT}")
  execute_process(COMMAND ${KXFONTCONV} ${bad} RESULT_VARIABLE refused OUTPUT_QUIET ERROR_QUIET)
  if(refused EQUAL 0)
    message(FATAL_ERROR "kxfontconv accepted: ${bad}")
  endif()
endforeach()
if(EXISTS ${WORK}/x.mvec)
  message(FATAL_ERROR "a refused conversion left a file")
endif()
file(REMOVE_RECURSE ${WORK})
