# A program started headless, showing no movie, loads none of the movie codec libraries: they
# come with the platform's movie decoding module, loaded on the first movie opened. The dynamic
# loader lists every library it loads (LD_DEBUG=libs) into files in the scratch folder.
#
# cmake -DPROGRAM=<program> -DNAME=<file name> -DWORK=<scratch folder> -P CheckStartLoadsNoCodecs.cmake

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/home" "${WORK}/data" "${WORK}/config")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY "KORVATH_HEADLESS=1"
    "HOME=${WORK}/home" "XDG_DATA_HOME=${WORK}/data" "XDG_CONFIG_HOME=${WORK}/config"
    "LD_DEBUG=libs" "LD_DEBUG_OUTPUT=${WORK}/loaded"
    "${PROGRAM}"
  WORKING_DIRECTORY "${WORK}/home"
  RESULT_VARIABLE code
  OUTPUT_QUIET
  ERROR_VARIABLE err
  TIMEOUT 300)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "${NAME} ended with ${code}:\n${err}")
endif()
# One file per process: the program and anything it started.
file(GLOB listings "${WORK}/loaded.*")
if(NOT listings)
  message(FATAL_ERROR "the loader listed nothing for ${NAME}")
endif()
set(loaded "")
set(codecs "")
foreach(listing IN LISTS listings)
  file(STRINGS "${listing}" lines REGEX "calling init: ")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^.*calling init: " "" library "${line}")
    list(APPEND loaded "${library}")
    if(library MATCHES "/lib(avcodec|avformat|avutil|swscale|swresample)[.]so")
      list(APPEND codecs "${library}")
    endif()
  endforeach()
endforeach()
list(LENGTH loaded count)
if(count EQUAL 0 OR NOT loaded MATCHES "libplatform[.]so")
  message(FATAL_ERROR "the loader's listing for ${NAME} names no platform library:\n${loaded}")
endif()
if(codecs)
  list(JOIN codecs "\n  " text)
  message(FATAL_ERROR "${NAME} loaded movie codecs at start, showing no movie:\n  ${text}")
endif()
message(STATUS "${NAME} loaded ${count} libraries at start, none of them a movie codec")
