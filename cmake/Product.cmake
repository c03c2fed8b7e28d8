# A product file (JSON) and the programs built from it. The project's own build uses these for the
# sample (app/product.json); the packaging build (cmake/package) for any other product.
#
#   tavs_product(<id> <product.json> [CONFIG_ONLY] [SIGNED] [COMPRESSION block|zip] [ADD <entry>[=<file>]...]
#                [DEPENDS <target|file>...])
#       Checks the product and writes what a build needs into ${CMAKE_BINARY_DIR}/product/<id>/
#       (tools/product/BuildFiles.h lists the files) with the host tool tavs-product; the checks
#       stop the build with one line per fault. Adds the object library tavs_config_<id> (the
#       configuration values), the target tavs_product_<id> and, unless CONFIG_ONLY, the target
#       tavs_payload_<id> that writes payload.bin. ADD: files the build puts into
#       the payload beside the product's folder (the sample's program); CONFIG_ONLY: only the
#       values (host unit tests); SIGNED: the installer will be signed, which limits its payload
#       (tools/product/ProductFile.h); COMPRESSION: the payload's form whatever the product file says.
#
#   tavs_uninstaller_program(<target> PRODUCT <id>)
#   tavs_installer_program(<target> PRODUCT <id> UNINSTALLER <exe> [PAYLOAD <file> <target>]
#                          [UNINSTALLER_PACK <file> <target>] [OUTPUT <file>])
#       The two programs for a product. The installer carries its translations and icon font in
#       one block payload (resource PACKED_RESOURCES, `tavs-pack file`), and embeds <exe> (the product's uninstaller, or
#       its signed copy) compressed, as a block payload whose one file is "Uninstall.exe" (LZMA2
#       behind the x86 filter) that the host tool `tavs-pack file` makes; UNINSTALLER_PACK gives
#       one made otherwise (a damaged one, for a test). The product's payload (or the one PAYLOAD names, of either form) is appended
#       after the stripped image with its trailer (append_payload.py), not linked: the image stays
#       small whatever the payload's size, and a signature made afterwards covers it.
#       With OUTPUT, the target's program stays the image alone and a command of the target that
#       depends on <file> writes the installer there: the image then compiles and links while the
#       payload compresses, where a target that appends to its own program waits for it.
#       They read TAVS_INSTALLER_TRANSLATIONS, TAVS_UNINSTALLER_TRANSLATIONS and TAVS_ICON_FONT_FILE,
#       carry the product's icon (TAVS_ART_ICON when it names none), its logo and the title strips
#       and side pictures drawn from its name and logo, and link tavs_installer / tavs_uninstaller.
#       The installer has no zstd decoder (TAVS_NO_ZSTD): a payload of zstd blocks fails to extract.
#
#   tavs_version_resource(<target> <installer|uninstaller|app> PRODUCT <id>)
#       The program's version resource (VS_VERSIONINFO) from the product's product.rc.h: product
#       name, publisher, product and file version, copyright, the program's description and file
#       name. The two programs above get theirs themselves.
#
#   tavs_signed_copy(<out> <in> <depends>...)
#       <out> is <in> signed with Authenticode by osslsigncode (SHA-256) with the certificate
#       TAVS_SIGN_PFX, whose password is the first line of TAVS_SIGN_PASSWORD_FILE, and the
#       timestamp server TAVS_SIGN_TIMESTAMP when set.

include_guard(GLOBAL)

set(TAVS_SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/..)
cmake_path(NORMAL_PATH TAVS_SOURCE_DIR)

