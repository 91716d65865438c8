# cmake -DCHECK=<scripts/check-bundle-names> -DWORK=<scratch folder> -P check_bundle_names_test.cmake
# The name check passes a scratch source and bundle where every sound and label asked for is
# there, and fails on one with a missing sound, a missing intro jingle, a label defined twice
# and missing labels (of the scripts, the story, the decor pictures and a header's constant),
# naming each.
file(REMOVE_RECURSE ${WORK})
set(row_format "  <Row><Cell><Data>%s</Data></Cell><Cell><Data>Text</Data></Cell></Row>\n")
function(write_strings path)
  set(rows "")
  foreach(label IN LISTS ARGN)
    string(REPLACE "%s" "${label}" row "${row_format}")
    string(APPEND rows "${row}")
  endforeach()
  file(WRITE ${path} "<?xml version=\"1.0\"?>\n<Workbook>\n <Table>\n${rows} </Table>\n</Workbook>\n")
endfunction()

set(story)
foreach(name diner toshiros karmas museum)
  list(APPEND story restaurant.${name}.name)
  foreach(level 01 02 03 04 05 06 07 08 09 10)
    list(APPEND story restaurant.${name}.${level}.intro restaurant.${name}.${level}.succeed
         restaurant.${name}.${level}.fail)
  endforeach()
endforeach()

foreach(case good bad)
  set(source ${WORK}/${case}/source)
  set(assets ${WORK}/${case}/assets)
  file(WRITE ${source}/game/sim/bell.h [=[
static constexpr const char* kBellSound = "audio/sfx/bell?group=0";
static constexpr const char* kOpenLabel = "open";
static constexpr const char* kRingLabel = "bell.ring";
]=])
  file(WRITE ${source}/game/sim/bell.cpp [=[
constexpr const char kAlarm[] = "assets/audio/sfx/alarm?group=0";
constexpr const char kWindowLabel[] = "expertlabel";
void Show() { EnableChildWindow(this, kWindowLabel, 1); text->SetLabel(GetString(kOpenLabel)); }
void Ring() { Say(Text(kRingLabel)); }
]=])
  file(WRITE ${source}/game/sim/bell_test.cpp "const char* kTestSound = \"audio/sfx/only_in_tests\";\n")
  file(WRITE ${assets}/scripts/menu.lua [=[
Text{ name = "title", label = "menu.title" }
Button{ name = "play", label = "#Play" }
Part("menu.play", "scripts/next.lua")
]=])
  file(WRITE ${assets}/restaurants/diner/setup.xml
       "<restaurant>\n  <intro file=\"restaurants/diner/intro\"/>\n</restaurant>\n")
  file(WRITE ${assets}/restaurants/diner.xml "<restaurant/>\n")
  # Decor 1 is a picture, decor 2 a frame of the upgrades file; "0_1" is a plain layer.
  file(WRITE ${assets}/restaurants/diner/upgrades/0_1.png "")
  file(WRITE ${assets}/restaurants/diner/upgrades/1_0.png "")
  file(WRITE ${assets}/restaurants/diner/upgrades/endshop_bench_1.png "")
  file(WRITE ${assets}/restaurants/diner/upgrades/upgrades.xml
       "<sequence><framelist><frame name=\"0_1\"/><frame name=\"2_0\"/></framelist></sequence>\n")
  file(WRITE ${assets}/audio/sfx/bell.ogg "")
  # The script the menu names (the file check looks for it).
  file(WRITE ${assets}/scripts/next.lua "")
endforeach()
file(WRITE ${WORK}/good/assets/audio/sfx/alarm.ogg "")
file(WRITE ${WORK}/good/assets/restaurants/diner/intro.ogg "")
set(decor decor_diner_1 decor_diner_1_descrip decor_diner_2 decor_diner_2_descrip)
write_strings(${WORK}/good/assets/strings.xml open menu.title menu.play bell.ring ${story} ${decor})
list(REMOVE_ITEM story restaurant.karmas.07.fail)
list(REMOVE_ITEM decor decor_diner_2_descrip)
write_strings(${WORK}/bad/assets/strings.xml open menu.title open ${story} ${decor})

execute_process(COMMAND ${CHECK} ${WORK}/good/source ${WORK}/good/assets RESULT_VARIABLE status
                OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT out STREQUAL "")
  message(FATAL_ERROR "the complete bundle fails (exit ${status}):\n${out}${err}")
endif()

execute_process(COMMAND ${CHECK} ${WORK}/bad/source ${WORK}/bad/assets RESULT_VARIABLE status
                OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 1)
  message(FATAL_ERROR "the faulty bundle gives exit ${status}, not 1:\n${out}${err}")
endif()
foreach(expected
    "missing sound: audio/sfx/alarm "
    "missing sound: restaurants/diner/intro "
    "label defined twice in strings.xml: open\n"
    "missing label: menu.play\n"
    "missing label: restaurant.karmas.07.fail\n"
    "missing label: bell.ring\n"
    "missing label: decor_diner_2_descrip\n"
    "7 fault(s)")
  string(FIND "${out}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the check does not say \"${expected}\":\n${out}${err}")
  endif()
endforeach()
foreach(unexpected only_in_tests expertlabel "missing sound: audio/sfx/bell" menu.title Play
        decor_diner_0 decor_diner_1 endshop)
  string(FIND "${out}" "${unexpected}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the check names \"${unexpected}\", which is no fault:\n${out}${err}")
  endif()
endforeach()
