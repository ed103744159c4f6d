#!/usr/bin/env bash
# Builds with ThreadSanitizer and runs, each in its own build folder: the parameter framework's tests
# (first argument, default build-tsan), then the instrument's concurrent calls, which need JUCE
# (second argument, default build-tsan-juce; only those test programs are built). Fails on any test
# failure or race report.
set -euo pipefail

cd "$(dirname "$0")/.."
source tools/env.sh
build_dir="${1:-build-tsan}"
juce_build_dir="${2:-build-tsan-juce}"
export TSAN_OPTIONS="halt_on_error=1 ${TSAN_OPTIONS:-}"
sanitize=(-DCMAKE_BUILD_TYPE=RelWithDebInfo
          -DCMAKE_C_FLAGS=-fsanitize=thread
          -DCMAKE_CXX_FLAGS=-fsanitize=thread
          -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread)

cmake -S . -B "$build_dir" -G Ninja -DGLOSSOLARIA_FRAMEWORK_ONLY=ON "${sanitize[@]}"
cmake --build "$build_dir" -j"$JOBS" --target parameters_tests
ctest --test-dir "$build_dir/tests/parameters" --output-on-failure

cmake -S . -B "$juce_build_dir" -G Ninja -DGLOSSOLARIA_BUILD_BENCHMARKS=OFF "${sanitize[@]}"
cmake --build "$juce_build_dir" -j"$JOBS" --target restore_tests concurrency_tests
"$juce_build_dir/tests/plugin/restore_tests" --gtest_filter='ConcurrentRestore.*'
"$juce_build_dir/tests/plugin/concurrency_tests"