function(tavs_product id product)
  cmake_parse_arguments(ARG "CONFIG_ONLY;SIGNED" "COMPRESSION" "ADD;DEPENDS" ${ARGN})
  set(dir ${CMAKE_BINARY_DIR}/product/${id})
  if(TARGET tavs-product)
    set(tool $<TARGET_FILE:tavs-product>)
    set(tool_depends tavs-product)
  else()
    set(tool ${TAVS_HOST_BIN_DIR}/tavs-product)
    set(tool_depends ${tool})
  endif()
  set(add_args)
  foreach(add IN LISTS ARG_ADD)
    list(APPEND add_args --add ${add})
  endforeach()
  set(outputs ${dir}/InstallerConfig.cpp ${dir}/product.rc.h)
  set(mode)
  set(payload_mode)
  if(ARG_CONFIG_ONLY)
    set(mode --config-only)
  else()
    # A product without an Icon gets the tool's own.
    set(mode --default-icon ${TAVS_ART_ICON})
    if(ARG_SIGNED)
      list(APPEND payload_mode --signed)
    endif()
    if(ARG_COMPRESSION)
      list(APPEND payload_mode --compression ${ARG_COMPRESSION})
    endif()
    list(APPEND outputs ${dir}/resources.rc ${dir}/licence.utf16 ${dir}/logo.png ${dir}/icon.ico ${dir}/complete-name.txt)
  endif()
  # The tool lists every file it read in product.d.
  add_custom_command(OUTPUT ${outputs}
    COMMAND ${tool} generate ${product} ${dir} ${mode} ${add_args}
    DEPENDS ${product} ${tool_depends} ${ARG_DEPENDS}
    DEPFILE ${dir}/product.d
    COMMENT "Product ${id}: checking ${product}"
    VERBATIM)
  if(NOT ARG_CONFIG_ONLY)
    # The payload in a target of its own, which only the step that appends it waits for: the
    # programs compile and link while it compresses. payload.d lists the payload's files.
    add_custom_command(OUTPUT ${dir}/payload.bin
      COMMAND ${tool} payload ${product} ${dir} ${payload_mode} ${add_args}
      DEPENDS ${product} ${tool_depends} ${ARG_DEPENDS}
      DEPFILE ${dir}/payload.d
      COMMENT "Product ${id}: compressing the payload"
      VERBATIM)
    add_custom_target(tavs_payload_${id} DEPENDS ${dir}/payload.bin)
    # The windows' title strips and side pictures carry the product's name and logo.
    set(pictures ${dir}/title_light.png ${dir}/title_dark.png ${dir}/side_light.png ${dir}/side_dark.png)
    add_custom_command(OUTPUT ${pictures}
      COMMAND /usr/bin/python3 ${TAVS_ART_DIR}/make_art.py --column ${dir} ${dir}/complete-name.txt ${dir}/logo.png
      DEPENDS ${dir}/complete-name.txt ${dir}/logo.png ${TAVS_ART_DIR}/make_art.py ${TAVS_ART_DIR}/column_light@2x.png
              ${TAVS_ART_DIR}/column_dark@2x.png
      COMMENT "Product ${id}: drawing the windows' pictures"
      VERBATIM)
    list(APPEND outputs ${pictures})
  endif()
  add_custom_target(tavs_product_${id} DEPENDS ${outputs})
  add_library(tavs_config_${id} OBJECT ${dir}/InstallerConfig.cpp)
  target_include_directories(tavs_config_${id} PRIVATE ${TAVS_SOURCE_DIR}/src)
  target_link_libraries(tavs_config_${id} PRIVATE tavs_options)
  add_dependencies(tavs_config_${id} tavs_product_${id})
endfunction()

