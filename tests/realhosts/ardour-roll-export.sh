#!/usr/bin/env bash
# Runs Ardour 7 (ardour7-lua, "None (Dummy)" backend) several times over a session with the
# plug-in on eight MIDI tracks, each restored on a flute note and fed notes by a generator: every
# run loads the session, rolls, stops and exports. Counts the runs that fail and keeps each run's
# log and sanitizer reports. For a sanitizer build of the plug-in, pass the runtime to preload
# (Ardour itself is not built with it). About 10-30 s per run, plus a minute to set up.
# Usage: ardour-roll-export.sh lv2|vst3 BUNDLE WORK_FOLDER [RUNS] [SANITIZER_RUNTIME]
#   BUNDLE: the folder holding Glossolaria.lv2, or the Glossolaria.vst3 bundle.
# Environment: TRACKS (default 8).
# Ardour 7.3 itself corrupts its heap in this export in about a quarter of the runs, with its own
# synth instead of this plug-in too; the plug-in's sanitizer reports are what tell its faults apart.
set -uo pipefail
# Without DISPLAY, JUCE still tries display :0, and Xlib ends a client whose server goes away (such
# as another test's virtual display): as root, hide the machine's X servers from the run.
if [ -z "${DISPLAY:-}" ] && [ -z "${GLOSSOLARIA_NO_X:-}" ] && [ "$(id -u)" = 0 ] && command -v unshare > /dev/null; then
  exec env GLOSSOLARIA_NO_X=1 unshare --mount --net sh -c 'mount -t tmpfs none /tmp/.X11-unix && exec "$0" "$@"' "$0" "$@"
fi
format=$1 bundle=$(cd "$2" && pwd) work=$3 runs=${4:-10} runtime=${5:-}
tracks=${TRACKS:-8}
here=$(cd "$(dirname "$0")" && pwd)
source_root=$(cd "$here/../.." && pwd)
python=/usr/bin/python3
uri=https://harrowgate-labs.example/plugins/glossolaria
# shellcheck source=processes.sh
source "$here/processes.sh"
require_tools ardour7-lua fluidsynth "$python"

rm -rf "$work" && mkdir -p "$work/home" "$work/notes"
work=$(cd "$work" && pwd)
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
mkdir -p "$XDG_CONFIG_HOME/ardour7/scripts"
cp "$here/ardour-test-notes.lua" "$XDG_CONFIG_HOME/ardour7/scripts/"

"$python" "$source_root/bench/fixtures/render_fixtures.py" "$work/notes" --set instruments > /dev/null \
  || { echo "ardour-roll-export: cannot render the flute note" >&2; exit 1; }
flute="$work/notes/flute.wav"

# The state blob a host saves after the flute was chosen: its pitch (C5), 0.8 times it as resolution.
"$python" - "$flute" "$work/state.bin" <<'PY'
import struct, sys
xml = f'<Glossolaria SamplePitch="523.25" FrequencyResolution="418.6" LastSamplePath="{sys.argv[1]}" Reverse="0"/>'.encode()
open(sys.argv[2], 'wb').write(struct.pack('<II', 0x21324356, len(xml)) + xml + b'\0')
PY

# GCC's sanitizer runtime, preloaded, starts in the first malloc, which in Ardour comes from a library
# constructor holding gettext's lock; the runtime then looks up swift_demangle, and reading the
# failed look-up's message takes that lock again: it hangs. A library that defines the name spares it.
preload=""
if [ -n "$runtime" ]; then
  echo 'char *swift_demangle (void) { return 0; }' > "$work/swift-demangle.c"
  cc -shared -fPIC -nostdlib -o "$work/swift-demangle.so" "$work/swift-demangle.c" \
    || { echo "ardour-roll-export: cannot build the look-up stand-in" >&2; exit 1; }
  preload="$runtime:$work/swift-demangle.so"
fi

# Ardour's runtime settings, as its ardour7-lua launcher makes them.
ardour() {
  LD_LIBRARY_PATH=/usr/lib/ardour7 ARDOUR_DATA_PATH=/usr/share/ardour7 ARDOUR_CONFIG_PATH=/etc/ardour7 \
    ARDOUR_DLL_PATH=/usr/lib/ardour7 VAMP_PATH=/usr/lib/ardour7/vamp LD_PRELOAD="$preload" "$@"
}
export ASAN_OPTIONS="detect_leaks=0:handle_abort=1" UBSAN_OPTIONS="print_stacktrace=1"
export TRACKS=$tracks

template="$work/template"
if [ "$format" = lv2 ]; then
  # A preset bundle: Ardour restores it when it makes each instance, then saves it in the session.
  presets="$work/lv2/glossolaria-flute.lv2"
  mkdir -p "$presets"
  cat > "$presets/manifest.ttl" <<TTL
@prefix lv2: <http://lv2plug.in/ns/lv2core#> .
@prefix pset: <http://lv2plug.in/ns/ext/presets#> .
@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .
@prefix state: <http://lv2plug.in/ns/ext/state#> .

