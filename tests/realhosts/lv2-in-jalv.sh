#!/usr/bin/env bash
# Plays the LV2 build in jalv on JACK's dummy backend: a state that loads a 220 Hz tone, one note
# from jack_midiseq that should sound the tone's own pitch, recorded by jack_rec and measured.
# Usage: lv2-in-jalv.sh LV2_FOLDER URI WORK_FOLDER
set -euo pipefail
lv2_folder=$1 uri=$2 work=$3
here=$(cd "$(dirname "$0")" && pwd)
# Debian's Python, which has numpy, whatever else is first on the path.
python=/usr/bin/python3
# shellcheck source=processes.sh
source "$here/processes.sh"
require_tools jackd jack_wait jack_lsp jack_connect jack_midiseq jack_rec jalv "$python"

rm -rf "$work" && mkdir -p "$work/state"
trap stop_processes EXIT

# A server of our own: other tests and a user's JACK stay untouched.
export JACK_DEFAULT_SERVER="glossolaria-$$"
export JACK_NO_AUDIO_RESERVATION=1
# lilv tells an instrument from its class only with the system's LV2 folder on the path.
export LV2_PATH="$lv2_folder:/usr/lib/lv2"

"$python" "$here/tone.py" "$work/tone.wav" 220 48000
state_blob=$("$python" - "$work/tone.wav" <<'PY'
import struct, sys
xml = f'<Glossolaria SamplePitch="220" FrequencyResolution="176" LastSamplePath="{sys.argv[1]}" Reverse="0"/>'.encode()
blob = struct.pack('<II', 0x21324356, len(xml)) + xml + b'\0'
# JUCE's MemoryBlock base64: "<size>." then 6-bit groups, least significant bit first.
table = '.ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+'
bits = int.from_bytes(blob, 'little')
print(f'{len(blob)}.' + ''.join(table[(bits >> (6 * i)) & 63] for i in range((len(blob) * 8 + 5) // 6)))
PY
)
cat > "$work/state/state.ttl" <<TTL
@prefix lv2: <http://lv2plug.in/ns/lv2core#> .
@prefix pset: <http://lv2plug.in/ns/ext/presets#> .
@prefix state: <http://lv2plug.in/ns/ext/state#> .

<> a pset:Preset ;
	lv2:appliesTo <$uri> ;
	state:state [
		<$uri:StateString> "$state_blob"
	] .
TTL

jackd --no-realtime -d dummy -r 48000 -p 512 > "$work/jackd.log" 2>&1 &
pids+=($!)
timeout 20 jack_wait -w > /dev/null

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

# Note 57 is 220 Hz: the tone untransposed. One note every two seconds, 0.8 s long.
jack_midiseq seq 96000 0 57 38400 > /dev/null 2>&1 &
pids+=($!)
sleep 1
jack_connect seq:out synth:in
jack_rec -f "$work/recording.wav" -d 4 -b 16 synth:audio_out_1 synth:audio_out_2 > "$work/rec.log" 2>&1

"$python" "$here/pitch.py" "$work/recording.wav" 220
exec 3>&-
echo "lv2-in-jalv: jalv played the restored sample at its analysed pitch"
