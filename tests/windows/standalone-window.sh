#!/usr/bin/env bash
# The Windows standalone application under Wine on a virtual display (run through
# tests/host/with-virtual-display.sh): it opens its window around the 300 x 300 editor, without a
# sound card, and quits cleanly when the window is asked to close, as Windows asks at log-off.
set -euo pipefail
app=$1
here=$(cd "$(dirname "$0")" && pwd)
wine_run=$here/../../tools/windows/wine-run.sh
log=$(mktemp)
trap 'rm -f "$log"' EXIT

# Wine's windows need a window manager, as on a desktop.
openbox >/dev/null 2>&1 &
"$wine_run" "$app" >"$log" 2>&1 &
pid=$!

# JUCE maps the window small first and then sizes it around the editor.
width=0 height=0 size=""
for _ in $(seq 300); do
  size=$(xwininfo -root -children | sed -n 's/^ *0x[0-9a-f]* "Glossolaria": ("glossolaria.exe" .*  \([0-9]*\)x\([0-9]*\)+.*/\1 \2/p' | head -n 1)
  if [ -n "$size" ]; then
    read -r width height <<<"$size"
    [ "$width" -ge 300 ] && [ "$height" -ge 300 ] && break
  fi
  kill -0 "$pid" 2>/dev/null || { echo "the application ended before showing its window:" >&2; cat "$log" >&2; exit 1; }
  sleep 0.1
done
echo "window: ${size:-none}"
if [ "$width" -lt 300 ] || [ "$height" -lt 300 ]; then
  kill -KILL "$pid"; echo "no window titled Glossolaria large enough for the 300 x 300 editor" >&2; exit 1
fi

# Without /F, taskkill sends the close message to the application's windows.
"$wine_run" taskkill /IM Glossolaria.exe >/dev/null
for _ in $(seq 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  kill -KILL "$pid"; echo "the application did not quit" >&2; exit 1
fi
wait "$pid" && status=0 || status=$?
[ "$status" -eq 0 ] || { echo "the application quit with status $status:" >&2; cat "$log" >&2; exit 1; }
echo "quit cleanly"
