#!/usr/bin/env bash
# The standalone application on a virtual display (run through with-virtual-display.sh): it opens
# its window around the 300 x 300 editor and quits cleanly when asked, without a sound card.
# A Windows application (.exe) runs under Wine, beside a window manager as on a desktop, and is
# asked to quit as Windows asks at log-off: its windows get the close message.
set -euo pipefail
app=$1
home=$(mktemp -d)
log=$home/output.txt
trap 'rm -rf "$home"' EXIT

if [[ $app == *.exe ]]; then
  windows=$(cd "$(dirname "$0")/../../tools/windows" && pwd)
  openbox >/dev/null 2>&1 &
  "$windows/wine-display-run.sh" "$windows/wine-run.sh" "$app" >"$log" 2>&1 &
  window='"Glossolaria": ("glossolaria.exe"'
  # In the same Wine session as the application.
  ask_to_quit() {
    WINEPREFIX=${GLOSSOLARIA_WINE_DISPLAY_PREFIX:-$HOME/.cache/glossolaria-wine/x86_64-display} \
      "$windows/wine-run.sh" taskkill /IM "$(basename "$app")" >/dev/null
  }
else
  HOME="$home" "$app" >"$log" 2>&1 &
  window='"Glossolaria":'
  ask_to_quit() { kill -INT "$pid"; }
fi
pid=$!

# JUCE maps the window small first and then sizes it around the editor.
size=""
for _ in $(seq 300); do
  size=$(xwininfo -root -children | { grep -F "$window" || true; } | sed -n 's/.*  \([0-9]*\)x\([0-9]*\)+.*/\1 \2/p' | head -n 1) 
  if [ -n "$size" ]; then
    read -r width height <<<"$size"
    [ "$width" -ge 300 ] && [ "$height" -ge 300 ] && break
  fi
  kill -0 "$pid" 2>/dev/null || { echo "the application ended before showing its window:" >&2; cat "$log" >&2; exit 1; }
  sleep 0.1
done
echo "window: ${size:-none}"
if [ -z "$size" ] || [ "$width" -lt 300 ] || [ "$height" -lt 300 ]; then
  kill -KILL "$pid"; echo "no window titled Glossolaria large enough for the 300 x 300 editor" >&2; exit 1
fi

ask_to_quit
# Under Wine the audio devices take up to about 20 s to close without a sound card.
for _ in $(seq 400); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  kill -KILL "$pid"; echo "the application did not quit" >&2; exit 1
fi
wait "$pid" && status=0 || status=$?
[ "$status" -eq 0 ] || { echo "the application quit with status $status:" >&2; cat "$log" >&2; exit 1; }
echo "quit cleanly in $SECONDS s"
