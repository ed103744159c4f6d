#!/usr/bin/env bash
# Cross-builds for Windows the static libraries that Debian ships only for Linux (zlib, libpng,
# libjpeg-turbo, FLAC, Ogg, Vorbis, FFTW), from Debian's own source packages, into the prefix that
# cmake/toolchains/mingw-w64-ARCH.cmake searches. Does nothing when the built versions are current.
# Usage: tools/windows/build-deps.sh x86_64|i686
set -euo pipefail

source "$(dirname "$0")/arch.sh"
toolchain=$repo/cmake/toolchains/mingw-w64-$arch.cmake
triplet=$arch-w64-mingw32
prefix=$root/$arch/prefix
work=$root/$arch/work
downloads=$root/sources
stamp=$prefix/.source-versions
jobs=${JOBS:-$(nproc)}

# In build order: each finds the ones before it in the prefix.
packages=(zlib libogg flac libvorbis libpng1.6 libjpeg-turbo fftw3)

sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
apt_source=(apt-get source -q --download-only)
# Root downloads into a folder the sandbox user cannot write; apt would only warn and go on.
[ "$(id -u)" -ne 0 ] || apt_source+=(-o APT::Sandbox::User=root)

SECONDS=0
mkdir -p "$work/logs" "$downloads"
# Away from the clone, should a build take a relative path as relative to here.
cd "$work"
log=$work/logs/fetch.log
: >"$log"

# Runs a command with its output in $log; on failure shows the log's end and stops.
step() {
  if ! "$@" >>"$log" 2>&1; then
    echo "failed: $*" >&2
    echo "--- last lines of $log:" >&2
    tail -n 40 "$log" >&2
    exit 1
  fi
}

# Source package indexes come from a deb-src twin of the machine's Debian archive entries.
ensure_source_index() {
  if apt-cache showsrc --only-source zlib 2>/dev/null | grep -q '^Version:'; then
    return
  fi
  # The archive entries are in the deb822 file of newer systems or in the one-line sources.list.
  local deb822=/etc/apt/sources.list.d/debian.sources list
  if [ -e "$deb822" ]; then
    list=/etc/apt/sources.list.d/glossolaria-src.sources
    [ -e "$list" ] || sed 's/^Types:.*/Types: deb-src/' "$deb822" | $sudo tee "$list" >/dev/null
  else
    list=/etc/apt/sources.list.d/glossolaria-src.list
    [ -e "$list" ] || sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list | $sudo tee "$list" >/dev/null
  fi
  echo "Source indexes from $list"
  # A plain update: one limited to this list would drop all the others.
  step $sudo apt-get update -q
}

