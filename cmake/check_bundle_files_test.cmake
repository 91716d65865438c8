# cmake -DCHECK=<scripts/check-bundle-names> -DWORK=<scratch folder> -P check_bundle_files_test.cmake
# The name check finds every picture and animation the scripts and XML files name: it says
# nothing of a scratch bundle where all are there (a picture, an animation, an animation source
# named with ".xml", a built jingle, a font, a prefix the script completes itself, a picture a
# restaurant's setup names from its own folder), and names the missing picture of a script, the
# missing animation of an XML file and a restaurant's missing picture in one where they are not.
# Only the "missing file" lines are looked at: the labels and sounds have their own test.
file(REMOVE_RECURSE ${WORK})
foreach(case good bad)
  set(assets ${WORK}/${case}/assets)
  file(MAKE_DIRECTORY ${WORK}/${case}/source)
  file(WRITE ${assets}/scripts/menu.lua [=[
local Parts = ReadFile("scripts/parts.lua")
Bitmap{ name = "panel", image = "ui/panel" }
Anim{ name = "sign", anim = "mainmenu/sign" }
Bitmap{ name = "phone", image = "ui/phone_" .. helper }
Text{ font = "fonts/plain.mvec" }
Bitmap{ name = "gone", image = 'ui/gone' }
]=])
  file(WRITE ${assets}/scripts/parts.lua "return {}\n")
  file(WRITE ${assets}/restaurants/diner/setup.xml [=[
<restaurant>
  <closedsign file="restaurants/diner/closedsign"/>
  <intro file="restaurants/diner/intro"/>
  <table art="restaurants/diner/tables/2top.xml"/>
  <upgrade icon="upgrades/shoes_1"/>
  <entertainerprop file="furniture/rug"/>
</restaurant>
]=])
  file(WRITE ${assets}/ui/panel.png "")
  file(WRITE ${assets}/mainmenu/sign.ani "")
  file(WRITE ${assets}/fonts/plain.mvec "")
  file(WRITE ${assets}/restaurants/diner/closedsign.png "")
  file(WRITE ${assets}/restaurants/diner/intro.ogg "")
  file(WRITE ${assets}/restaurants/diner/tables/2top.ani "")
  file(WRITE ${assets}/strings.xml "<Workbook/>\n")
endforeach()
file(WRITE ${WORK}/good/assets/ui/gone.png "")
file(WRITE ${WORK}/good/assets/upgrades/shoes_1.ani "")
file(WRITE ${WORK}/good/assets/restaurants/diner/furniture/rug.png "")
file(MAKE_DIRECTORY ${WORK}/good/assets/furniture ${WORK}/bad/assets/furniture)
file(MAKE_DIRECTORY ${WORK}/bad/assets/upgrades)

execute_process(COMMAND ${CHECK} ${WORK}/good/source ${WORK}/good/assets
                OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(FIND "${out}" "missing file" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "a bundle with every named file says one is missing:\n${out}${err}")
endif()

execute_process(COMMAND ${CHECK} ${WORK}/bad/source ${WORK}/bad/assets RESULT_VARIABLE status
                OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 1)
  message(FATAL_ERROR "the bundle with missing files gives exit ${status}, not 1:\n${out}${err}")
endif()
foreach(expected "missing file: ui/gone " "missing file: upgrades/shoes_1 "
                 "missing file: furniture/rug ")
  string(FIND "${out}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the check does not say \"${expected}\":\n${out}${err}")
  endif()
endforeach()
foreach(present ui/panel mainmenu/sign ui/phone_ fonts/plain scripts/parts closedsign intro 2top)
  string(FIND "${out}" "missing file: ${present}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the check says \"${present}\" is missing, which is there:\n${out}${err}")
  endif()
endforeach()
