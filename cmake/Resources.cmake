# Raw-data resources, compiled with windres from a generated .rc file.
#
#   tavs_rcdata(<target> <rc-name> NAME <resource> FILE <path> [NAME ... FILE ...]
#               [EXTRA <rc lines>...])
# Every FILE becomes a dependency of the resource object, so a changed payload relinks.
function(tavs_rcdata target rcname)
  set(lines "")
  set(depends "")
  set(pending "")
  set(mode "")
  foreach(arg IN LISTS ARGN)
    if(arg STREQUAL "NAME" OR arg STREQUAL "FILE" OR arg STREQUAL "EXTRA")
      set(mode ${arg})
    elseif(mode STREQUAL "NAME")
      set(pending ${arg})
    elseif(mode STREQUAL "FILE")
      string(APPEND lines "${pending} RCDATA \"${arg}\"\n")
      # OBJECT_DEPENDS takes no generator expressions; such a file's target is a dependency anyway.
      if(NOT arg MATCHES "\\$<")
        list(APPEND depends ${arg})
      endif()
    elseif(mode STREQUAL "EXTRA")
      string(APPEND lines "${arg}\n")
    endif()
  endforeach()
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${rcname}.rc)
  file(GENERATE OUTPUT ${rc} CONTENT "${lines}")
  target_sources(${target} PRIVATE ${rc})
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${depends}")
endfunction()

# A release program ships without its symbol table and debug information (the static run-time
# libraries bring theirs): both move into <program>.debug beside it, which debuggers find
# through the program's debug link. Debug builds keep everything in place.
#   tavs_strip_program(<target>)
function(tavs_strip_program target)
  if(CMAKE_BUILD_TYPE STREQUAL "Debug" OR NOT CMAKE_OBJCOPY)
    return()
  endif()
  # objcopy stamps the time it ran into the PE header unless SOURCE_DATE_EPOCH says otherwise: 0,
  # as the linker writes with --no-insert-timestamp, so that the same sources give the same bytes.
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0
            ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${target}> $<TARGET_FILE:${target}>.debug
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0
            ${CMAKE_OBJCOPY} --strip-all --add-gnu-debuglink=$<TARGET_FILE:${target}>.debug $<TARGET_FILE:${target}>
    WORKING_DIRECTORY $<TARGET_FILE_DIR:${target}>
    VERBATIM)
endfunction()
