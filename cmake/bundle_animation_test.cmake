# cmake -DKXANIM=<kxanim> -DSCRIPT=<bundle_animation.cmake> -DWORK=<scratch folder>
#       -P bundle_animation_test.cmake
# The bundle's animation step writes a readable source as ".ani" (dropping a stale copy of the
# source) and fails, naming the file, on one the engine cannot read or whose sheet is missing.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/bundle/fx ${WORK}/assets/fx)
file(WRITE ${WORK}/bundle/fx/sheet.svg "<svg xmlns=\"http://www.w3.org/2000/svg\"/>\n")
file(WRITE ${WORK}/bundle/fx/good.xml [=[<?xml version="1.0"?>
<sequence name="good"><img name="sheet.png" w="8" h="4"/>
  <framelist><frame name="a" x="0" y="0" w="4" h="4" regx="2" regy="4"/>
             <frame name="b" x="4" y="0" w="4" h="4"/></framelist>
  <timeline name="Loop" frametime="100"><keyframe frame="0"/><keyframe frame="1"/></timeline>
</sequence>
]=])
file(WRITE ${WORK}/bundle/fx/noframes.xml
     "<sequence name=\"x\"><img name=\"sheet.png\" w=\"8\" h=\"4\"/></sequence>\n")
file(WRITE ${WORK}/bundle/fx/nosheet.xml [=[<sequence name="y"><img name="lost.png" w="4" h="4"/>
  <framelist><frame name="a" x="0" y="0" w="4" h="4"/></framelist></sequence>
]=])
file(WRITE ${WORK}/assets/fx/good.xml "stale copy")

function(make name expect_status expect_text)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DKXANIM=${KXANIM} -DSOURCE=${WORK}/bundle/fx/${name}.xml
            -DOUT=${WORK}/assets/fx/${name}.ani -DNAME=bundle/fx/${name}.xml
            -DBUNDLE=${WORK}/bundle -P ${SCRIPT}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expect_status EQUAL 0 AND NOT status EQUAL 0)
    message(FATAL_ERROR "${name}.xml fails: ${out}${err}")
  endif()
  if(NOT expect_status EQUAL 0 AND status EQUAL 0)
    message(FATAL_ERROR "${name}.xml passes")
  endif()
  string(REGEX REPLACE "[ \n]+" " " err "${err}")
  string(FIND "${err}" "${expect_text}" at)
  if(NOT expect_text STREQUAL "" AND at EQUAL -1)
    message(FATAL_ERROR "${name}.xml: the message lacks \"${expect_text}\": ${err}")
  endif()
endfunction()

make(good 0 "")
if(NOT EXISTS ${WORK}/assets/fx/good.ani OR EXISTS ${WORK}/assets/fx/good.xml)
  message(FATAL_ERROR "good.ani was not written, or the stale good.xml stayed")
endif()
make(noframes 1 "bundle/fx/noframes.xml: the engine cannot read this animation")
make(nosheet 1 "bundle/fx/nosheet.xml: names the picture \"lost.png\", which is not in the bundle")
foreach(name noframes nosheet)
  if(EXISTS ${WORK}/assets/fx/${name}.ani)
    message(FATAL_ERROR "the failed ${name}.ani was left in the assets")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
