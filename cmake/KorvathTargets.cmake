# Helpers shared by every folder of the tree.
#
# korvath_library(<name> [SHARED] DIRS <dir>... [LIBS <lib>...] [PRIVATE_LIBS <lib>...])
#   One library target from the *.cpp files of the given folders (relative to the calling
#   CMakeLists.txt). Headers are included from the top of the tree: "foundation/VFilename.h".
#
# korvath_tests(<name> DIRS <dir>... [LIBS <lib>...] [PROPERTIES <name> <value>...])
#   One GoogleTest executable from the *.cpp files of the given test folders, registered with
#   CTest after KORVATH_TEST_ENTRIES: `program`, one entry named after the executable, which runs
#   all of its tests in one process (a sanitized process costs more to start and to leak-check on
#   exit than most suites take to run; a crash's output ends with the test that was running);
#   `suite`, one entry per test suite, `<name>/<suite>` (cmake/KorvathTestSuites.cmake); `test`,
#   one entry per test, `<suite>.<test>`, each in a process of its own. Every entry gets the given test properties.
#   The tests find the project's fixtures through KORVATH_TESTDATA_DIR.

include(KorvathTestSuites)

function(korvath_glob_sources out)
  set(sources)
  foreach(dir IN LISTS ARGN)
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.c)
    list(APPEND sources ${found})
  endforeach()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

function(korvath_library name)
  cmake_parse_arguments(ARG "SHARED" "" "DIRS;LIBS;PRIVATE_LIBS" ${ARGN})
  korvath_glob_sources(sources ${ARG_DIRS})
  if(ARG_SHARED)
    add_library(${name} SHARED ${sources})
  elseif(sources)
    add_library(${name} STATIC ${sources})
  else()
    add_library(${name} INTERFACE)
  endif()
  if(sources)
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  else()
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_LIBS})
  endif()
endfunction()

function(korvath_tests name)
  if(NOT KORVATH_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "DIRS;LIBS;PROPERTIES" ${ARGN})
  korvath_glob_sources(sources ${ARG_DIRS})
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} platform_testkit platform_testkit_main)
  # The tests' own code is compiled without optimisation: the code under test keeps the
  # configuration's level, and the tests' sources (GoogleTest's assertions expand into much code)
  # compile in about half the time.
  target_compile_options(${name} PRIVATE $<$<CONFIG:Debug>:-O0>)
  set(properties ENVIRONMENT "KORVATH_TESTDATA_DIR=${PROJECT_SOURCE_DIR}/testdata" ${ARG_PROPERTIES})
  if(KORVATH_TEST_ENTRIES STREQUAL "program")
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ${properties})
  elseif(KORVATH_TEST_ENTRIES STREQUAL "test")
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 600 PROPERTIES ${properties})
  else()
    korvath_add_test_suites(${name} PROPERTIES ${properties})
  endif()
endfunction()
