#!/usr/bin/env bash
# Builds one compression library for the Windows programs from Debian's own source package of it:
# fetched with `apt-get source` (apt checks every file against the signed archive's hashes), its
# .dsc checked against the SHA-256 pinned in cmake/Codecs.cmake, unpacked by dpkg-source (which
# checks the tarballs against the .dsc and applies Debian's patches), then built unchanged as a
# static library with the mingw-w64 toolchain and installed into <prefix>.
#
#   build-debian-source.sh <package> <version> <dsc sha256> <work dir> <prefix> <host> <cc> <ar> <ranlib> [jobs]
#
# Only the library is built: no programs, documentation, translations or shared library.
set -euo pipefail

package=$1 version=$2 dsc_sha256=$3 work=$4 prefix=$5 host=$6 cc=$7 ar=$8 ranlib=$9 jobs=${10:-4}
upstream=${version%-*}
upstream=${upstream#*:}

rm -rf "$work"
mkdir -p "$work" "$prefix"
cd "$work"

if ! apt-get source --download-only --only-source "$package=$version" >fetch.log 2>&1; then
  cat fetch.log >&2
  echo "codecs: apt-get source $package=$version failed: the pinned version is not in the archive," \
       "or the machine has no deb-src entry (scripts/setup adds one)" >&2
  exit 1
fi
dsc="${package}_${version#*:}.dsc"
actual=$(sha256sum "$dsc" | cut -d' ' -f1)
if [[ "$actual" != "$dsc_sha256" ]]; then
  echo "codecs: $dsc has SHA-256 $actual, pinned $dsc_sha256: the archive's source package changed" >&2
  exit 1
fi
# dpkg-source compares every file with the .dsc's SHA-256; the .dsc's own signature needs
# debian-keyring to be checked, and the pinned hash stands for it.
dpkg-source --require-strong-checksums -x "$dsc" source >unpack.log 2>&1 || { cat unpack.log >&2; exit 1; }
grep -q "applying" unpack.log || [[ ! -s source/debian/patches/series ]] ||
  { echo "codecs: dpkg-source applied none of $package's patches" >&2; exit 1; }
cd source

# No build path in the objects, so the programs stay reproducible from any folder.
cflags="-O2 -ffile-prefix-map=$work/source=$package-$upstream"

case "$package" in
  xz-utils)
    ./configure --host="$host" --prefix="$prefix" CC="$cc" AR="$ar" RANLIB="$ranlib" CFLAGS="$cflags" \
      --disable-shared --enable-static --disable-threads --disable-nls --disable-doc \
      --disable-xz --disable-xzdec --disable-lzmadec --disable-lzmainfo --disable-lzma-links --disable-scripts \
      --enable-encoders=lzma1,lzma2,x86 --enable-decoders=lzma1,lzma2,x86 \
      --disable-microlzma --disable-lzip-decoder --disable-dependency-tracking >configure.log 2>&1 ||
      { tail -n 30 configure.log >&2; exit 1; }
    make -C src/liblzma -j"$jobs" >make.log 2>&1 || { tail -n 30 make.log >&2; exit 1; }
    make -C src/liblzma install >install.log 2>&1 || { tail -n 30 install.log >&2; exit 1; }
    ;;
  libzstd)
    # Compression and decompression only: no dictionary builder, deprecated or legacy formats.
    make_args=(CC="$cc" AR="$ar" RANLIB="$ranlib" CFLAGS="$cflags" PREFIX="$prefix" LIBDIR="$prefix/lib"
               INCLUDEDIR="$prefix/include" ZSTD_LIB_DICTBUILDER=0 ZSTD_LIB_DEPRECATED=0 ZSTD_LEGACY_SUPPORT=0)
    make -C lib -j"$jobs" libzstd.a "${make_args[@]}" >make.log 2>&1 || { tail -n 30 make.log >&2; exit 1; }
    mkdir -p "$prefix/lib" "$prefix/include"
    install -m 644 lib/libzstd.a "$prefix/lib/"
    install -m 644 lib/zstd.h lib/zstd_errors.h "$prefix/include/"
    ;;
  *)
    echo "codecs: no build recipe for $package" >&2
    exit 1
    ;;
esac
