# vemo_add_plugin(<target> OUTPUT_NAME <name> SOURCES ... LIBRARIES ... [NO_INSTALL])
#
# A deliverable is a thin shared module: its sources, the entry glue and the
# libraries it links. Only the two entry points are exported; everything else
# stays inside the module so several plug-ins of ours can live in one host.
# ELF modules take a version script, Windows DLLs a module-definition file.
if(WIN32)
  set(VEMO_PLUGIN_EXPORTS ${CMAKE_CURRENT_LIST_DIR}/plugin-exports.def)
else()
  set(VEMO_PLUGIN_EXPORTS ${CMAKE_CURRENT_LIST_DIR}/plugin-exports.map)
endif()

function(vemo_add_plugin target)
  cmake_parse_arguments(ARG "NO_INSTALL" "OUTPUT_NAME;OUTPUT_DIRECTORY" "SOURCES;LIBRARIES" ${ARGN})
  if(NOT ARG_OUTPUT_NAME)
    set(ARG_OUTPUT_NAME ${target})
  endif()
  if(NOT ARG_OUTPUT_DIRECTORY)
    set(ARG_OUTPUT_DIRECTORY ${VEMO_PLUGIN_OUTPUT_DIRECTORY})
  endif()
  add_library(${target} MODULE ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/platform/vst/plugin_entry.cpp)
  vemo_strict_warnings(${target})
  target_link_libraries(${target} PRIVATE vemo_vst ${ARG_LIBRARIES})
  if(WIN32)
    target_sources(${target} PRIVATE ${VEMO_PLUGIN_EXPORTS})
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  else()
    target_link_options(${target} PRIVATE
      -Wl,--version-script=${VEMO_PLUGIN_EXPORTS} -Wl,--no-undefined)
  endif()
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    OUTPUT_NAME ${ARG_OUTPUT_NAME}
    LIBRARY_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIRECTORY}
    LINK_DEPENDS ${VEMO_PLUGIN_EXPORTS})
endfunction()
