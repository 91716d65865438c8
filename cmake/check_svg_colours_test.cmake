# cmake -DCHECK=<scripts/check-svg-colours> -DWORK=<scratch folder> -P check_svg_colours_test.cmake
# The colour check passes a drawing that names its colours by palette classes (and the values
# that are no colour), and fails on a scratch drawing with a literal in each form it checks,
# naming each one with its line.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/clean ${WORK}/mixed/art)

set(clean_svg [=[<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64">
  <!-- A comment may show a colour: fill="#ff0000" -->
  <defs><linearGradient id="g"><stop offset="0" class="stop-a"/></linearGradient></defs>
  <rect width="64" height="64" class="fill-tile outline" fill="none" stroke="currentColor"/>
  <circle r="8" fill="url(#g)" style="stroke: none; stroke-width: 2"/>
  <path d="M0 0" stroke='inherit' fill-opacity="0.5"/>
</svg>
]=])
file(WRITE ${WORK}/clean/clean.svg "${clean_svg}")
file(WRITE ${WORK}/mixed/clean.svg "${clean_svg}")
file(WRITE ${WORK}/mixed/art/literal.svg [=[<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64">
  <rect width="64" height="64" fill="#3b2418"/>
  <circle r="8" class="fill-tile"
          style="stroke-width: 2; stroke: rgb(10, 20, 30)"/>
  <path d="M0 0" stroke='white'/>
  <defs><linearGradient id="g"><stop offset="0" stop-color="#fff"/></linearGradient></defs>
  <style><![CDATA[ .mine { fill: hsl(10, 50%, 50%); } ]]></style>
  <circle r="4" fill="url(#g) red"/>
</svg>
]=])

execute_process(COMMAND ${CHECK} -q ${WORK}/clean RESULT_VARIABLE status OUTPUT_VARIABLE out
                ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT out STREQUAL "")
  message(FATAL_ERROR "the clean drawing fails (exit ${status}):\n${out}${err}")
endif()

execute_process(COMMAND ${CHECK} ${WORK}/mixed RESULT_VARIABLE status OUTPUT_VARIABLE out
                ERROR_VARIABLE err)
if(NOT status EQUAL 1)
  message(FATAL_ERROR "the drawing with literals gives exit ${status}, not 1:\n${out}${err}")
endif()
foreach(expected
    "art/literal.svg:2: fill=\"#3b2418\" is a colour literal"
    "art/literal.svg:4: stroke: rgb(10, 20, 30) is a colour literal"
    "art/literal.svg:5: stroke=\"white\" is a colour literal"
    "art/literal.svg:6: stop-color=\"#fff\" is a colour literal"
    "art/literal.svg:7: fill: hsl(10, 50%, 50%) is a colour literal"
    "art/literal.svg:8: fill=\"url(#g) red\" is a colour literal"
    "2 SVG files, 6 colour literals")
  string(FIND "${out}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the check does not report \"${expected}\":\n${out}")
  endif()
endforeach()
string(FIND "${out}" "clean.svg" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "the check reports the clean drawing:\n${out}")
endif()
file(REMOVE_RECURSE ${WORK})
