# vemo_add_effect_editor(<Deliverable> ART <name> LAYOUT <library> BITMAPS <file>...)
#
# Without VEMO_EDITORS the deliverable is built without its editor.
#
# Gives an effect deliverable its editor: links the editor and the effect's
# layout table, has vemo-artgen draw the editor's bitmaps (the names its
# layout uses, and "back.png") at build time, and embeds them as "PNG"
# resources of the module.
function(vemo_add_effect_editor deliverable)
  cmake_parse_arguments(ARG "" "ART;LAYOUT" "BITMAPS" ${ARGN})
  if(NOT VEMO_EDITORS)
    # The effect without its editor (editor_entry.h leaves it out).
    # Its layout library is not linked (some layouts hold controls of the
    # kit); the entry's unused reference to the layout table is optimised
    # away, which is why builds without editors are optimised builds.
    target_compile_definitions(${deliverable} PRIVATE VEMO_WITHOUT_EDITORS=1)
    return()
  endif()
  vemo_embed_effect_art(${deliverable} ART ${ARG_ART} BITMAPS ${ARG_BITMAPS})
  target_link_libraries(${deliverable} PRIVATE vemo_effect_editor ${ARG_LAYOUT})
  # Once it links cairo and fontconfig the module must stay loaded: unloading
  # them leaks and can crash later loads.
  target_link_options(${deliverable} PRIVATE -Wl,-z,nodelete)
endfunction()

# vemo_embed_effect_art(<target> ART <name> BITMAPS <file>...)
#
# Draws one editor's bitmaps with vemo-artgen into the current binary folder
# and embeds them into <target> (a module, or a test executable).
function(vemo_embed_effect_art target)
  cmake_parse_arguments(ARG "" "ART" "BITMAPS" ${ARGN})
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/art/${ARG_ART})
  set(files "")
  foreach(name ${ARG_BITMAPS})
    list(APPEND files ${folder}/${name})
  endforeach()
  add_custom_command(OUTPUT ${files}
    COMMAND vemo-artgen --effect ${ARG_ART} ${folder}
    DEPENDS vemo-artgen
    COMMENT "Art of ${ARG_ART} for ${target}"
    VERBATIM)
  vemo_add_resources(${target} TYPE PNG FILES ${files} NAMES ${ARG_BITMAPS})
endfunction()
