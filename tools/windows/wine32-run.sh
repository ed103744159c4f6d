#!/usr/bin/env bash
# Runs a 32-bit Windows program under 32-bit Wine: CMake's emulator for the i686 cross build.
# Runs inside run-i386.sh, which makes the i386 Wine loader runnable on any kernel:
#   tools/windows/run-i386.sh tools/windows/wine32-run.sh PROGRAM.exe [ARGUMENTS...]
# or run-i386.sh around a whole ctest run. The 32-bit prefix (~/.cache/glossolaria-wine/i686) lives
# outside the clone and is made, quietly, on first use.
set -euo pipefail
if [ $# -lt 1 ]; then
  echo "usage: $0 PROGRAM.exe [ARGUMENTS...]" >&2
  exit 2
fi
source "$(dirname "${BASH_SOURCE[0]}")/i386-env.sh"
if ! i386_runs_natively; then
  echo "wine32-run.sh: i386 programs do not run here: start it under tools/windows/run-i386.sh" >&2
  exit 1
fi
wine32_environment

source "$(dirname "${BASH_SOURCE[0]}")/wine-output.sh"
run_with_output_through_files "$wine32" "$@"
