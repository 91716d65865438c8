# cmake -DRECIPE=<recipe.sox> -DOUT=<sound.ogg> -DSOX=<sox> -DOGGENC=<oggenc> -P bundle_sound.cmake
# Makes one sound of the bundle from its recipe: a text file whose lines (but empty lines and
# those starting with "#") are the sox effects that make the sound from silence,
#   sox -n -r 22050 -c 1 -b 16 <sound.wav> <effects>
# then encodes it as Ogg Vorbis with oggenc. A failing step fails the build.
file(STRINGS ${RECIPE} lines)
set(effects "")
foreach(line IN LISTS lines)
  string(STRIP "${line}" line)
  if(line STREQUAL "" OR line MATCHES "^#")
    continue()
  endif()
  separate_arguments(words UNIX_COMMAND "${line}")
  list(APPEND effects ${words})
endforeach()
if(NOT effects)
  message(FATAL_ERROR "${RECIPE}: no sox effects")
endif()

get_filename_component(out_dir ${OUT} DIRECTORY)
file(MAKE_DIRECTORY ${out_dir})
set(wav ${OUT}.wav)
execute_process(COMMAND ${SOX} -n -r 22050 -c 1 -b 16 ${wav} ${effects}
                RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${RECIPE}: sox failed: ${errors}")
endif()
execute_process(COMMAND ${OGGENC} -Q -q 4 -o ${OUT} ${wav}
                RESULT_VARIABLE status ERROR_VARIABLE errors)
file(REMOVE ${wav})
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${RECIPE}: oggenc failed: ${errors}")
endif()
