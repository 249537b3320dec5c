# A program started where no display is named runs headless and stops; its last lines on stderr
# say so in words, show how to start it on a virtual display and where the programs are, rather
# than ending on the last question it answered itself.
#
# cmake -DPROGRAM=<program> -DNAME=<file name> -DWORK=<scratch folder> [-DSTART=<command>]
#   -P CheckHeadlessRun.cmake
# With START the program is told that this command started it (as scripts/run does), and the
# advice names that command; without it, the advice names the program itself.

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/home" "${WORK}/data" "${WORK}/config")
set(start_env --unset=KORVATH_START_COMMAND)
set(expected_command "${PROGRAM}")
if(DEFINED START)
  set(start_env "KORVATH_START_COMMAND=${START}")
  set(expected_command "${START}")
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=KORVATH_HEADLESS
    "HOME=${WORK}/home" "XDG_DATA_HOME=${WORK}/data" "XDG_CONFIG_HOME=${WORK}/config" ${start_env}
    "${PROGRAM}"
  WORKING_DIRECTORY "${WORK}/home"
  RESULT_VARIABLE code
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  TIMEOUT 300)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "${NAME} ended with ${code}:\n${err}")
endif()
get_filename_component(folder "${PROGRAM}" DIRECTORY)
set(expected
  "${NAME}: there is no display (neither DISPLAY nor WAYLAND_DISPLAY is set), so the program ran without one: it started, answered each of its questions with Cancel or No, and stopped.\n"
  "To work with its windows, start it on a display. Without a desktop, start a virtual display and the program on it:\n"
  "    Xvfb :5 -screen 0 1920x1080x24 -nolisten tcp &\n"
  "    DISPLAY=:5 ${expected_command}\n"
  "The programs are in ${folder}: korvath (the authoring program) and valdrinviewer (the report viewer).\n")
string(JOIN "" expected ${expected})
string(LENGTH "${expected}" expected_length)
string(LENGTH "${err}" err_length)
if(err_length LESS expected_length)
  message(FATAL_ERROR "${NAME} did not end with the advice; its stderr:\n${err}")
endif()
math(EXPR from "${err_length} - ${expected_length}")
string(SUBSTRING "${err}" ${from} -1 tail)
if(NOT tail STREQUAL expected)
  message(FATAL_ERROR "${NAME}'s last lines are not the advice; its stderr:\n${err}\nexpected at its end:\n${expected}")
endif()
# The person's reports and templates have their folders in the user's folder, where the
# preferences' report and template folders start, not in the program's folder.
foreach(sub Reports Templates)
  if(NOT IS_DIRECTORY "${WORK}/data/${NAME}/${sub}")
    message(FATAL_ERROR "${NAME} made no ${WORK}/data/${NAME}/${sub}")
  endif()
  if(EXISTS "${folder}/${sub}")
    message(FATAL_ERROR "${NAME} made ${sub} in the program's folder ${folder}")
  endif()
endforeach()
