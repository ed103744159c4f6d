#!/usr/bin/env bash
# Runs a 64-bit Windows program under Wine on the X display named by DISPLAY, for tests that open
# windows. Wine's windows go to the display of its session's first program, so the program runs in a
# session of its own: in a prefix kept for such runs, one run at a time, the session ended after it.
# Usage: DISPLAY=:N tools/windows/wine-display-run.sh PROGRAM.exe [ARGUMENTS...]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
export WINEPREFIX="${GLOSSOLARIA_WINE_DISPLAY_PREFIX:-$HOME/.cache/glossolaria-wine/x86_64-display}"
mkdir -p "$(dirname "$WINEPREFIX")"
exec 8>"$WINEPREFIX.run.lock"
flock 8
# A session left by an interrupted run would still draw on that run's display.
/usr/lib/wine/wineserver -k 2>/dev/null || true
trap '/usr/lib/wine/wineserver -k 2>/dev/null || true' EXIT
"$here/wine-run.sh" "$@"
