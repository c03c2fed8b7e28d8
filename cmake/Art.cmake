# The product's pictures. They are committed under resources/art/ together with the
# script that drew them (make_art.py, /usr/bin/python3 with python3-numpy; the title
# strip's lettering needs fonts-noto-cjk). The build only reads them; after changing
# the script, run the target `tavs_art_redraw` and commit the changed files.
#
# Variables (absolute paths):
#   TAVS_ART_ICON                 sample application icon, 16/24/32/48/256 px  (app: ICON resource,
#                                 and "icon.ico" at the root of the payload)
#   TAVS_ART_APPLOGO              installer logo, PNG 50 x 50   (RCDATA "applogo")
#   TAVS_ART_APPLOGO_2X           the same, 100 x 100, for 150 % to 200 %
#   TAVS_ART_TITLE_LIGHT/_DARK    title strip (Image1), PNG 200 x 40
#   TAVS_ART_SIDE_LIGHT/_DARK     side picture (Image2), PNG 200 x 396, drawn to continue the strip
#   ..._2X of the four above      the same at 400 x 80 and 400 x 792
#   TAVS_ART_DIALOG_<KIND>        message-dialog pictures, PNG 50 x 50 (and _2X, 100 x 100);
#                                 KIND: INFORMATION ERROR QUESTION SUCCESS WARNING STAR
#   TAVS_ART_FILES                every file above
#   column_light/dark@2x.png      the title strip and side picture without the sample's mark and
#                                 name: make_art.py --column draws every product's pictures on them
#                                 (cmake/Product.cmake), the committed title and side pictures
#                                 show what it draws for the sample
# CTest: `art_pictures` checks that every file is there with the size the windows expect.

include_guard(GLOBAL)

set(TAVS_ART_DIR ${CMAKE_CURRENT_LIST_DIR}/../resources/art)
cmake_path(NORMAL_PATH TAVS_ART_DIR)

set(TAVS_ART_ICON ${TAVS_ART_DIR}/icon.ico)
set(TAVS_ART_APPLOGO ${TAVS_ART_DIR}/applogo.png)
set(TAVS_ART_APPLOGO_2X ${TAVS_ART_DIR}/applogo@2x.png)
set(TAVS_ART_FILES ${TAVS_ART_ICON} ${TAVS_ART_APPLOGO} ${TAVS_ART_APPLOGO_2X})

foreach(theme IN ITEMS light dark)
  string(TOUPPER ${theme} THEME)
  foreach(part IN ITEMS title side)
    string(TOUPPER ${part} PART)
    set(TAVS_ART_${PART}_${THEME} ${TAVS_ART_DIR}/${part}_${theme}.png)
    set(TAVS_ART_${PART}_${THEME}_2X ${TAVS_ART_DIR}/${part}_${theme}@2x.png)
    list(APPEND TAVS_ART_FILES ${TAVS_ART_${PART}_${THEME}} ${TAVS_ART_${PART}_${THEME}_2X})
  endforeach()
  list(APPEND TAVS_ART_FILES ${TAVS_ART_DIR}/column_${theme}@2x.png)
endforeach()

foreach(kind IN ITEMS information error question success warning star)
  string(TOUPPER ${kind} KIND)
  set(TAVS_ART_DIALOG_${KIND} ${TAVS_ART_DIR}/dialog_${kind}.png)
  set(TAVS_ART_DIALOG_${KIND}_2X ${TAVS_ART_DIR}/dialog_${kind}@2x.png)
  list(APPEND TAVS_ART_FILES ${TAVS_ART_DIALOG_${KIND}} ${TAVS_ART_DIALOG_${KIND}_2X})
endforeach()


foreach(file IN LISTS TAVS_ART_FILES)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "picture missing: ${file} (run resources/art/make_art.py)")
  endif()
endforeach()

# The windows are laid out for these sizes; the check needs no drawing packages.
add_test(NAME art_pictures COMMAND /usr/bin/python3 ${TAVS_ART_DIR}/make_art.py --check ${TAVS_ART_DIR})

if(NOT TARGET tavs_art_redraw)
  add_custom_target(tavs_art_redraw
    COMMAND /usr/bin/python3 ${TAVS_ART_DIR}/make_art.py ${TAVS_ART_DIR}
    COMMENT "Redrawing the pictures in resources/art"
    VERBATIM)
endif()
