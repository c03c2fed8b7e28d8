# The compression libraries, as the imported targets tavs::lzma (liblzma) and tavs::zstd (libzstd).
#
# Host: Debian's packages (liblzma-dev, libzstd-dev; scripts/setup installs them).
# Windows: Debian's own source packages of the same libraries, built unchanged for mingw-w64 as
# static libraries by cmake/codecs/build-debian-source.sh, once per build folder (into
# <build>/codecs/prefix; a stamp per package and version keeps a second configure from building
# again). The versions and the SHA-256 of their .dsc files are pinned here and nowhere else: a
# source package the archive replaced stops the configure with a line that says so.

include_guard(GLOBAL)

set(TAVS_CODEC_PACKAGES
  # package  version                  SHA-256 of its .dsc
  "xz-utils  5.4.1-1+deb12u2          bffc9917562b5787661379621bb1f7510bf7271b03d8ce4181cebc84b90d3c35"
  "libzstd   1.5.4+dfsg2-5+deb12u1    712e003018d933a86d128747157e41fbf8901487791931239998c83cb0926a2b")

include(${CMAKE_CURRENT_LIST_DIR}/CodecTargets.cmake)

# Builds each pinned package into <prefix> unless its stamp says this version is there.
function(tavs_build_codecs prefix)
  set(script ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/codecs/build-debian-source.sh)
  if(DEFINED ENV{TAVS_JOBS})
    set(jobs $ENV{TAVS_JOBS})
  else()
    cmake_host_system_information(RESULT jobs QUERY NUMBER_OF_LOGICAL_CORES)
    if(jobs GREATER 8)
      set(jobs 8)
    endif()
  endif()
  foreach(entry IN LISTS TAVS_CODEC_PACKAGES)
    string(REGEX MATCHALL "[^ ]+" fields "${entry}")
    list(GET fields 0 package)
    list(GET fields 1 version)
    list(GET fields 2 dsc_sha256)
    set(stamp ${prefix}/.${package}_${version}.built)
    if(EXISTS ${stamp})
      file(READ ${stamp} built)
      if(built STREQUAL dsc_sha256)
        continue()
      endif()
    endif()
    message(STATUS "codecs: building ${package} ${version} for ${CMAKE_SYSTEM_NAME} from Debian's source package")
    string(TIMESTAMP start %s UTC)
    execute_process(
      COMMAND ${script} ${package} ${version} ${dsc_sha256} ${CMAKE_BINARY_DIR}/codecs/${package} ${prefix}
              ${TOOLCHAIN_PREFIX} ${CMAKE_C_COMPILER} ${CMAKE_AR} ${CMAKE_RANLIB} ${jobs}
      RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "codecs: ${package} ${version} could not be built (see above)")
    endif()
    string(TIMESTAMP end %s UTC)
    math(EXPR seconds "${end} - ${start}")
    message(STATUS "codecs: ${package} ${version} built in ${seconds} s")
    file(WRITE ${stamp} ${dsc_sha256})
    # The unpacked sources and objects are not needed once the library is installed.
    file(REMOVE_RECURSE ${CMAKE_BINARY_DIR}/codecs/${package})
  endforeach()
endfunction()

if(TAVS_WINDOWS)
  set(TAVS_CODECS_PREFIX ${CMAKE_BINARY_DIR}/codecs/prefix)
  tavs_build_codecs(${TAVS_CODECS_PREFIX})
  tavs_static_codec_targets(${TAVS_CODECS_PREFIX})
else()
  find_path(TAVS_LZMA_INCLUDE_DIR lzma.h REQUIRED)
  find_library(TAVS_LZMA_LIBRARY NAMES lzma REQUIRED)
  find_path(TAVS_ZSTD_INCLUDE_DIR zstd.h REQUIRED)
  find_library(TAVS_ZSTD_LIBRARY NAMES zstd REQUIRED)
  tavs_codec_target(lzma UNKNOWN ${TAVS_LZMA_LIBRARY} ${TAVS_LZMA_INCLUDE_DIR})
  tavs_codec_target(zstd UNKNOWN ${TAVS_ZSTD_LIBRARY} ${TAVS_ZSTD_INCLUDE_DIR})
endif()
