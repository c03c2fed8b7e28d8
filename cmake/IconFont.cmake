# The icon font, drawn by us and compiled at build time from resources/font/.
#
#   tavs_icon_font(<out.ttf>)
#       Builds <out.ttf> with /usr/bin/python3 (Debian: python3-fontforge, python3-fonttools),
#       adds the target `tavs_icon_font` that produces it, and the CTest check `icon_font_glyphs`
#       (every code point the windows use is mapped and has an outline).
#       Sets TAVS_ICON_FONT_FILE in the caller's scope.
#
#   tavs_icon_font_test(<test target>)
#       Hands the built font to a test executable (compile definition TAVS_ICON_FONT_FILE)
#       and makes the executable wait for the font.
#
# Embedding: tavs_rcdata(<exe> <rc> NAME font_segoe FILE ${TAVS_ICON_FONT_FILE}) and
# add_dependencies(<exe> tavs_icon_font), so that a changed drawing rebuilds the font first.

include_guard(GLOBAL)

set(TAVS_ICON_FONT_DIR ${CMAKE_CURRENT_LIST_DIR}/../resources/font)
cmake_path(NORMAL_PATH TAVS_ICON_FONT_DIR)

# Debian's Python: fontforge and fontTools are installed for it, not for other interpreters.
set(TAVS_SYSTEM_PYTHON /usr/bin/python3 CACHE FILEPATH "Python with python3-fontforge and python3-fonttools")

function(tavs_icon_font out)
  cmake_path(ABSOLUTE_PATH out BASE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} NORMALIZE)
  set(sources ${TAVS_ICON_FONT_DIR}/build_font.py ${TAVS_ICON_FONT_DIR}/glyphs.py)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${TAVS_SYSTEM_PYTHON} ${TAVS_ICON_FONT_DIR}/build_font.py ${out}
    DEPENDS ${sources}
    COMMENT "Drawing the icon font"
    VERBATIM)
  if(NOT TARGET tavs_icon_font)
    add_custom_target(tavs_icon_font ALL DEPENDS ${out})
    add_test(NAME icon_font_glyphs
      COMMAND ${TAVS_SYSTEM_PYTHON} ${TAVS_ICON_FONT_DIR}/check_font.py ${out})
  endif()
  set(TAVS_ICON_FONT_FILE ${out} PARENT_SCOPE)
  set_property(GLOBAL PROPERTY TAVS_ICON_FONT_FILE ${out})
endfunction()

function(tavs_icon_font_test target)
  get_property(font GLOBAL PROPERTY TAVS_ICON_FONT_FILE)
  if(NOT font)
    message(FATAL_ERROR "tavs_icon_font_test: call tavs_icon_font(<out.ttf>) first")
  endif()
  target_compile_definitions(${target} PRIVATE TAVS_ICON_FONT_FILE="${font}")
  add_dependencies(${target} tavs_icon_font)
endfunction()
