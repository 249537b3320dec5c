# Fails when a layer includes a header of a layer above it, or when top-level folders include
# each other (directly or through other folders).
#
# The layers, lowest first, and what each may include besides its own headers (ARCHITECTURE's
# order). A folder holds one layer, or layers next to each other (prefs/ and databar/ hold two
# that nothing between them includes), so the folders too include only downward: the units of
# the data model (units/), which the preferences store reads, the store (prefstore/) and the
# workbooks (office/) lie below the data model, and the window parts that sit on the report views
# (modeldialogs/, graphview/, workspace/) lie above them, each in a folder of its own:
#
#   layer               sources                         may include, besides itself
#   platform            platform/                       -
#   foundation          foundation/                     platform/, resources/strings/
#   units               units/                          foundation's, foundation/
#   preferences store   prefstore/                      the units', units/
#   workbooks           office/                         platform/, resources/
#   data model          datamodel/                      the store's, prefstore/, office/
#   data bar rules      databar/rules/                  the data model's, resources/
#   subject model       subjectmodel/                   the data model's, resources/
#   derived data        derived/                        the subject model's, subjectmodel/
#   drawing             drawing/                        derived data's, derived/
#   importers           fileio/                         the subject model's, subjectmodel/
#   preference dialogs  prefs/dialogs/, templates/      the data model's, resources/
#   control host        prefs/host/                     the data model's, its class ids
#   3-D scene           scene3d/                        drawing's, the importers'
#   report views        views/                          the 3-D scene's, the preference
#                                                       dialogs', the host's
#   live data           realtime/                       the 3-D scene's
#   model dialogs       modeldialogs/                   the report views'
#   graph view          graphview/                      the report views'
#   workspace view      workspace/                      the report views', scene3d/, the model
#                                                       dialogs
#   data bar            databar/                        the report views', databar/rules/
#   shell               shell/                          all of the above
#   viewer              viewer/                         the shell's, shell/
#
# So the report views (views/) sit below the shell: what they ask of the running program (the
# active report, the main frame's bars and clipboards) goes through views/IReportDocument.h and
# views/VReportServices.h, which the shell fills in. The data model writes spreadsheet values
# through the workbook library (office/), which links only the platform. Tests, the test kit
# and the shell's test fixtures are not layers of the programs and are not checked.
#
# cmake -DSOURCE_DIR=<top of the tree> -P CheckLayers.cmake

cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED SOURCE_DIR)
  message(FATAL_ERROR "CheckLayers: SOURCE_DIR is not given")
endif()

set(problems)

