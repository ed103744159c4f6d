#!/usr/bin/env bash
# Runs a 64-bit Windows program under Wine: CMake's emulator for the x86_64 cross build.
# Usage: tools/windows/wine-run.sh PROGRAM.exe [ARGUMENTS...]
# The Wine prefix lives outside the clone and is made, quietly, on first use.
set -euo pipefail
if [ $# -lt 1 ]; then
  echo "usage: $0 PROGRAM.exe [ARGUMENTS...]" >&2
  exit 2
fi

wine=/usr/lib/wine/wine64
export WINEPREFIX="${WINEPREFIX:-$HOME/.cache/glossolaria-wine/x86_64}"
export WINEDEBUG=-all
# Wine's debugger, started on a crash, sometimes lets the program end with status 0: without it a
# crash always ends the program with the exception's code.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}winedbg.exe=d"

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  # Tests may start several programs at once on a fresh prefix: one of them makes it.
  (
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      # Without Mono and Gecko, whose installers would otherwise be offered.
      WINEDLLOVERRIDES="mscoree,mshtml=" "$wine" wineboot --init >/dev/null 2>&1
      /usr/lib/wine/wineserver -w
    fi
  ) 9>"$WINEPREFIX.lock"
fi

source "$(dirname "${BASH_SOURCE[0]}")/wine-output.sh"
run_with_output_through_files "$wine" "$@"
