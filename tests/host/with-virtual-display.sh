#!/usr/bin/env bash
# Runs a command on a virtual X display of its own. The server picks a free display number
# itself, so parallel runs never share a server (xvfb-run -a can race and pair a client with
# another run's server, which then refuses it). The server does not reset when its last client
# leaves, as a desktop's never does: a client connecting meanwhile would be refused.
set -euo pipefail
number_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$number_file" 2>/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -f "$number_file"' EXIT
for _ in $(seq 100); do
  [ -s "$number_file" ] && break
  kill -0 "$server" 2>/dev/null || { echo "Xvfb did not start" >&2; exit 1; }
  sleep 0.1
done
[ -s "$number_file" ] || { echo "Xvfb gave no display number" >&2; exit 1; }
DISPLAY=":$(head -n 1 "$number_file")" "$@"