function(tavs_uninstaller_program target)
  cmake_parse_arguments(ARG "" "PRODUCT" "" ${ARGN})
  set(dir ${CMAKE_BINARY_DIR}/product/${ARG_PRODUCT})
  add_executable(${target} WIN32 ${TAVS_SOURCE_DIR}/src/uninstaller/main.cpp)
  target_link_libraries(${target} PRIVATE tavs_uninstaller tavs_config_${ARG_PRODUCT} tavs_options)
  target_link_options(${target} PRIVATE -municode)
  tavs_rcdata(${target} ${target}_resources
    NAME LOCALIZATIONS FILE ${TAVS_UNINSTALLER_TRANSLATIONS}
    NAME font_segoe FILE ${TAVS_ICON_FONT_FILE}
    NAME applogo FILE ${dir}/logo.png
    NAME title_light FILE ${dir}/title_light.png
    NAME title_dark FILE ${dir}/title_dark.png
    NAME side_light FILE ${dir}/side_light.png
    NAME side_dark FILE ${dir}/side_dark.png
    EXTRA "1 ICON \"${dir}/icon.ico\""
    EXTRA "1 24 \"${TAVS_SOURCE_DIR}/resources/manifest/uninstaller.manifest\"")
  set_property(SOURCE ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.rc APPEND PROPERTY OBJECT_DEPENDS ${dir}/icon.ico)
  add_dependencies(${target} tavs_product_${ARG_PRODUCT})
  tavs_version_resource(${target} uninstaller PRODUCT ${ARG_PRODUCT})
  # Stripped before an installer embeds it (or it is signed).
  tavs_strip_program(${target})
  foreach(dep IN ITEMS tavs_icon_font tavs_translations_uninstaller)
    if(TARGET ${dep})
      add_dependencies(${target} ${dep})
    endif()
  endforeach()
endfunction()