# Prints the given Debian versions, newest first.
newest_first() {
  local left=("$@") best v rest
  while [ ${#left[@]} -gt 0 ]; do
    best=${left[0]}
    for v in "${left[@]}"; do
      if dpkg --compare-versions "$v" gt "$best"; then best=$v; fi
    done
    echo "$best"
    rest=()
    for v in "${left[@]}"; do [ "$v" = "$best" ] || rest+=("$v"); done
    left=("${rest[@]}")
  done
}

# Downloads the newest version of a source package that the archive serves and prints it.
# Older versions are the fallback for a mirror that lacks the newest (security updates, say).
fetch() {
  local name=$1 v
  # shellcheck disable=SC2046
  for v in $(newest_first $(apt-cache showsrc --only-source "$name" | awk '/^Version:/ {print $2}')); do
    local done_mark=$downloads/.${name}_$v.fetched
    if [ -e "$done_mark" ] || (cd "$downloads" && "${apt_source[@]}" "$name=$v") >>"$log" 2>&1; then
      touch "$done_mark"
      echo "$v"
      return
    fi
    echo "warning: $name $v is not downloadable, trying an older version" >&2
  done
  echo "No source of $name could be downloaded (log: $log)" >&2
  exit 1
}

cmake_package() {
  local src=$1 build=$2
  shift 2
  step cmake -S "$src" -B "$build" -G Ninja --no-warn-unused-cli \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DGLOSSOLARIA_WINDOWS_DEPS="$prefix" \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF "$@"
  step cmake --build "$build" -j"$jobs"
  step cmake --install "$build"
}

build_zlib() {
  # zlib's CMake build always adds a DLL and names the static library libzlibstatic.a, while its
  # zlib.pc says -lz; its own configure script (plain shell, no autotools) makes libz.a and zlib.pc.
  step env -C "$2" CHOST="$triplet" CC="$triplet-gcc-posix" CFLAGS=-O2 \
    "$1/configure" --static --prefix="$prefix"
  step make -C "$2" -j"$jobs" libz.a
  step make -C "$2" install
}

build_libogg() {
  cmake_package "$1" "$2" -DINSTALL_DOCS=OFF
}

build_flac() {
  # No stack protector or fortified calls: they need MinGW's libssp, which flac.pc does not list.
  cmake_package "$1" "$2" -DBUILD_CXXLIBS=OFF -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF \
    -DBUILD_DOCS=OFF -DINSTALL_MANPAGES=OFF -DWITH_STACK_PROTECTOR=OFF -DWITH_FORTIFY_SOURCE=OFF
  # Without FLAC__NO_DLL, FLAC's headers declare every function as imported from a DLL.
  step sed -i 's/^Cflags:.*/& -DFLAC__NO_DLL/' "$prefix/lib/pkgconfig/flac.pc"
}

build_libvorbis() {
  cmake_package "$1" "$2"
}

build_libpng1.6() {
  cmake_package "$1" "$2" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF
}

build_libjpeg-turbo() {
  # No SIMD: it needs the NASM assembler, and decoding JPEG images is on no path that matters here.
  cmake_package "$1" "$2" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF
  # JUCE's JPEG reader asks for the library's internals, as Debian's libjpeg-dev installs them.
  step install -m 644 "$1/jpegint.h" "$prefix/include/"
  # JUCE includes jpeglib.h inside a namespace of its own, after the Windows headers have declared
  # the same `boolean` type; jconfig.h would then leave it out of that namespace. Declaring a
  # typedef twice to the same type is allowed, so the guard goes.
  step sed -i '/^#ifndef __RPCNDR_H__/,/^#endif/{/^#/d}' "$prefix/include/jconfig.h"
}

build_fftw3() {
  # SSE2 codelets. No AVX: GCC does not keep Win64 stacks 32-byte aligned for AVX spills; the i686
  # toolchain realigns every function's stack, as 32-bit callers align it to 4 bytes only.
  # FFTW's own aligned allocator: its CMake build knows none of MinGW's. Given with the release
  # flags, so that the toolchain's own (SSE2 arithmetic on i686) stay.
  cmake_package "$1" "$2" -DBUILD_TESTS=OFF -DENABLE_SSE2=ON -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG -DWITH_OUR_MALLOC"
}

ensure_source_index
wanted="recipe $(cat "$repo"/tools/windows/build-deps.sh "$repo"/cmake/toolchains/mingw-w64-{common,"$arch"}.cmake | sha256sum | cut -c1-16)"
declare -A versions
for name in "${packages[@]}"; do
  versions[$name]=$(fetch "$name")
  wanted+=$'\n'"$name ${versions[$name]}"
done

if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$wanted" ]; then
  echo "Windows $arch libraries in $prefix are up to date; nothing to do (${SECONDS} s)."
  exit 0
fi

echo "Building the Windows $arch libraries into $prefix (logs: $work/logs)"
rm -rf "$prefix" "$work/src" "$work/build"
mkdir -p "$work/src" "$work/build"
for name in "${packages[@]}"; do
  started=$SECONDS
  version=${versions[$name]}
  src=$work/src/$name
  build=$work/build/$name
  log=$work/logs/$name.log
  : >"$log"
  mkdir -p "$build"
  step dpkg-source -x "$downloads/${name}_${version#*:}.dsc" "$src"
  "build_$name" "$src" "$build"
  echo "  $name $version: $((SECONDS - started)) s"
done
echo "$wanted" >"$stamp"
echo "Done in $((SECONDS / 60)) min $((SECONDS % 60)) s."
