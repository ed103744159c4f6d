#!/usr/bin/env bash
# Builds the Windows files with Debian's MinGW-w64 cross compilers: the plug-in (one DLL that is
# the VST 2 and the VST 3 plug-in, and the same file in a VST 3 bundle) for 64-bit and 32-bit
# Windows, and the 64-bit standalone application. The libraries they need are cross-built first
# (tools/windows/build-deps.sh), once.
# Usage: tools/windows/build.sh [all|x86_64|i686]   (default: all)
# The files land in build-win64/windows/ and build-win32/windows/.
set -euo pipefail
cd "$(dirname "$0")/../.."
source tools/env.sh

which=${1:-all}
case $which in
  all | x86_64 | i686) ;;
  *) echo "usage: $0 [all|x86_64|i686]" >&2; exit 2 ;;
esac

# configure ARCH DIR [CMAKE OPTIONS...]
configure() {
  local arch=$1 dir=$2
  shift 2
  tools/windows/build-deps.sh "$arch"
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="cmake/toolchains/mingw-w64-$arch.cmake" -DGLOSSOLARIA_BUILD_BENCHMARKS=OFF "$@"
}

if [ "$which" != i686 ]; then
  # 64-bit: the build folder the Wine tests run in, so its tests are configured too.
  started=$SECONDS
  configure x86_64 build-win64
  cmake --build build-win64 -j"$JOBS" --target Glossolaria_Windows Glossolaria_Standalone
  /usr/bin/python3 tests/windows/check-dll.py build-win64/windows/Glossolaria.dll
  echo "64-bit Windows files built in $((SECONDS - started)) s"
fi
if [ "$which" != x86_64 ]; then
  # 32-bit: the build folder the 32-bit Wine tests run in (tools/windows/run-i386.sh).
  started=$SECONDS
  configure i686 build-win32
  cmake --build build-win32 -j"$JOBS" --target Glossolaria_Windows
  /usr/bin/python3 tests/windows/check-dll.py build-win32/windows/Glossolaria.dll
  echo "32-bit Windows files built in $((SECONDS - started)) s"
fi

echo "Windows files:"
find build-win64/windows build-win32/windows -maxdepth 5 -type f \( -name '*.dll' -o -name '*.vst3' -o -name '*.exe' \) 2>/dev/null | sort
