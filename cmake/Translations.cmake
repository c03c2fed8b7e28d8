# Translation packages: the sources under resources/translations/<program>/<code>/<page>.txt,
# compiled by the host tool tavs-locpack into the ZIP that each program embeds as "LOCALIZATIONS".
#
#   tavs_translation_package(<out.zip> <installer|uninstaller> [TARGET <name>])
# Adds the command that writes <out.zip> (rerun when any source changes) and a target, by default
# tavs_translations_<program>, that other targets can depend on. The build fails when a language
# does not have exactly English's pages and keys.
function(tavs_translation_package out program)
  cmake_parse_arguments(ARG "" "TARGET" "" ${ARGN})
  if(NOT ARG_TARGET)
    set(ARG_TARGET tavs_translations_${program})
  endif()
  set(sources_dir ${PROJECT_SOURCE_DIR}/resources/translations/${program})
  if(NOT IS_DIRECTORY ${sources_dir})
    message(FATAL_ERROR "tavs_translation_package: no translation sources for \"${program}\" in ${sources_dir}")
  endif()
  if(TAVS_WINDOWS OR NOT TARGET tavs-locpack)
    set(tool ${TAVS_HOST_BIN_DIR}/tavs-locpack)
    set(tool_depends ${tool})
  else()
    set(tool $<TARGET_FILE:tavs-locpack>)
    set(tool_depends tavs-locpack)
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${sources_dir}/*.txt)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${tool} ${sources_dir} ${out}
    DEPENDS ${sources} ${tool_depends}
    COMMENT "Translation package ${program}"
    VERBATIM)
  add_custom_target(${ARG_TARGET} DEPENDS ${out})
endfunction()
