# DLLs outside Windows' known-DLL list are imported by delay-load: the loader resolves static
# imports before main runs, searching the program's own folder first, while a delay-loaded DLL is
# loaded at its first call, after main has limited the search to the system folder.
#
#   tavs_delay_import(<dll base name>...)
# makes the interface library tavs_delay_<name> over lib<name>_delay.a, built from mingw-w64's
# import library with dlltool. The helper __delayLoadHelper2 comes from mingw-w64's runtime.
function(tavs_delay_import)
  set(out_dir ${CMAKE_BINARY_DIR}/delayimp)
  file(MAKE_DIRECTORY ${out_dir})
  foreach(dll IN LISTS ARGN)
    find_library(TAVS_IMPORT_LIB_${dll} NAMES lib${dll}.a NO_CACHE REQUIRED)
    set(def ${out_dir}/${dll}.def)
    set(lib ${out_dir}/lib${dll}_delay.a)
    execute_process(COMMAND ${CMAKE_NM} -g --defined-only ${TAVS_IMPORT_LIB_${dll}}
      OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCHALL "[ \t]I __imp_[A-Za-z0-9_@]+" imports "${symbols}")
    list(TRANSFORM imports REPLACE "^[ \t]I __imp_" "")
    # Interface ids some import libraries carry are data, not functions: a delay-load thunk in
    # their place would hand out code bytes as a GUID. They come from libuuid instead.
    list(FILTER imports EXCLUDE REGEX "^(IID|CLSID|LIBID|DIID)_")
    list(REMOVE_DUPLICATES imports)
    list(SORT imports)
    list(JOIN imports "\n" body)
    file(WRITE ${def}.new "LIBRARY ${dll}.dll\nEXPORTS\n${body}\n")
    file(COPY_FILE ${def}.new ${def} ONLY_IF_DIFFERENT)
    file(REMOVE ${def}.new)
    # dlltool names the library's symbols after the output path it is given (__DLL_HANDLE_<path>),
    # and those reach the programs' symbol tables and, through the debug link's CRC, the programs:
    # relative names, run in the folder, keep the build folder out. Members without time, owner
    # or a temporary name of the process id, so that the library is the same on every machine.
    set(command ${CMAKE_DLLTOOL} --deterministic-libraries --temp-prefix ${dll}
      --input-def ${dll}.def --output-delaylib lib${dll}_delay.a --dllname ${dll}.dll)
    set(recipe ${out_dir}/lib${dll}_delay.cmd)
    file(WRITE ${recipe}.new "${command}\n")
    file(COPY_FILE ${recipe}.new ${recipe} ONLY_IF_DIFFERENT)
    file(REMOVE ${recipe}.new)
    if(NOT EXISTS ${lib} OR ${def} IS_NEWER_THAN ${lib} OR ${recipe} IS_NEWER_THAN ${lib})
      execute_process(COMMAND ${command} WORKING_DIRECTORY ${out_dir} COMMAND_ERROR_IS_FATAL ANY)
    endif()
    add_library(tavs_delay_${dll} INTERFACE)
    target_link_libraries(tavs_delay_${dll} INTERFACE ${lib})
  endforeach()
endfunction()
