# vemo_add_effect(<Deliverable> SOURCES ... LIBRARIES ...
#                 [FACTORY_PROGRAMS <table.tsv> FACTORY_BANK <name.fxb>
#                  UNIQUE_ID <code> PROGRAMS <n> PARAMETERS <p>])
#
# An effect deliverable: the plug-in module build/vst/<Deliverable>.so and,
# when the effect has factory programs, its bank generated from the readable
# table and embedded as the "PRESETS" resource <name.fxb>.
function(vemo_add_effect deliverable)
  cmake_parse_arguments(ARG ""
    "FACTORY_PROGRAMS;FACTORY_BANK;UNIQUE_ID;PROGRAMS;PARAMETERS" "SOURCES;LIBRARIES" ${ARGN})
  vemo_add_plugin(${deliverable} SOURCES ${ARG_SOURCES} LIBRARIES vemo_effect_frame ${ARG_LIBRARIES})
  if(ARG_FACTORY_PROGRAMS)
    set(table ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_FACTORY_PROGRAMS})
    set(bank ${CMAKE_CURRENT_BINARY_DIR}/${ARG_FACTORY_BANK})
    add_custom_command(OUTPUT ${bank}
      COMMAND vemo-fxbgen --id ${ARG_UNIQUE_ID} --programs ${ARG_PROGRAMS} --params ${ARG_PARAMETERS}
              ${table} ${bank}
      DEPENDS vemo-fxbgen ${table}
      COMMENT "Factory bank ${ARG_FACTORY_BANK}"
      VERBATIM)
    vemo_add_resources(${deliverable} TYPE PRESETS FILES ${bank} NAMES ${ARG_FACTORY_BANK})
  endif()
endfunction()
