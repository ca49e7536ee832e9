# vemo_add_resources(<target> TYPE <type> FILES <file>... [NAMES <name>...])
#
# Embeds each file into <target> as a resource of <type> ("PNG", "PRESETS")
# named by the matching entry of NAMES, or by the file's own name
# ("Knob.png") when NAMES is not given. At run time the module's code finds
# it with resources::findResource(type, name) (platform/resources).
#
# - <target> must be the module or executable that uses the resources (a
#   plug-in MODULE, a SHARED library, an EXECUTABLE). The registration is a
#   static initialiser in a generated source compiled into <target> itself:
#   in a static library nothing would reference that object, and the linker
#   would drop it together with the resources. Static libraries are refused.
# - Each module has its own registry (hidden symbols), so two plug-ins in one
#   host may carry resources of equal type and name.
# - Files are read at build time (the assembler's .incbin), not at configure
#   time: a file may be the output of add_custom_command (a factory bank
#   generated from a table). Give such files as absolute paths, e.g.
#   ${CMAKE_CURRENT_BINARY_DIR}/Reverb.fxb. Relative paths are looked up in
#   the current source folder first, then in the current binary folder.
# - Editing (or regenerating) a file rebuilds the module. A custom command in
#   the same folder as <target> runs before the module is compiled; one in
#   another folder needs add_dependencies(<target> <its custom target>).
# - May be called several times on one target (different types, more files).
#   A type and name given twice to one target is an error.
# - Type and names are plain text without quotes, backslashes or control
#   characters; they are compared exactly (case-sensitive) at run time.

set(VEMO_RESOURCES_FORBIDDEN_CHARACTERS "[\"\\\\\n\r\t]")