# check_layer(<name> <file regex> <allowed include regex> <folder>... [EXCEPT <file regex>])
function(check_layer name file_regex allowed)
  cmake_parse_arguments(ARG "" "EXCEPT" "" ${ARGN})
  set(found)
  foreach(folder IN LISTS ARG_UNPARSED_ARGUMENTS)
    file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/${folder}/*.h"
      "${SOURCE_DIR}/${folder}/*.cpp")
    list(APPEND found ${files})
  endforeach()
  foreach(file IN LISTS found)
    if(NOT file MATCHES "${file_regex}" OR file MATCHES "/tests/" OR file MATCHES "/testing/"
       OR file MATCHES "^platform/testkit/")
      continue()
    endif()
    if(ARG_EXCEPT AND file MATCHES "${ARG_EXCEPT}")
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
set(units_headers "${foundation_headers}|units/")
set(store_headers "${units_headers}|prefstore/")
set(datamodel_headers "${store_headers}|datamodel/|office/")
# Above the data model every layer may use the resources (strings, dialog templates, bitmaps).
set(upper_headers "${datamodel_headers}|resources/")
set(subjectmodel_headers "${upper_headers}|subjectmodel/")
set(derived_headers "${subjectmodel_headers}|derived/")
set(drawing_headers "${derived_headers}|drawing/")
set(importer_headers "${subjectmodel_headers}|fileio/")
set(prefs_dialog_headers "${upper_headers}|prefs/dialogs/|prefs/templates/")
set(host_headers "${upper_headers}|prefs/host/|tessark/TessarkClassIds\\.h$")
set(scene_headers "${drawing_headers}|${importer_headers}|scene3d/")
set(views_headers "${scene_headers}|${prefs_dialog_headers}|${host_headers}|views/")
set(model_dialog_headers "${views_headers}|modeldialogs/")

check_layer("platform" "^platform/" "^(${platform_headers})" platform)
check_layer("foundation" "^foundation/" "^(${foundation_headers})" foundation)
check_layer("units" "^units/" "^(${units_headers})" units)
check_layer("preferences store" "^prefstore/" "^(${store_headers})" prefstore)
check_layer("workbooks" "^office/" "^(platform/|resources/|office/)" office)
check_layer("data model" "^datamodel/" "^(${datamodel_headers})" datamodel)
# The data bar's rules (pages, cells, layout, texts) sit on the data model alone, below the bar's
# window, so that they build and test without the shell.
check_layer("data bar rules" "^databar/rules/" "^(${upper_headers}|databar/rules/)"
  databar/rules)

check_layer("subject model" "^subjectmodel/" "^(${subjectmodel_headers})" subjectmodel)
check_layer("derived data" "^derived/" "^(${derived_headers})" derived)
check_layer("drawing" "^drawing/" "^(${drawing_headers})" drawing)
check_layer("importers" "^fileio/" "^(${importer_headers})" fileio)
check_layer("preference dialogs" "^prefs/(dialogs|templates)/" "^(${prefs_dialog_headers})"
  prefs/dialogs prefs/templates)
check_layer("control host" "^prefs/host/" "^(${host_headers})" prefs/host)
check_layer("3-D scene" "^scene3d/" "^(${scene_headers})" scene3d)
check_layer("report views" "^views/" "^(${views_headers})" views)
check_layer("live data" "^realtime/" "^(${scene_headers}|realtime/)" realtime)
check_layer("model dialogs" "^modeldialogs/" "^(${model_dialog_headers})" modeldialogs)
check_layer("graph view" "^graphview/" "^(${views_headers}|graphview/)" graphview)
check_layer("workspace view" "^workspace/" "^(${model_dialog_headers}|workspace/)" workspace)
check_layer("data bar" "^databar/" "^(${views_headers}|databar/)" databar)

# No two top-level folders include each other, directly or through other folders: the folders
# themselves form layers, not only the parts listed above. Sources of tests are left out, as above.
function(check_folder_cycles)
  file(GLOB entries LIST_DIRECTORIES true RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*")
  set(folders)
  foreach(entry IN LISTS entries)
    if(IS_DIRECTORY "${SOURCE_DIR}/${entry}" AND NOT entry MATCHES "^(\\.|build$)")
      list(APPEND folders ${entry})
    endif()
  endforeach()
  foreach(folder IN LISTS folders)
    set(uses_${folder})
    file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/${folder}/*.h"
      "${SOURCE_DIR}/${folder}/*.cpp")
    foreach(file IN LISTS files)
      if(file MATCHES "/tests/" OR file MATCHES "/testing/"
         OR file MATCHES "^platform/testkit/")
        continue()
      endif()
      file(STRINGS "${SOURCE_DIR}/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
      foreach(line IN LISTS lines)
        string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" header "${line}")
        if(NOT header MATCHES "^([^/]+)/")
          continue()
        endif()
        set(other "${CMAKE_MATCH_1}")
        if(other STREQUAL folder OR NOT other IN_LIST folders)
          continue()
        endif()
        if(NOT other IN_LIST uses_${folder})
          list(APPEND uses_${folder} ${other})
          set(example_${folder}_${other} "${file} includes ${header}")
        endif()
      endforeach()
    endforeach()
  endforeach()

  # An include lies on a cycle when the folder it names leads back, through the folders that
  # one includes, to the folder that holds it.
  foreach(folder IN LISTS folders)
    set(reach_${folder} ${uses_${folder}})
    set(queue ${uses_${folder}})
    while(queue)
      list(POP_FRONT queue next)
      foreach(other IN LISTS uses_${next})
        if(NOT other IN_LIST reach_${folder})
          list(APPEND reach_${folder} ${other})
          list(APPEND queue ${other})
        endif()
      endforeach()
    endwhile()
  endforeach()
  foreach(folder IN LISTS folders)
    foreach(other IN LISTS uses_${folder})
      if(folder IN_LIST reach_${other})
        list(APPEND cycles "${folder}/ -> ${other}/: ${example_${folder}_${other}}")
      endif()
    endforeach()
  endforeach()
  set(cycles ${cycles} PARENT_SCOPE)
endfunction()

set(cycles)
check_folder_cycles()

set(report)
if(problems)
  list(LENGTH problems count)
  list(JOIN problems "\n  " text)
  string(APPEND report "${count} includes reach above their layer:\n  ${text}\n")
endif()
if(cycles)
  list(JOIN cycles "\n  " text)
  string(APPEND report "Top-level folders include each other (each line: an include from one "
    "folder into another that leads back to it, and one file that does it):\n  ${text}\n")
endif()
if(report)
  message(FATAL_ERROR "${report}")
endif()
message(STATUS "No layer includes anything above it and no folders include each other")
