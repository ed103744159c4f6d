#!/usr/bin/env bash
# Builds tools/windows/deps-check against the libraries from build-deps.sh, checks that it imports
# only Windows' own DLLs and, for x86_64, runs it under Wine through the toolchain's emulator.
# Usage: tools/windows/check-deps.sh x86_64|i686
set -euo pipefail

source "$(dirname "$0")/arch.sh"
build=$root/$arch/deps-check
program=$build/deps-check.exe
# What any Windows installation has; the GCC runtime and the libraries must be linked in.
system_dlls=" kernel32.dll msvcrt.dll user32.dll advapi32.dll "

cmake --fresh -S "$repo/tools/windows/deps-check" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/toolchains/mingw-w64-$arch.cmake" >/dev/null
cmake --build "$build"

imports=$("$arch-w64-mingw32-objdump" -p "$program" | awk '/DLL Name:/ {print $3}')
echo "deps-check.exe ($arch) imports: ${imports//$'\n'/ }"
for dll in $imports; do
  lower=$(echo "$dll" | tr '[:upper:]' '[:lower:]')
  if [[ "$system_dlls" != *" $lower "* ]]; then
    echo "deps-check.exe needs $dll, which Windows does not provide" >&2
    exit 1
  fi
done

if [ "$arch" = x86_64 ]; then
  ctest --test-dir "$build" --output-on-failure -V
else
  echo "Not run: 32-bit Windows programs cannot run on this machine."
fi
