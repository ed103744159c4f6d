#!/usr/bin/env bash
# Plays the LV2 build in jalv on JACK's dummy backend: a state that loads a 220 Hz tone, one note
# from jack_midiseq that should sound the tone's own pitch, recorded by jack_rec and measured.
# jalv must show the restored values among its controls.
# Usage: lv2-in-jalv.sh LV2_FOLDER URI WORK_FOLDER
set -euo pipefail
lv2_folder=$1 uri=$2 work=$3
here=$(cd "$(dirname "$0")" && pwd)
# Debian's Python, which has numpy, whatever else is first on the path.
python=/usr/bin/python3
# shellcheck source=processes.sh
source "$here/processes.sh"
# shellcheck source=jalv-setup.sh
source "$here/jalv-setup.sh"
require_tools jackd jack_wait jack_lsp jack_connect jack_midiseq jack_rec jalv "$python"

rm -rf "$work" && mkdir -p "$work"
trap stop_processes EXIT

# lilv tells an instrument from its class only with the system's LV2 folder on the path.
export LV2_PATH="$lv2_folder:/usr/lib/lv2"
write_tone_state
start_jack

# jalv reads commands from a pipe that this script holds open; closing it ends jalv.
mkfifo "$work/commands"
jalv -n synth -l "$work/state" "$uri" < "$work/commands" > "$work/jalv.log" 2>&1 &
pids+=($!)
exec 3> "$work/commands"
for _ in $(seq 100); do
  jack_lsp 2> /dev/null | grep -q '^synth:audio_out_2$' && break
  sleep 0.2
done
jack_lsp 2> /dev/null | grep -q '^synth:audio_out_2$' || { echo "lv2-in-jalv: jalv did not start the plug-in" >&2; cat "$work/jalv.log" >&2; exit 1; }
echo controls >&3

# Note 57 is 220 Hz: the tone untransposed. One note every two seconds, 0.8 s long.
jack_midiseq seq 96000 0 57 38400 > /dev/null 2>&1 3>&- &
pids+=($!)
sleep 1
jack_connect seq:out synth:in
jack_rec -f "$work/recording.wav" -d 4 -b 16 synth:audio_out_1 synth:audio_out_2 > "$work/rec.log" 2>&1

"$python" "$here/pitch.py" "$work/recording.wav" 220
echo "lv2-in-jalv: jalv played the restored sample at its analysed pitch"

# jalv writes its answers to the log when it exits, which closing its command pipe makes it do.
exec 3>&-
for _ in $(seq 100); do kill -0 "${pids[1]}" 2> /dev/null || break; sleep 0.1; done
expected=$'FrequencyResolution = 176.000000\nReverse = 0.000000\nSamplePitch = 220.000000'
shown=$(grep -E '^(> )*(SamplePitch|FrequencyResolution|Reverse) = ' "$work/jalv.log" | sed 's/^\(> \)*//' | sort -u || true)
if [ "$shown" != "$expected" ]; then
  printf 'lv2-in-jalv: jalv shows the controls\n%s\ninstead of\n%s\n' "$shown" "$expected" >&2
  exit 1
fi
echo "lv2-in-jalv: jalv shows the restored values"
