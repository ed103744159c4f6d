#!/usr/bin/env bash
# Runs a Windows program under Wine on the X display named by DISPLAY, for tests that open windows.
# RUNNER is tools/windows/wine-run.sh (64-bit) or wine32-run.sh (32-bit). Wine's windows go to the
# display of its session's first program, so the program runs in a session of its own: in a prefix
# kept for such runs, one run at a time, the session ended after it.
# Usage: DISPLAY=:N tools/windows/wine-display-run.sh RUNNER PROGRAM.exe [ARGUMENTS...]
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 RUNNER PROGRAM.exe [ARGUMENTS...]" >&2
  exit 2
fi
runner=$1
shift
case $(basename "$runner") in
  wine32-run.sh) arch=i686 ;;
  *) arch=x86_64 ;;
esac
export WINEPREFIX="${GLOSSOLARIA_WINE_DISPLAY_PREFIX:-$HOME/.cache/glossolaria-wine/$arch-display}"
mkdir -p "$(dirname "$WINEPREFIX")"
exec 8>"$WINEPREFIX.run.lock"
flock 8
# A session left by an interrupted run would still draw on that run's display.
/usr/lib/wine/wineserver -k 2>/dev/null || true
trap '/usr/lib/wine/wineserver -k 2>/dev/null || true' EXIT
"$runner" "$@"