function(tavs_installer_program target)
  cmake_parse_arguments(ARG "" "PRODUCT;UNINSTALLER;OUTPUT" "PAYLOAD;UNINSTALLER_PACK" ${ARGN})
  set(dir ${CMAKE_BINARY_DIR}/product/${ARG_PRODUCT})
  set(payload ${dir}/payload.bin)
  set(payload_target tavs_payload_${ARG_PRODUCT})
  if(ARG_PAYLOAD)
    list(GET ARG_PAYLOAD 0 payload)
    list(GET ARG_PAYLOAD 1 payload_target)
  endif()
  # Compressed: the uninstaller is most of the installer's size without its payload. A block
  # payload of its one file, LZMA2 behind the x86 filter (measured in bench/README.md); a test
  # build may give its own (UNINSTALLER_PACK, made from this one).
  set(uninstaller_pack ${CMAKE_CURRENT_BINARY_DIR}/${target}_uninstaller.pack)
  if(ARG_UNINSTALLER_PACK)
    list(GET ARG_UNINSTALLER_PACK 0 given_pack)
    list(GET ARG_UNINSTALLER_PACK 1 given_target)
    add_custom_command(OUTPUT ${uninstaller_pack}
      COMMAND ${CMAKE_COMMAND} -E copy ${given_pack} ${uninstaller_pack}
      DEPENDS ${given_pack} ${given_target}
      COMMENT "Taking the given uninstaller for ${target}"
      VERBATIM)
  else()
    add_custom_command(OUTPUT ${uninstaller_pack}
      COMMAND ${TAVS_HOST_BIN_DIR}/tavs-pack file Uninstall.exe=${ARG_UNINSTALLER} ${uninstaller_pack} --x86 --threads 1
      DEPENDS ${ARG_UNINSTALLER} ${TAVS_HOST_BIN_DIR}/tavs-pack
      COMMENT "Compressing the uninstaller for ${target}"
      VERBATIM)
  endif()
  # The translations (their entries stored, so that LZMA2 sees the text) and the icon font, in one
  # block payload that the installer decodes when it first reads one of them
  # (installer/CarriedResources.h). The pictures stay PNG: decoding them from LZMA2 would cost the
  # start 10 ms for 27 KB (bench/README.md, "The program's own bytes").
  set(stored_translations ${CMAKE_CURRENT_BINARY_DIR}/${target}_localizations_stored.zip)
  set(resources_pack ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.pack)
  add_custom_command(OUTPUT ${resources_pack}
    COMMAND /usr/bin/python3 ${TAVS_SOURCE_DIR}/cmake/stored_zip.py ${TAVS_INSTALLER_TRANSLATIONS} ${stored_translations}
    COMMAND ${TAVS_HOST_BIN_DIR}/tavs-pack file LOCALIZATIONS=${stored_translations} font_segoe=${TAVS_ICON_FONT_FILE}
            ${resources_pack} --threads 1
    DEPENDS ${TAVS_INSTALLER_TRANSLATIONS} ${TAVS_ICON_FONT_FILE} ${TAVS_SOURCE_DIR}/cmake/stored_zip.py
            ${TAVS_HOST_BIN_DIR}/tavs-pack
    COMMENT "Compressing the translations and icon font for ${target}"
    VERBATIM)
  # Sources of the program, so the commands run within its build, after the uninstaller's target
  # (which the caller makes a dependency).
  add_executable(${target} WIN32 ${TAVS_SOURCE_DIR}/src/installer/main.cpp ${uninstaller_pack} ${resources_pack})
  target_link_libraries(${target} PRIVATE tavs_installer tavs_config_${ARG_PRODUCT} tavs_options)
  # The product tool writes LZMA2 blocks only: no zstd decoder (src/CMakeLists.txt).
  set_target_properties(${target} PROPERTIES TAVS_NO_ZSTD ON)
  target_link_options(${target} PRIVATE -municode)
  tavs_rcdata(${target} ${target}_resources
    NAME PACKED_RESOURCES FILE ${resources_pack}
    NAME R4b292986746d4dbd838679042a140494 FILE ${uninstaller_pack}
    NAME applogo FILE ${dir}/logo.png
    NAME title_light FILE ${dir}/title_light.png
    NAME title_dark FILE ${dir}/title_dark.png
    NAME side_light FILE ${dir}/side_light.png
    NAME side_dark FILE ${dir}/side_dark.png
    EXTRA "1 ICON \"${dir}/icon.ico\""
    EXTRA "1 24 \"${TAVS_SOURCE_DIR}/resources/manifest/installer.manifest\""
    EXTRA "#include \"${dir}/resources.rc\"")
  # The licence and resource-map files named there change with resources.rc, which the tool
  # writes whenever one of them changes.
  set_property(SOURCE ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.rc APPEND PROPERTY OBJECT_DEPENDS ${dir}/resources.rc ${dir}/icon.ico)
  add_dependencies(${target} tavs_product_${ARG_PRODUCT})
  tavs_version_resource(${target} installer PRODUCT ${ARG_PRODUCT})
  tavs_strip_program(${target})
  foreach(dep IN ITEMS tavs_icon_font tavs_translations_installer)
    if(TARGET ${dep})
      add_dependencies(${target} ${dep})
    endif()
  endforeach()
  set(append /usr/bin/python3 ${TAVS_SOURCE_DIR}/cmake/append_payload.py $<TARGET_FILE:${target}> ${payload})
  if(ARG_OUTPUT)
    add_custom_command(OUTPUT ${ARG_OUTPUT}
      COMMAND ${append} ${ARG_OUTPUT}
      DEPENDS ${target} ${payload} ${payload_target} ${TAVS_SOURCE_DIR}/cmake/append_payload.py
      COMMENT "Appending the payload to ${target}"
      VERBATIM)
    return()
  endif()
  # After the strip, which would drop bytes after the image; a changed payload relinks the small
  # image, then appends again.
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${payload} ${TAVS_SOURCE_DIR}/cmake/append_payload.py)
  add_custom_command(TARGET ${target} POST_BUILD COMMAND ${append} VERBATIM)
  add_dependencies(${target} ${payload_target})
endfunction()

