#!/usr/bin/env bash
# jalv's generic GTK interface restores a state that names a sample, on the X display it is given:
# the plug-in must send it the restored path, which jalv shows in the path's file chooser, also
# when jalv asks for it (patch:Get). jalv dumps what the plug-in sends with -d.
# Usage: lv2-file-in-jalv.sh LV2_FOLDER URI WORK_FOLDER
set -euo pipefail
lv2_folder=$1 uri=$2 work=$3
here=$(cd "$(dirname "$0")" && pwd)
# Debian's Python, which has numpy, whatever else is first on the path.
python=/usr/bin/python3
# shellcheck source=processes.sh
source "$here/processes.sh"
# shellcheck source=jalv-setup.sh
source "$here/jalv-setup.sh"
require_tools jackd jack_wait jalv.gtk3 stdbuf "$python"

rm -rf "$work" && mkdir -p "$work"
trap stop_processes EXIT

# lilv tells an instrument from its class only with the system's LV2 folder on the path.
export LV2_PATH="$lv2_folder:/usr/lib/lv2"
write_tone_state
start_jack

stdbuf -oL jalv.gtk3 --generic-ui --dump --load "$work/state" "$uri" > "$work/jalv.log" 2>&1 &
pids+=($!)
# Each message of the plug-in comes as a Turtle block; the path's are counted.
announced() {
  grep -A 4 '^## Plugin => UI' "$work/jalv.log" |
    grep -A 1 -F "patch:property <$uri:LastSamplePath>" | grep -c -F "patch:value <file://$work/tone.wav>" || true
}
for _ in $(seq 150); do
  [ "$(announced)" -ge 2 ] && break
  sleep 0.2
done
if [ "$(announced)" -lt 2 ]; then
  echo "lv2-file-in-jalv: the plug-in did not send jalv the restored path after the restore and when asked:" >&2
  cat "$work/jalv.log" >&2
  exit 1
fi
grep -q '^## UI => Plugin.*' "$work/jalv.log" && grep -q 'a patch:Get' "$work/jalv.log" ||
  { echo "lv2-file-in-jalv: jalv did not ask for the properties" >&2; exit 1; }
echo "lv2-file-in-jalv: jalv received the restored path $work/tone.wav"
