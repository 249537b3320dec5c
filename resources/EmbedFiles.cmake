# Files compiled into a resource module as byte arrays.
#
# korvath_embed_files(<target> <function>
#   [<TYPE> <id> <name> <file>]...)
#
# Generates a source file for <target> that defines
#   std::span<const plat::res::EmbeddedFile> resources::<function>();
# listing each file's bytes under its type (BITMAP, ICON, CURSOR or DATA), id and name, ready for
# ResourceModule::add_files. Files are read at build time and the source is regenerated whenever
# one of them changes. Relative paths are taken from the calling folder. The function's
# declaration belongs in a header beside the caller's tables.

set(KORVATH_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/EmbedFilesScript.cmake)

function(korvath_embed_files target function)
  set(entries ${ARGN})
  list(LENGTH entries count)
  math(EXPR remainder "${count} % 4")
  if(NOT remainder EQUAL 0)
    message(FATAL_ERROR "korvath_embed_files(${function}): give TYPE ID NAME FILE for each file")
  endif()

  set(manifest "")
  set(depends "")
  set(index 0)
  while(index LESS count)
    list(SUBLIST entries ${index} 4 entry)
    list(GET entry 0 type)
    list(GET entry 1 id)
    list(GET entry 2 name)
    list(GET entry 3 file)
    if(NOT type MATCHES "^(BITMAP|ICON|CURSOR|DATA)$")
      message(FATAL_ERROR "korvath_embed_files(${function}): unknown type ${type}")
    endif()
    if(NOT id MATCHES "^[0-9]+$")
      message(FATAL_ERROR "korvath_embed_files(${function}): id ${id} is not a number")
    endif()
    if(NOT name MATCHES "^[A-Za-z0-9_. -]*$")
      message(FATAL_ERROR "korvath_embed_files(${function}): name \"${name}\" has odd characters")
    endif()
    get_filename_component(path ${file} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    if(NOT EXISTS ${path})
      message(FATAL_ERROR "korvath_embed_files(${function}): no file ${path}")
    endif()
    string(APPEND manifest "${type}|${id}|${name}|${path}\n")
    list(APPEND depends ${path})
    math(EXPR index "${index} + 4")
  endwhile()

  set(dir ${CMAKE_CURRENT_BINARY_DIR}/embedded)
  set(manifest_file ${dir}/${function}.manifest)
  set(output ${dir}/${function}.cpp)
  file(MAKE_DIRECTORY ${dir})
  # Rewritten only when it changes, so that an unchanged list does not rebuild the source.
  file(CONFIGURE OUTPUT ${manifest_file} CONTENT "${manifest}")
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DMANIFEST=${manifest_file} -DOUTPUT=${output}
            -DFUNCTION=${function} -P ${KORVATH_EMBED_SCRIPT}
    DEPENDS ${manifest_file} ${depends} ${KORVATH_EMBED_SCRIPT}
    COMMENT "Embedding files for ${function}"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
endfunction()
