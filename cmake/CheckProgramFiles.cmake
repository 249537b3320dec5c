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

# Beside the programs in the build: the authoring program's data files and the control's
# hierarchy template and pictures. Installed in the library folder: the control, the platform
# and the movie decoding module the platform loads from its own folder.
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
file(REMOVE_RECURSE "${PREFIX}")

if(missing)
  list(JOIN missing "\n  " lines)
  message(FATAL_ERROR "Program files missing:\n  ${lines}")
endif()
