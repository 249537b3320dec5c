# Fails when a shared library's dynamic symbol table differs from its version script: every name
# in the script's global section must be exported, and nothing else may be.
#
# cmake -DNM=<nm> -DLIBRARY=<library> -DMAP=<version script> -P CheckExports.cmake

cmake_minimum_required(VERSION 3.25)

foreach(var NM LIBRARY MAP)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "CheckExports: ${var} is not given")
  endif()
endforeach()

file(READ "${MAP}" map)
string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" "" map "${map}")
if(NOT map MATCHES "global:([^}]*)local:")
  message(FATAL_ERROR "CheckExports: ${MAP} has no global section followed by a local one")
endif()
string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*" wanted "${CMAKE_MATCH_1}")

execute_process(COMMAND "${NM}" -D --defined-only "${LIBRARY}"
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "CheckExports: ${NM} failed on ${LIBRARY}: ${errors}")
endif()

string(REPLACE "\n" ";" lines "${listing}")
set(exported)
set(extra)
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^[0-9A-Fa-f]* *[A-Za-z] +([^ ]+)$")
    continue()
  endif()
  string(REGEX REPLACE "@.*$" "" name "${CMAKE_MATCH_1}")
  list(APPEND exported "${name}")
  if(NOT name IN_LIST wanted)
    list(APPEND extra "${name}")
  endif()
endforeach()

set(missing)
foreach(name IN LISTS wanted)
  if(NOT name IN_LIST exported)
    list(APPEND missing "${name}")
  endif()
endforeach()

list(LENGTH exported count)
if(extra OR missing)
  list(LENGTH extra extra_count)
  list(JOIN extra "\n  " extra_text)
  list(JOIN missing " " missing_text)
  message(FATAL_ERROR "${LIBRARY} exports ${count} symbols.\n"
    "Missing entry points: ${missing_text}\n"
    "${extra_count} symbols exported beyond the entry points:\n  ${extra_text}")
endif()
message(STATUS "${LIBRARY} exports exactly its ${count} entry points")
