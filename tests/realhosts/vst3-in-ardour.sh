#!/usr/bin/env bash
# Ardour 7 scans the VST3 build with its own scanner, then adds it to a session on the
# "None (Dummy)" backend and lists its controls.
# Usage: vst3-in-ardour.sh VST3_BUNDLE WORK_FOLDER
set -euo pipefail
bundle=$1 work=$2
here=$(cd "$(dirname "$0")" && pwd)
scanner=/usr/lib/ardour7/ardour-vst3-scanner
for tool in "$scanner" ardour7-lua; do
  command -v "$tool" > /dev/null || { echo "vst3-in-ardour: $tool is not installed" >&2; exit 1; }
done

# Ardour writes its settings and plug-in cache under these, and looks for VST3 in ~/.vst3.
rm -rf "$work" && mkdir -p "$work/home/.vst3"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
ln -s "$(cd "$bundle" && pwd)" "$HOME/.vst3/Glossolaria.vst3"

LD_LIBRARY_PATH=/usr/lib/ardour7 timeout 120 "$scanner" -v -f "$HOME/.vst3/Glossolaria.vst3" > "$work/scan.log" 2>&1 \
  || { cat "$work/scan.log" >&2; echo "vst3-in-ardour: the scanner failed" >&2; exit 1; }
grep -q "Found Plugin: Glossolaria" "$work/scan.log" || { cat "$work/scan.log" >&2; exit 1; }
echo "vst3-in-ardour: ardour-vst3-scanner found Glossolaria"

# ardour7-lua 7.3 sometimes aborts at exit, with or without a plug-in: one retry.
for attempt in 1 2; do
  rm -rf "$work/session"
  if SESSION_DIR="$work/session" timeout 180 ardour7-lua "$here/ardour-parameters.lua" > "$work/lua.log" 2>&1; then
    break
  fi
  echo "vst3-in-ardour: ardour7-lua failed (attempt $attempt):" >&2
  tail -n 5 "$work/lua.log" >&2
  [ "$attempt" = 2 ] && exit 1
done

# Ardour shows only automatable VST3 parameters, so the sample path, which is not, is not among them.
expected=$'control: Sample Pitch\ncontrol: Frequency Resolution\ncontrol: Reverse\ncontrol: Bypass'
listed=$(grep '^control: ' "$work/lua.log")
if [ "$listed" != "$expected" ]; then
  printf 'vst3-in-ardour: Ardour lists\n%s\ninstead of\n%s\n' "$listed" "$expected" >&2
  exit 1
fi
echo "vst3-in-ardour: Ardour added Glossolaria to a session and lists its controls:"
echo "$listed"
