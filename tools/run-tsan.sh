#!/usr/bin/env bash
# Builds the parameter framework's tests with ThreadSanitizer in their own build folder
# (first argument, default build-tsan) and runs them; fails on any test failure or race report.
set -euo pipefail

cd "$(dirname "$0")/.."
build_dir="${1:-build-tsan}"
export TSAN_OPTIONS="halt_on_error=1 ${TSAN_OPTIONS:-}"

cmake -S . -B "$build_dir" -G Ninja \
  -DGLOSSOLARIA_FRAMEWORK_ONLY=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS=-fsanitize=thread \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread
cmake --build "$build_dir" -j2 --target parameters_tests
ctest --test-dir "$build_dir/tests/parameters" --output-on-failure
