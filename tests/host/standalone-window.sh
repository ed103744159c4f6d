#!/usr/bin/env bash
# The standalone application on a virtual display (run through with-virtual-display.sh): it opens
# its window around the 300 x 300 editor and quits cleanly on an interrupt, without a sound card.
set -euo pipefail
app=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

HOME="$home" "$app" >/dev/null 2>&1 &
pid=$!
# JUCE maps the window small first and then sizes it around the editor.
size=""
for _ in $(seq 150); do
  size=$(xwininfo -root -children | sed -n 's/^ *0x[0-9a-f]* "Glossolaria": .*  \([0-9]*\)x\([0-9]*\)+.*/\1 \2/p' | head -n 1)
  if [ -n "$size" ]; then
    read -r width height <<<"$size"
    [ "$width" -ge 300 ] && [ "$height" -ge 300 ] && break
  fi
  kill -0 "$pid" 2>/dev/null || { echo "the application ended before showing its window" >&2; exit 1; }
  sleep 0.1
done
echo "window: ${size:-none}"
if [ -z "$size" ] || [ "$width" -lt 300 ] || [ "$height" -lt 300 ]; then
  kill -KILL "$pid"; echo "no window titled Glossolaria large enough for the 300 x 300 editor" >&2; exit 1
fi

kill -INT "$pid"
for _ in $(seq 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  kill -KILL "$pid"; echo "the application did not quit" >&2; exit 1
fi
wait "$pid" && status=0 || status=$?
[ "$status" -eq 0 ] || { echo "the application quit with status $status" >&2; exit 1; }
echo "quit cleanly"