function(tavs_version_resource target kind)
  cmake_parse_arguments(ARG "" "PRODUCT" "" ${ARGN})
  set(dir ${CMAKE_BINARY_DIR}/product/${ARG_PRODUCT})
  if(kind STREQUAL "installer")
    set(description "TAVS_PRODUCT_COMPLETE_NAME L\" Setup\"")
  elseif(kind STREQUAL "uninstaller")
    set(description "TAVS_PRODUCT_COMPLETE_NAME L\" Uninstaller\"")
  else()
    set(description "TAVS_PRODUCT_DESCRIPTION")
  endif()
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  # FILEOS 0x40004: Windows on NT; FILETYPE 1: an application. US English with the UTF-16 code
  # page, the block that every reader looks for first.
  file(GENERATE OUTPUT ${rc} CONTENT "#include \"${dir}/product.rc.h\"
1 VERSIONINFO
FILEVERSION TAVS_PRODUCT_VERSION
PRODUCTVERSION TAVS_PRODUCT_VERSION
FILEFLAGSMASK 0x3f
FILEFLAGS 0x0
FILEOS 0x40004
FILETYPE 0x1
FILESUBTYPE 0x0
BEGIN
  BLOCK \"StringFileInfo\"
  BEGIN
    BLOCK \"040904B0\"
    BEGIN
      VALUE \"CompanyName\", TAVS_PRODUCT_PUBLISHER
      VALUE \"FileDescription\", ${description}
      VALUE \"FileVersion\", TAVS_PRODUCT_VERSION_TEXT
      VALUE \"InternalName\", L\"${target}\"
      VALUE \"LegalCopyright\", L\"Copyright \\x00a9 \" TAVS_PRODUCT_PUBLISHER
      VALUE \"OriginalFilename\", L\"$<TARGET_FILE_NAME:${target}>\"
      VALUE \"ProductName\", TAVS_PRODUCT_COMPLETE_NAME
      VALUE \"ProductVersion\", TAVS_PRODUCT_VERSION_TEXT
    END
  END
  BLOCK \"VarFileInfo\"
  BEGIN
    VALUE \"Translation\", 0x409, 1200
  END
END
")
  target_sources(${target} PRIVATE ${rc})
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${dir}/product.rc.h)
  add_dependencies(${target} tavs_product_${ARG_PRODUCT})
endfunction()

function(tavs_signed_copy out in)
  find_program(TAVS_OSSLSIGNCODE osslsigncode REQUIRED)  # Debian: osslsigncode
  foreach(setting IN ITEMS TAVS_SIGN_PFX TAVS_SIGN_PASSWORD_FILE)
    if(NOT EXISTS "${${setting}}")
      message(FATAL_ERROR "${setting}: no such file: \"${${setting}}\"")
    endif()
  endforeach()
  set(timestamp)
  if(TAVS_SIGN_TIMESTAMP)
    set(timestamp -ts ${TAVS_SIGN_TIMESTAMP})
  endif()
  # Written only when the settings change, so that a change signs again.
  get_filename_component(name ${out} NAME)
  get_filename_component(folder ${out} DIRECTORY)
  set(settings ${CMAKE_CURRENT_BINARY_DIR}/${name}.signing)
  file(CONFIGURE OUTPUT ${settings} CONTENT "${TAVS_SIGN_PFX}\n${TAVS_SIGN_PASSWORD_FILE}\n${TAVS_SIGN_TIMESTAMP}\n")
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${CMAKE_COMMAND} -E rm -f ${out}
    COMMAND ${TAVS_OSSLSIGNCODE} sign -pkcs12 ${TAVS_SIGN_PFX} -readpass ${TAVS_SIGN_PASSWORD_FILE} -h sha256
            ${timestamp} -in ${in} -out ${out}
    # osslsigncode writes a file without the run bit; the signed program keeps the one it had.
    COMMAND chmod --reference=${in} ${out}
    DEPENDS ${in} ${ARGN} ${settings} ${TAVS_SIGN_PFX} ${TAVS_SIGN_PASSWORD_FILE}
    COMMENT "Signing ${name}"
    VERBATIM)
endfunction()