<urn:glossolaria:flute> a pset:Preset ;
	lv2:appliesTo <$uri> ;
	rdfs:label "Flute" ;
	state:state [
		<$uri:StateString> "$("$python" - "$work/state.bin" <<'PY'
import sys
blob = open(sys.argv[1], 'rb').read()
# JUCE's MemoryBlock base64: "<size>." then 6-bit groups, least significant bit first.
table = '.ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+'
bits = int.from_bytes(blob, 'little')
print(f'{len(blob)}.' + ''.join(table[(bits >> (6 * i)) & 63] for i in range((len(blob) * 8 + 5) // 6)))
PY
)"
	] .
TTL
  # lilv tells an instrument from its class only with the system's LV2 folder on the path.
  export LV2_PATH="$work/lv2:$bundle:/usr/lib/lv2"
  STAGE=create SESSION_DIR="$template" PLUGIN_TYPE=LV2 PRESET=Flute \
    ardour timeout 900 /usr/lib/ardour7/luasession "$here/ardour-roll-export.lua" > "$work/create.log" 2>&1
else
  mkdir -p "$HOME/.vst3"
  ln -s "$bundle" "$HOME/.vst3/Glossolaria.vst3"
  # Ardour finds a VST3 plug-in in the cache its scanner writes.
  ardour timeout 300 /usr/lib/ardour7/ardour-vst3-scanner -v -f "$HOME/.vst3/Glossolaria.vst3" > "$work/scan.log" 2>&1
  # Ardour 7.3 deadlocks loading a VST3 preset file into a JUCE plug-in (it holds its process lock
  # when the plug-in reports new parameter values), so the state goes into the saved session.
  STAGE=create SESSION_DIR="$template" PLUGIN_TYPE=VST3 \
    ardour timeout 900 /usr/lib/ardour7/luasession "$here/ardour-roll-export.lua" > "$work/create.log" 2>&1
  "$python" - "$template/glossolaria.ardour" "$work/state.bin" <<'PY'
import base64, math, re, struct, sys
session, state = sys.argv[1], open(sys.argv[2], 'rb').read()
text = open(session).read()
def chunk(match):
    # Ardour keeps a VST3 preset file: header with the class ID, the state as "Comp", the list.
    old = base64.b64decode(match.group(1))
    header = old[:8] + old[8:40] + struct.pack('<q', 48 + len(state))
    listing = b'List' + struct.pack('<i', 1) + b'Comp' + struct.pack('<qq', 48, len(state))
    return '<chunk>' + base64.b64encode(header + state + listing).decode() + '</chunk>'
text, count = re.subn(r'<chunk>([^<]*)</chunk>', chunk, text)
# The parameter values Ardour stores beside the chunk: pitch and resolution, on the host's 0..1 scale.
pitch = math.log(523.25 / 50) / math.log(10000 / 50)
resolution = math.log(418.6 / 30) / math.log(10000 / 30)
text = re.sub(r'<Port id="0" value="[^"]*"/>', f'<Port id="0" value="{pitch}"/>', text)
text = re.sub(r'<Port id="1" value="[^"]*"/>', f'<Port id="1" value="{resolution}"/>', text)
open(session, 'w').write(text)
PY
fi
grep -q '^created a session' "$work/create.log" \
  || { tail -n 20 "$work/create.log" >&2; echo "ardour-roll-export: cannot create the session" >&2; exit 1; }

# The loudest sample of the exported mix, in dBFS: the plug-in sounded if it is well above the dither.
export_peak() {
  "$python" - "$1" <<'PY'
import glob, math, sys, wave
import numpy
files = glob.glob(sys.argv[1] + '/*.wav')
if not files:
    print('none')
    sys.exit()
with wave.open(files[0]) as mix:
    samples = numpy.frombuffer(mix.readframes(mix.getnframes()), '<i2')
peak = numpy.abs(samples.astype(float)).max() / 32768 if samples.size else 0.0
print(f'{20 * math.log10(max(peak, 1e-10)):.1f} dBFS')
PY
}

completed=0 failed=0 reports=0 ours=0
for run in $(seq "$runs"); do
  dir="$work/run$run"
  mkdir -p "$dir/export"
  cp -a "$template" "$dir/session"
  start=$(date +%s)
  STAGE=play SESSION_DIR="$dir/session" EXPORT_DIR="$dir/export" \
    ASAN_OPTIONS="$ASAN_OPTIONS:log_path=$dir/sanitizer" UBSAN_OPTIONS="$UBSAN_OPTIONS:log_path=$dir/sanitizer" \
    ardour timeout 900 /usr/lib/ardour7/luasession "$here/ardour-roll-export.lua" > "$dir/ardour.log" 2>&1
  status=$?
  seconds=$(( $(date +%s) - start ))
  steps=$(grep -cE '^(loaded|rolled and stopped|exported|closed)$' "$dir/ardour.log")
  found=$(cat "$dir"/sanitizer.* 2> /dev/null | grep -cE '^==[0-9]+==ERROR|runtime error:')
  mentions=$(cat "$dir"/sanitizer.* 2> /dev/null | grep -cE "Glossolaria|/usr/share/juce/|$source_root")
  reports=$((reports + found))
  [ "$mentions" -gt 0 ] && ours=$((ours + 1))
  if [ "$status" = 0 ]; then completed=$((completed + 1)); else failed=$((failed + 1)); fi
  echo "run $run: exit status $status after $seconds s, $steps of 4 steps, export peak $(export_peak "$dir/export")," \
    "$found sanitizer reports ($mentions lines naming our code)"
done

echo "ardour-roll-export: $runs runs of $format with $tracks instances: $completed completed, $failed failed;" \
  "$reports sanitizer reports; runs with reports naming our code: $ours. Logs in $work/run*/"
[ "$failed" = 0 ] && [ "$ours" = 0 ]
