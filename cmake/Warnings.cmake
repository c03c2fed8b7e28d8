# Flags shared by every target of the project.
add_library(tavs_options INTERFACE)
target_compile_options(tavs_options INTERFACE -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)

if(TAVS_WINDOWS)
  target_compile_definitions(tavs_options INTERFACE
    UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0A00 WINVER=0x0A00)
  # Static: the programs need only DLLs that Windows ships. File alignment 0x1000 lets
  # Wine map the image instead of reading the whole file (payload included) at start-up. No link
  # time in the header: the same sources give the same program.
  target_link_options(tavs_options INTERFACE -static -static-libgcc -static-libstdc++
    -Wl,--file-alignment,0x1000 -Wl,--dynamicbase -Wl,--nxcompat -Wl,--high-entropy-va
    -Wl,--no-insert-timestamp)
  # No folder of the build machine in the programs (__FILE__, debug information): the sources'
  # paths are written relative to the source folder, the generated files' under build/. The last
  # matching map wins, so the build folder's comes second for a build inside the sources.
  target_compile_options(tavs_options INTERFACE -ffile-prefix-map=${PROJECT_SOURCE_DIR}/=
    -ffile-prefix-map=${PROJECT_BINARY_DIR}/=build/)
  # Every function and datum in its own section, so that the linker leaves out what nothing uses.
  target_compile_options(tavs_options INTERFACE -ffunction-sections -fdata-sections)
  target_link_options(tavs_options INTERFACE -Wl,--gc-sections)
elseif(TAVS_SANITIZE)
  target_compile_options(tavs_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined)
  target_link_options(tavs_options INTERFACE -fsanitize=address,undefined)
endif()
