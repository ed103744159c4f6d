#!/usr/bin/env bash
# Builds the fuzzers with clang, AddressSanitizer and UndefinedBehaviorSanitizer in their own
# build folder, replays every kept crash input, then fuzzes each target from a fresh seed corpus.
# Usage: tools/run-fuzz.sh [SECONDS_PER_TARGET] (default 120), or tools/run-fuzz.sh --ci: about
# two minutes per target from a fixed seed and a fixed number of inputs, so that a test run gives
# the same answer every time (explore with a time limit). A crash fails the run; its input is left
# in the build folder, to be kept under tests/fuzz/regressions/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/env.sh
seconds="${1:-120}"
declare -A limits=([state]="-max_total_time=$seconds" [container]="-max_total_time=$seconds" [sample]="-max_total_time=$seconds")
if [[ $seconds == --ci ]]; then
  limits=([state]="-seed=1 -runs=600000" [container]="-seed=1 -runs=600000" [sample]="-seed=1 -runs=15000")
fi
build=build-fuzz
# JUCE's readers shift negative samples left: defined from C++20 on and what every compiler does.
# JUCE's WAV reader turns every bit of a file's channel mask into a channel type, also bits no
# enumerator names, and only ever uses them as bit numbers below 32.
sanitizers="-fsanitize=address,undefined -fno-sanitize=shift-base,enum -fno-sanitize-recover=all -fno-omit-frame-pointer"

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja \
  -DGLOSSOLARIA_FUZZERS=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link $sanitizers" \
  "-DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link $sanitizers" \
  "-DCMAKE_EXE_LINKER_FLAGS=$sanitizers"
cmake --build "$build" -j"$JOBS"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
if compgen -G "tests/fuzz/regressions/*/*" > /dev/null; then
  ctest --test-dir "$build" --output-on-failure -j"$JOBS"
fi

corpus="$build/corpus"
rm -rf "$corpus"
"$build/tests/fuzz/seed_corpus" "$corpus/state" "$corpus/sample" "$corpus/container"

# Per input: at most 10 s and 2 GiB. Sample inputs stay small enough for a short tone in any format.
declare -A max_len=([state]=4096 [container]=4096 [sample]=20000)
for target in state container sample; do
  mkdir -p "$build/crashes/$target"
  echo "Fuzzing the $target reader (${limits[$target]})"
  "$build/tests/fuzz/${target}_fuzzer" "$corpus/$target" \
    ${limits[$target]} -timeout=10 -rss_limit_mb=2048 -max_len="${max_len[$target]}" \
    -artifact_prefix="$build/crashes/$target/" -print_final_stats=1 -close_fd_mask=3 \
    2> "$build/$target-fuzz.log" || { tail -n 60 "$build/$target-fuzz.log"; exit 1; }
  grep -E "DONE|stat::number_of_executed_units|stat::peak_rss_mb" "$build/$target-fuzz.log" || true
done
