# Registers a GoogleTest executable with CTest as one entry per test suite.
#
# A sanitized test executable costs far more to start and to leak-check on exit than most of its
# tests take to run, so starting it once per test multiplies the suite's time. One entry per
# suite keeps the runs parallel and the names selectable (`ctest -R <suite>`), while each process
# runs a whole suite: `<executable>/<suite>` runs `<executable> --gtest_filter=<suite>.*`, and a
# failing entry's output names each failing test (`[  FAILED  ] <suite>.<test>`).
#
# korvath_add_test_suites(<target> [PROPERTIES <name> <value>...])
#   After each link of <target>, lists its tests (--gtest_list_tests) and writes the entries into
#   a file that CTest reads; every entry gets the given test properties.
#
# This file is also the script that writes that file (cmake -P, run after the link).

if(CMAKE_SCRIPT_MODE_FILE)
  execute_process(
    COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
    WORKING_DIRECTORY "${TEST_WORKING_DIR}"
    TIMEOUT 600
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE errors
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${TEST_EXECUTABLE} failed (${result}):\n"
      "${listing}\n${errors}")
  endif()
  # Suite lines start in the first column and end with a dot ("Suite." or "Suite.  # TypeParam");
  # test lines are indented.
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(suites)
  foreach(line IN LISTS lines)
    if(line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.")
      list(APPEND suites "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES suites)
  set(script "set(${TEST_TARGET}_SUITES)\n")
  foreach(suite IN LISTS suites)
    set(entry "${TEST_TARGET}/${suite}")
    string(APPEND script
      "add_test([==[${entry}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${entry}]==] PROPERTIES WORKING_DIRECTORY [==[${TEST_WORKING_DIR}]==])\n"
      "list(APPEND ${TEST_TARGET}_SUITES [==[${entry}]==])\n")
  endforeach()
  file(WRITE "${CTEST_FILE}" "${script}")
  return()
endif()

set(KORVATH_TEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

function(korvath_add_test_suites target)
  cmake_parse_arguments(ARG "" "" "PROPERTIES" ${ARGN})
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites")
  add_custom_command(TARGET ${target} POST_BUILD
    BYPRODUCTS "${base}.cmake"
    COMMAND ${CMAKE_COMMAND}
      -D "TEST_TARGET=${target}"
      -D "TEST_EXECUTABLE=$<TARGET_FILE:${target}>"
      -D "TEST_WORKING_DIR=${CMAKE_CURRENT_BINARY_DIR}"
      -D "CTEST_FILE=${base}.cmake"
      -P "${KORVATH_TEST_SUITES_SCRIPT}"
    VERBATIM)
  # The properties are set when CTest reads the entries: each value is one bracket argument.
  set(properties "")
  foreach(item IN LISTS ARG_PROPERTIES)
    string(APPEND properties " [==[${item}]==]")
  endforeach()
  set(apply "")
  if(properties)
    set(apply "  if(${target}_SUITES)\n"
              "    set_tests_properties(\${${target}_SUITES} PROPERTIES${properties})\n"
              "  endif()\n")
    string(CONCAT apply ${apply})
  endif()
  file(WRITE "${base}_include.cmake"
    "if(EXISTS \"${base}.cmake\")\n"
    "  include(\"${base}.cmake\")\n"
    "${apply}"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
endfunction()
