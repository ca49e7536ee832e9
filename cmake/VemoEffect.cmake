# vemo_add_effect(<Deliverable> SOURCES ... LIBRARIES ...
#                 [FACTORY_PROGRAMS <table.tsv> FACTORY_BANK <name.fxb>
#                  UNIQUE_ID <code> PROGRAMS <n> PARAMETERS <p>
#                  [CHUNK_VERSION <v>]])
#
# An effect deliverable: the plug-in module build/vst/<Deliverable>.so and,
# when the effect has factory programs, its bank generated from the readable
# table and embedded as the "PRESETS" resource <name.fxb>. CHUNK_VERSION
# puts the 4-byte version header of a versioned effect in front of the bank
# chunk.
function(vemo_add_effect deliverable)
  cmake_parse_arguments(ARG ""
    "FACTORY_PROGRAMS;FACTORY_BANK;UNIQUE_ID;PROGRAMS;PARAMETERS;CHUNK_VERSION" "SOURCES;LIBRARIES" ${ARGN})
  vemo_add_plugin(${deliverable} SOURCES ${ARG_SOURCES} LIBRARIES vemo_effect_frame ${ARG_LIBRARIES})
  if(ARG_FACTORY_PROGRAMS)
    set(table ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_FACTORY_PROGRAMS})
    set(bank ${CMAKE_CURRENT_BINARY_DIR}/${ARG_FACTORY_BANK})
    set(version_option)
    if(ARG_CHUNK_VERSION)
      set(version_option --chunk-version ${ARG_CHUNK_VERSION})
    endif()
    add_custom_command(OUTPUT ${bank}
      COMMAND vemo-fxbgen --id ${ARG_UNIQUE_ID} --programs ${ARG_PROGRAMS} --params ${ARG_PARAMETERS}
              ${version_option} ${table} ${bank}
      DEPENDS vemo-fxbgen ${table}
      COMMENT "Factory bank ${ARG_FACTORY_BANK}"
      VERBATIM)
    vemo_add_resources(${deliverable} TYPE PRESETS FILES ${bank} NAMES ${ARG_FACTORY_BANK})
  endif()
endfunction()