function(vemo_add_resources target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "TYPE" "FILES;NAMES")
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "vemo_add_resources: unexpected arguments: ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT TARGET ${target})
    message(FATAL_ERROR "vemo_add_resources: ${target} is not a target")
  endif()
  get_target_property(target_kind ${target} TYPE)
  if(NOT target_kind MATCHES "^(EXECUTABLE|MODULE_LIBRARY|SHARED_LIBRARY)$")
    message(FATAL_ERROR "vemo_add_resources: ${target} is a ${target_kind}; resources must be "
      "embedded into the module or executable that uses them, where the linker cannot drop them")
  endif()
  if(NOT ARG_TYPE)
    message(FATAL_ERROR "vemo_add_resources(${target}): TYPE is required")
  endif()
  if(NOT ARG_FILES)
    message(FATAL_ERROR "vemo_add_resources(${target}): FILES is required")
  endif()
  list(LENGTH ARG_FILES file_count)
  if(ARG_NAMES)
    list(LENGTH ARG_NAMES name_count)
    if(NOT name_count EQUAL file_count)
      message(FATAL_ERROR "vemo_add_resources(${target}): ${file_count} FILES but ${name_count} NAMES")
    endif()
  endif()
  string(REGEX MATCH "${VEMO_RESOURCES_FORBIDDEN_CHARACTERS}" bad "${ARG_TYPE}")
  if(bad)
    message(FATAL_ERROR "vemo_add_resources(${target}): TYPE \"${ARG_TYPE}\" has a forbidden character")
  endif()

  # One generated source per call; the counter keeps names unique per target.
  get_target_property(call_index ${target} VEMO_RESOURCE_CALLS)
  if(NOT call_index)
    set(call_index 0)
  endif()
  math(EXPR next_call "${call_index} + 1")
  set_property(TARGET ${target} PROPERTY VEMO_RESOURCE_CALLS ${next_call})
  get_target_property(known_keys ${target} VEMO_RESOURCE_KEYS)
  if(NOT known_keys)
    set(known_keys "")
  endif()

  string(MAKE_C_IDENTIFIER "${target}" target_id)
  set(symbol_prefix "vemo_resource_${target_id}_${call_index}")
  set(declarations "")
  set(assembly "")
  set(entries "")
  set(paths "")
  math(EXPR last "${file_count} - 1")
  foreach(i RANGE ${last})
    list(GET ARG_FILES ${i} file)
    if(IS_ABSOLUTE "${file}")
      set(path "${file}")
    elseif(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${file}")
      set(path "${CMAKE_CURRENT_SOURCE_DIR}/${file}")
    else()
      set(path "${CMAKE_CURRENT_BINARY_DIR}/${file}")
    endif()
    cmake_path(NORMAL_PATH path)
    if(ARG_NAMES)
      list(GET ARG_NAMES ${i} name)
    else()
      cmake_path(GET path FILENAME name)
    endif()
    foreach(text IN ITEMS "${path}" "${name}")
      string(REGEX MATCH "${VEMO_RESOURCES_FORBIDDEN_CHARACTERS}" bad "${text}")
      if(bad OR text STREQUAL "")
        message(FATAL_ERROR "vemo_add_resources(${target}): \"${text}\" is empty or has a forbidden character")
      endif()
    endforeach()
    string(LENGTH "${ARG_TYPE}" type_length)
    set(key "${type_length}:${ARG_TYPE}:${name}")
    if(key IN_LIST known_keys)
      message(FATAL_ERROR "vemo_add_resources(${target}): resource ${ARG_TYPE} \"${name}\" added twice")
    endif()
    list(APPEND known_keys "${key}")
    list(APPEND paths "${path}")

    set(symbol "${symbol_prefix}_${i}")
    string(APPEND declarations
      "extern const unsigned char ${symbol}_begin[] __asm__(\"${symbol}_begin\") VEMO_MODULE_LOCAL;\n"
      "extern const unsigned char ${symbol}_end[] __asm__(\"${symbol}_end\") VEMO_MODULE_LOCAL;\n")
    string(APPEND assembly
      "    \".balign 16\\n\"\n"
      "    VEMO_RESOURCE_SYMBOL(\"${symbol}_begin\")\n"
      "    \".incbin \\\"${path}\\\"\\n\"\n"
      "    VEMO_RESOURCE_SYMBOL(\"${symbol}_end\")\n")
    string(APPEND entries
      "    {\"${ARG_TYPE}\", \"${name}\", ${symbol}_begin, ${symbol}_end},\n")
  endforeach()
  set_property(TARGET ${target} PROPERTY VEMO_RESOURCE_KEYS "${known_keys}")

  set(source "${CMAKE_CURRENT_BINARY_DIR}/vemo_resources/${target}_${call_index}.cpp")
  set(content "// Generated by vemo_add_resources for ${target}: resources of type ${ARG_TYPE}.
#include \"platform/resources/resource_table.h\"

// The files are placed in read-only data by the assembler; each is framed by
// a begin and an end symbol that stay inside this module.
#if defined(_WIN32)
#define VEMO_RESOURCE_SECTION_BEGIN \".section .rdata,\\\"dr\\\"\\n\"
#define VEMO_RESOURCE_SECTION_END \".text\\n\"
#define VEMO_RESOURCE_SYMBOL(symbol) \".globl \" symbol \"\\n\" symbol \":\\n\"
#else
#define VEMO_RESOURCE_SECTION_BEGIN \".pushsection .rodata\\n\"
#define VEMO_RESOURCE_SECTION_END \".popsection\\n\"
#define VEMO_RESOURCE_SYMBOL(symbol) \".globl \" symbol \"\\n.hidden \" symbol \"\\n\" symbol \":\\n\"
#endif

__asm__(
    VEMO_RESOURCE_SECTION_BEGIN
${assembly}    VEMO_RESOURCE_SECTION_END);

extern \"C\" {
${declarations}}

namespace {

const resources::ResourceEntry entries[] = {
${entries}};

resources::ResourceTable table{entries, sizeof(entries) / sizeof(entries[0]), nullptr};

struct Registrar {
  Registrar() noexcept { resources::registerResourceTable(table); }
};

const Registrar registrar;

}  // namespace
")
  # Rewritten only when the text changes, so reconfiguring rebuilds nothing.
  file(WRITE "${source}.in" "${content}")
  configure_file("${source}.in" "${source}" COPYONLY)

  target_sources(${target} PRIVATE "${source}")
  # The files themselves join the target (never compiled) so that custom
  # commands producing them in the target's folder run first; OBJECT_DEPENDS
  # recompiles the generated source whenever one of them changes.
  target_sources(${target} PRIVATE ${paths})
  set_source_files_properties(${paths} TARGET_DIRECTORY ${target}
    PROPERTIES HEADER_FILE_ONLY ON)
  set_source_files_properties("${source}" TARGET_DIRECTORY ${target}
    PROPERTIES OBJECT_DEPENDS "${paths}")
  target_link_libraries(${target} PRIVATE vemo_resources)
endfunction()
