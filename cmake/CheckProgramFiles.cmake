# The files the programs look for beside themselves: each is in the build beside the programs and
# is installed by `cmake --install` into the folder the installed programs look in.
#   cmake -DBUILD_DIR=<build> -DPROGRAM_DIR=<folder of the built programs> -DPREFIX=<scratch
#         folder> -DBINDIR=<bin> -DLIBDIR=<lib> -DDATADIR=<share> -P CheckProgramFiles.cmake
#
# The program folder's other files are not shipped, each for its reason:
#   ValdrinAppName.txt, ValdrinLogo.bmp, ValdrinIcon.ico: a site's own title, logo and icon; the
#     program uses its own name and icon without them.
#   ValdrinScripts.vsc, ParameterInfo.txt, ValdrinAutoTemplateSetup.ini: written by the program
#     into the user's folder when a person assigns scripts, edits the parameters or sets up the
#     template rules; a site may put its defaults in the program folder.
#   VariableRanges.txt, NormalisationInfo.txt: a site's ranges and normalisation schemes; without
#     them the program keeps no ranges and normalises over the gait cycle.
#   RealTimeModelConfig.txt: a site's real-time model; without it none is read.

# Beside the programs in the build: the authoring program's data files, the control's hierarchy
# template and pictures, the platform library and its movie decoding module. Installed in the
# library folder: the control, the platform and the movie decoding module the platform loads
# from its own folder.
set(program_files GCDMap.txt ValdrinScriptImages.bmp ValdrinGaitReport.xlsx)
set(control_files GaitLaboratory.tni TessarkNodeSymbols.bmp TessarkFileSymbols.bmp
  TessarkStatusSymbols.bmp)

set(missing "")
foreach(file IN LISTS program_files control_files)
  if(NOT EXISTS "${PROGRAM_DIR}/${file}")
    list(APPEND missing "build: ${PROGRAM_DIR}/${file}")
  endif()
endforeach()

file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}"
  RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE error)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${error}")
endif()
foreach(file korvath valdrinviewer)
  if(NOT EXISTS "${PREFIX}/${BINDIR}/${file}")
    list(APPEND missing "installed: ${BINDIR}/${file}")
  endif()
endforeach()
foreach(file libtessark.so libplatform.so libplatform_movies.so ${control_files})
  if(NOT EXISTS "${PREFIX}/${LIBDIR}/${file}")
    list(APPEND missing "installed: ${LIBDIR}/${file}")
  endif()
endforeach()
foreach(file IN LISTS program_files)
  if(NOT EXISTS "${PREFIX}/${DATADIR}/korvath/${file}")
    list(APPEND missing "installed: ${DATADIR}/korvath/${file}")
  endif()
endforeach()

# Each program finds the libraries of ours it loads by a run path relative to itself ($ORIGIN):
# beside it in the build, in the library folder installed. No run path leads into the build,
# so that a copy of a program with its libraries runs where the build cannot be reached.
set(wrong "")
function(check_run_path file)
  file(READ_ELF "${file}" RUNPATH run_path RPATH old_run_path CAPTURE_ERROR error)
  if(error)
    list(APPEND wrong "${file}: ${error}")
  endif()
  # An empty entry is the current folder, wherever the program is started.
  foreach(path IN ITEMS "${run_path}" "${old_run_path}")
    if(path STREQUAL "")
      continue()
    endif()
    # Read with its entries as a list, or as the file has it.
    string(REPLACE ":" ";" entries "${path}")
    string(REPLACE ";" ":" shown "${entries}")
    foreach(entry IN LISTS entries)
      if(NOT entry MATCHES "^\\$(ORIGIN|{ORIGIN})(/|$)")
        list(APPEND wrong "${file}: run path entry '${entry}' of '${shown}'")
      endif()
    endforeach()
  endforeach()
  set(wrong "${wrong}" PARENT_SCOPE)
endfunction()
# The platform library, which the programs link, in the folder the programs find it in.
function(check_platform_found program folder)
  file(GET_RUNTIME_DEPENDENCIES EXECUTABLES "${program}"
    RESOLVED_DEPENDENCIES_VAR resolved UNRESOLVED_DEPENDENCIES_VAR unresolved)
  set(found "")
  foreach(library IN LISTS resolved)
    if(library MATCHES "/libplatform[.]so$")
      set(found "${library}")
    endif()
  endforeach()
  file(REAL_PATH "${folder}" folder)
  get_filename_component(found_folder "${found}" DIRECTORY)
  if(found_folder)
    file(REAL_PATH "${found_folder}" found_folder)
  endif()
  if(NOT found_folder STREQUAL folder)
    list(APPEND wrong "${program}: libplatform.so found at '${found}', not in ${folder}")
  endif()
  set(wrong "${wrong}" PARENT_SCOPE)
endfunction()
foreach(file korvath valdrinviewer)
  check_run_path("${PROGRAM_DIR}/${file}")
  check_platform_found("${PROGRAM_DIR}/${file}" "${PROGRAM_DIR}")
  check_run_path("${PREFIX}/${BINDIR}/${file}")
  check_platform_found("${PREFIX}/${BINDIR}/${file}" "${PREFIX}/${LIBDIR}")
endforeach()
foreach(file libplatform.so libplatform_movies.so)
  if(NOT EXISTS "${PROGRAM_DIR}/${file}")
    list(APPEND missing "build: ${PROGRAM_DIR}/${file}")
  else()
    check_run_path("${PROGRAM_DIR}/${file}")
  endif()
endforeach()
foreach(file libtessark.so libplatform.so libplatform_movies.so)
  check_run_path("${PREFIX}/${LIBDIR}/${file}")
endforeach()
file(REMOVE_RECURSE "${PREFIX}")

if(wrong)
  list(JOIN wrong "\n  " lines)
  message(FATAL_ERROR "Run paths that do not stay with the programs:\n  ${lines}")
endif()
if(missing)
  list(JOIN missing "\n  " lines)
  message(FATAL_ERROR "Program files missing:\n  ${lines}")
endif()
