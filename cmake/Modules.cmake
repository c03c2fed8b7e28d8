# A module is one folder of src/. Files named *_win.cpp hold Win32 code and are built for
# Windows only; every other file is portable and is built for the host as well.
# main.cpp files are program entry points and never part of a module library.
#
#   tavs_module(<name> <folder> [WINDOWS_ONLY] [DEPS <targets>...])
# creates the static library tavs_<name>.
function(tavs_module name folder)
  cmake_parse_arguments(ARG "WINDOWS_ONLY" "" "DEPS" ${ARGN})
  if(ARG_WINDOWS_ONLY AND NOT TAVS_WINDOWS)
    return()
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  if(NOT TAVS_WINDOWS)
    list(FILTER sources EXCLUDE REGEX "_win\\.cpp$")
  endif()
  if(NOT sources)
    add_library(tavs_${name} INTERFACE)
    target_link_libraries(tavs_${name} INTERFACE ${ARG_DEPS})
    target_include_directories(tavs_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    return()
  endif()
  add_library(tavs_${name} STATIC ${sources})
  target_include_directories(tavs_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(tavs_${name} PUBLIC tavs_options ${ARG_DEPS})
endfunction()

# Windows programs link these system libraries (all of them ship with Windows). Only DLLs on
# Windows' known-DLL list are imported directly; the others are delay-loaded (DelayLoad.cmake).
set(TAVS_WIN32_LIBS shell32 ole32 oleaut32 uuid advapi32 user32 gdi32 shlwapi ntdll)
if(TAVS_WINDOWS)
  include(${CMAKE_CURRENT_LIST_DIR}/DelayLoad.cmake)
  set(tavs_delay_dlls comctl32 propsys gdiplus uxtheme dwmapi version bcrypt oleacc wintrust)
  tavs_delay_import(${tavs_delay_dlls})
  list(TRANSFORM tavs_delay_dlls PREPEND tavs_delay_)
  list(APPEND TAVS_WIN32_LIBS ${tavs_delay_dlls})
endif()
