# Fails when a low layer includes a header of a layer above it.
#
# The low layers, lowest first, and what each may include (ARCHITECTURE's order, with the units
# of the data model as a layer of their own, since the preferences store reads units):
#
#   layer              sources                          may include, besides itself
#   platform           platform/                        -
#   foundation         foundation/                      platform/, resources/strings/
#   units              datamodel/VUnit*                 foundation's, foundation/
#   preferences store  prefs/store/                     the units', datamodel/VUnit*
#   data model         datamodel/                       the store's, prefs/store/, fileio/office/
#   data bar rules     databar/rules/                   the data model's, resources/
#
# The data model writes spreadsheet values through the workbook target (fileio/office), which
# links only the platform. Tests and the test kit are not layers of the programs and are not
# checked.
#
# cmake -DSOURCE_DIR=<top of the tree> -P CheckLayers.cmake

cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED SOURCE_DIR)
  message(FATAL_ERROR "CheckLayers: SOURCE_DIR is not given")
endif()

set(problems)

# check_layer(<name> <file regex> <allowed include regex> <folder>...)
function(check_layer name file_regex allowed)
  set(found)
  foreach(folder IN LISTS ARGN)
    file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/${folder}/*.h"
      "${SOURCE_DIR}/${folder}/*.cpp")
    list(APPEND found ${files})
  endforeach()
  foreach(file IN LISTS found)
    if(NOT file MATCHES "${file_regex}" OR file MATCHES "/tests/" OR file MATCHES "^platform/testkit/")
      continue()
    endif()
    file(STRINGS "${SOURCE_DIR}/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" header "${line}")
      if(NOT header MATCHES "${allowed}")
        list(APPEND problems "${name}: ${file} includes ${header}")
      endif()
    endforeach()
  endforeach()
  set(problems ${problems} PARENT_SCOPE)
endfunction()

set(platform_headers "platform/")
set(foundation_headers "${platform_headers}|foundation/|resources/strings/")
set(units_headers "${foundation_headers}|datamodel/VUnit[A-Za-z]*\\.h$")
set(store_headers "${units_headers}|prefs/store/")
set(datamodel_headers "${store_headers}|datamodel/|fileio/office/")

check_layer("platform" "^platform/" "^(${platform_headers})" platform)
check_layer("foundation" "^foundation/" "^(${foundation_headers})" foundation)
check_layer("units" "^datamodel/VUnit[A-Za-z]*\\.(h|cpp)$" "^(${units_headers})" datamodel)
check_layer("preferences store" "^prefs/store/" "^(${store_headers})" prefs/store)
check_layer("data model" "^datamodel/" "^(${datamodel_headers})" datamodel)
# The data bar's rules (pages, cells, layout, texts) sit on the data model alone, below the bar's
# window, so that they build and test without the shell.
check_layer("data bar rules" "^databar/rules/" "^(${datamodel_headers}|databar/rules/|resources/)"
  databar/rules)

if(problems)
  list(LENGTH problems count)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "${count} includes reach above their layer:\n  ${text}")
endif()
message(STATUS "The low layers include nothing above them")
