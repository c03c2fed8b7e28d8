# Fails when a program imports, directly, a DLL outside Windows' known-DLL list: the loader
# resolves direct imports before main runs and looks in the program's own folder first.
#   cmake -DOBJDUMP=<objdump> -DPROGRAMS=<exe;...> -P CheckImports.cmake
cmake_minimum_required(VERSION 3.25)
# ntdll is mapped into every process by the kernel before any other DLL: no folder is searched for it.
set(known advapi32 clbcatq combase comdlg32 coml2 gdi32 imagehlp imm32 kernel32 msctf msvcrt normaliz
    nsi ntdll ole32 oleaut32 psapi rpcrt4 sechost setupapi shcore shell32 shlwapi user32 wldap32 ws2_32)
set(failed "")
foreach(program IN LISTS PROGRAMS)
  execute_process(COMMAND ${OBJDUMP} -p ${program} OUTPUT_VARIABLE dump COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "DLL Name: [^\n]+" names "${dump}")
  set(listed "")
  foreach(entry IN LISTS names)
    string(REGEX REPLACE "DLL Name: ([^ \t\r]+).*" "\\1" dll "${entry}")
    string(TOLOWER "${dll}" dll)
    list(APPEND listed ${dll})
    string(REGEX REPLACE "\\.dll$" "" base "${dll}")
    # API set names are resolved by the loader's schema, never from a folder.
    if(NOT base IN_LIST known AND NOT base MATCHES "^(api|ext)-ms-")
      list(APPEND failed "${program}: ${dll}")
    endif()
  endforeach()
  message(STATUS "${program} imports: ${listed}")
endforeach()
if(failed)
  message(FATAL_ERROR "Direct imports outside the known-DLL list (delay-load them):\n  ${failed}")
endif()
