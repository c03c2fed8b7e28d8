# The imported targets tavs::lzma and tavs::zstd (cmake/Codecs.cmake). The packaging build
# (cmake/package) defines them too, over the libraries the project's Windows build made.
include_guard(GLOBAL)

function(tavs_codec_target name type library include_dir)
  add_library(tavs::${name} ${type} IMPORTED GLOBAL)
  set_target_properties(tavs::${name} PROPERTIES IMPORTED_LOCATION ${library}
    INTERFACE_INCLUDE_DIRECTORIES ${include_dir})
endfunction()

# The static libraries built for Windows into prefix.
function(tavs_static_codec_targets prefix)
  tavs_codec_target(lzma STATIC ${prefix}/lib/liblzma.a ${prefix}/include)
  # lzma.h declares its functions dllimport unless told the library is static.
  set_property(TARGET tavs::lzma APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS LZMA_API_STATIC)
  tavs_codec_target(zstd STATIC ${prefix}/lib/libzstd.a ${prefix}/include)
endfunction()
