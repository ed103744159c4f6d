#!/usr/bin/env bash
# Builds everything and runs every test: the parameter framework under
# ThreadSanitizer, the unit, golden, host and real-host tests, the
# plug-in again with Clang, the Windows files (64-bit tested under Wine, 32-bit under 32-bit Wine
# and in LMMS), the downloads, then two minutes of fuzzing per target under AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/env.sh

tools/run-tsan.sh build-tsan

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$JOBS"

ctest --test-dir build --output-on-failure -j"$JOBS"

# The plug-in and the tools build with Clang as well.
CC=clang CXX=clang++ cmake -S . -B build-clang -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DGLOSSOLARIA_BUILD_TESTS=OFF -DGLOSSOLARIA_BUILD_BENCHMARKS=OFF
cmake --build build-clang -j"$JOBS"

# The Windows files, cross-built; the 64-bit tests run under Wine, the 32-bit ones under 32-bit Wine
# (through CPU emulation where the kernel runs no 32-bit code).
windows_started=$SECONDS
tools/windows/build.sh all
cmake --build build-win64 -j"$JOBS"
# Wine's own loader has been seen to crash, rarely, as a test program exits after passing: a
# failed test runs once more, and fails the run only if it fails again.
ctest --test-dir build-win64 --output-on-failure -j"$JOBS" --repeat until-pass:2
echo "Windows, 64-bit: built and tested in $((SECONDS - windows_started)) s"
windows_started=$SECONDS
cmake --build build-win32 -j"$JOBS"
tools/windows/run-i386.sh ctest --test-dir build-win32 --output-on-failure -j"$JOBS" --repeat until-pass:2
echo "Windows, 32-bit: built and tested in $((SECONDS - windows_started)) s"

# The downloads: the Windows archive and the Debian package, checked file by file and installed.
tests/packaging/check-downloads.sh

tools/run-fuzz.sh --ci
echo "All tests passed in $((SECONDS / 60)) min $((SECONDS % 60)) s."
