#!/usr/bin/env bash
# Ardour 7 adds the LV2 build to a session on the "None (Dummy)" backend: Sample Pitch, Frequency
# Resolution and Reverse must be among its controls with their real ranges and defaults, and not
# again among its automatable properties. A value set in Ardour must reach the plug-in's saved
# state, and the reopened session must show it again. (Ardour's scripting lists no property that
# cannot be automated, such as the sample's path.)
# Usage: lv2-in-ardour.sh LV2_FOLDER URI WORK_FOLDER
set -euo pipefail
lv2_folder=$1 uri=$2 work=$3
here=$(cd "$(dirname "$0")" && pwd)
# Debian's Python, whatever else is first on the path.
python=/usr/bin/python3
# shellcheck source=processes.sh
source "$here/processes.sh"
require_tools ardour7-lua "$python"

# Ardour writes its settings and plug-in cache under these. lilv tells an instrument from its
# class only with the system's LV2 folder on the path.
rm -rf "$work" && mkdir -p "$work/home"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
export LV2_PATH="$(cd "$lv2_folder" && pwd):/usr/lib/lv2" URI="$uri" SESSION_DIR="$work/session"

# ardour7-lua 7.3 sometimes aborts at exit, with or without a plug-in: one retry.
run_phase() {
  local phase=$1 attempt
  for attempt in 1 2; do
    if [ "$phase" = create ]; then rm -rf "$SESSION_DIR"; fi
    if PHASE=$phase timeout 180 ardour7-lua "$here/ardour-lv2.lua" > "$work/$phase.log" 2>&1; then
      return 0
    fi
    echo "lv2-in-ardour: ardour7-lua failed ($phase, attempt $attempt):" >&2
    tail -n 5 "$work/$phase.log" >&2
  done
  exit 1
}

expect_controls() {
  local phase=$1 expected=$2 listed
  listed=$(grep -E '^control: (Sample Pitch|Frequency Resolution|Reverse) ' "$work/$phase.log" || true)
  if [ "$listed" != "$expected" ]; then
    printf 'lv2-in-ardour (%s): Ardour lists\n%s\ninstead of\n%s\n' "$phase" "$listed" "$expected" >&2
    exit 1
  fi
}

run_phase create
expect_controls create $'control: Sample Pitch | 50..10000 | default 440 | value 440 | logarithmic
control: Frequency Resolution | 30..10000 | default 40 | value 40 | logarithmic
control: Reverse | 0..1 | default 0 | value 0 | toggle'
properties=$(grep '^property: ' "$work/create.log" || true)
if [ -n "$properties" ]; then
  printf 'lv2-in-ardour: Ardour also lists the properties\n%s\n' "$properties" >&2
  exit 1
fi
echo "lv2-in-ardour: Ardour lists the controls in their own units"

# The plug-in's state as Ardour saved it: its blob in JUCE's base64 form ("<size>." then 6-bit
# groups, least significant first).
state=$(ls -d "$SESSION_DIR"/plugins/*/state*/state.ttl | sort -V | tail -n 1)
"$python" - "$state" <<'PY'
import re, sys, xml.etree.ElementTree as tree
text = re.search(r'StateString>\s+"([^"]*)"', open(sys.argv[1]).read()).group(1)
size, groups = text.split('.', 1)
table = '.ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+'
bits = sum(table.index(c) << (6 * i) for i, c in enumerate(groups))
blob = bits.to_bytes((len(groups) * 6 + 7) // 8, 'little')[:int(size)]
pitch = float(tree.fromstring(blob[8:-1].decode()).get('SamplePitch'))
if abs(pitch - 300) > 1e-3:
    sys.exit(f'lv2-in-ardour: Ardour set Sample Pitch to 300 Hz, the plug-in saved {pitch}')
print(f'lv2-in-ardour: the plug-in took 300 Hz from Ardour and saved {pitch:g} Hz')
PY

run_phase reopen
expect_controls reopen $'control: Sample Pitch | 50..10000 | default 440 | value 300 | logarithmic
control: Frequency Resolution | 30..10000 | default 40 | value 40 | logarithmic
control: Reverse | 0..1 | default 0 | value 0 | toggle'
echo "lv2-in-ardour: the reopened session shows the restored values"
