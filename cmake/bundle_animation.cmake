# cmake -DKXANIM=<kxanim> -DSOURCE=<anim.xml> -DOUT=<anim.ani> -DNAME=<name for messages>
#       -DBUNDLE=<bundle folder> -P bundle_animation.cmake
# Makes one animation of the bundle: kxanim reads the XML source with the engine's reader and
# writes the binary ".ani"; the written file must list as its source does, and the sheet (and
# mask) pictures it names must be in the bundle, beside it or at the bundle's root, as the
# picture or its SVG source. Any failure fails the build with a message naming the file.
function(fail text)
  message(FATAL_ERROR "${NAME}: ${text}")
endfunction()

function(list_animation file result)
  execute_process(COMMAND ${KXANIM} -l ${file} RESULT_VARIABLE status OUTPUT_VARIABLE listing
                  ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    fail("the engine cannot read ${file}:\n${errors}")
  endif()
  set(${result} "${listing}" PARENT_SCOPE)
endfunction()

get_filename_component(source_dir ${SOURCE} DIRECTORY)
get_filename_component(out_dir ${OUT} DIRECTORY)
file(MAKE_DIRECTORY ${out_dir})

execute_process(COMMAND ${KXANIM} ${SOURCE} ${OUT} RESULT_VARIABLE status OUTPUT_QUIET
                ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  file(REMOVE ${OUT})
  fail("the engine cannot read this animation:\n${errors}")
endif()

list_animation(${SOURCE} from_source)
list_animation(${OUT} from_output)
if(NOT from_output STREQUAL from_source)
  file(REMOVE ${OUT})
  fail("${OUT} reads differently from its source:\n${from_output}\nthe source:\n${from_source}")
endif()

# The listing's "image" line names the sheet and the mask.
if(from_source MATCHES "\nimage \"([^\"]*)\" mask \"([^\"]*)\"")
  foreach(picture IN ITEMS "${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}")
    string(REGEX REPLACE "\\?.*$" "" picture "${picture}")
    if(picture STREQUAL "")
      continue()
    endif()
    string(REGEX REPLACE "\\.[^./]*$" ".svg" svg "${picture}")
    set(found FALSE)
    foreach(candidate IN ITEMS ${source_dir}/${picture} ${source_dir}/${svg} ${BUNDLE}/${picture}
                               ${BUNDLE}/${svg})
      if(EXISTS ${candidate})
        set(found TRUE)
      endif()
    endforeach()
    if(NOT found)
      file(REMOVE ${OUT})
      fail("names the picture \"${picture}\", which is not in the bundle (nor its SVG source)")
    endif()
  endforeach()
endif()

# A copy of the source left by an older build would be read before the ".ani".
get_filename_component(source_name ${SOURCE} NAME)
file(REMOVE ${out_dir}/${source_name})
