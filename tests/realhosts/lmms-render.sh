#!/usr/bin/env bash
# Renders the 32-bit Windows plug-in in LMMS 1.2.2, a real 32-bit host (tools/windows/install-i386.sh
# unpacks it): a project with one VeSTige track whose saved chunk is a state that loads SAMPLE.wav
# at its pitch, and a pattern of notes from the first beat on, rendered headless. Key i of KEYS
# (default 57 64 69 60, MIDI notes) starts at i × 0.5 s and is held 0.375 s. Prints the WAV's path.
# Runs under run-i386.sh by itself when i386 programs do not run here.
# Usage: lmms-render.sh PLUGIN.dll SAMPLE.wav SAMPLE_PITCH_HZ OUT_DIR [KEY...]
set -euo pipefail
if [ $# -lt 4 ]; then
  echo "usage: $0 PLUGIN.dll SAMPLE.wav SAMPLE_PITCH_HZ OUT_DIR [KEY...]" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
# shellcheck source=../../tools/windows/i386-env.sh
source "$repo/tools/windows/i386-env.sh"
if ! i386_runs_natively; then
  exec "$repo/tools/windows/run-i386.sh" "$0" "$@"
fi

dll=$(realpath "$1") sample=$(realpath "$2") pitch=$3 out=$4
shift 4
keys=("$@")
[ ${#keys[@]} -gt 0 ] || keys=(57 64 69 60)
python=/usr/bin/python3
lmms=$i386_lmms/usr/bin/lmms
[ -x "$lmms" ] || { echo "lmms-render: $lmms is missing: run tools/windows/install-i386.sh" >&2; exit 1; }
[ -f "$dll" ] || { echo "lmms-render: no plug-in at $dll" >&2; exit 1; }

rm -rf "$out"
mkdir -p "$out/home"
out=$(realpath "$out")
# Wine draws on the display of its session's first program: LMMS's VST server gets a session of its
# own, apart from the test programs that run without a display, one render at a time, ended after it.
export WINEPREFIX="${GLOSSOLARIA_LMMS_WINE_PREFIX:-$HOME/.cache/glossolaria-wine/i686-lmms}"
wine32_environment
exec 8>"$WINEPREFIX.run.lock"
flock 8
"$wine32_server" -k 2>/dev/null || true
trap '"$wine32_server" -k 2>/dev/null || true' EXIT

# The state as the plug-in saves it (magic, length, one-line XML, zero byte), and VeSTige's chunk
# attribute: the plain base64 of the bytes effGetChunk gave, handed back to effSetChunk as a bank.
# The sample's path is a Windows one, as the plug-in under Wine sees it; LMMS wants the plug-in's
# as a Linux path (it takes a Windows one for a name inside its VST folder).
"$python" - "$dll" "$sample" "$pitch" "$out/project.mmp" "${keys[@]}" <<'PY'
import base64, struct, sys
from xml.sax.saxutils import quoteattr

dll, sample, pitch, project = sys.argv[1:5]
keys = [int(k) for k in sys.argv[5:]]
windows = lambda path: 'Z:' + path.replace('/', '\\')
pitch = float(pitch)
number = lambda v: f'{v:.17g}'
xml = (f'<Glossolaria SamplePitch="{number(pitch)}" FrequencyResolution="{number(0.8 * pitch)}"'
       f' LastSamplePath={quoteattr(windows(sample))} Reverse="0"/>').encode()
state = struct.pack('<II', 0x21324356, len(xml)) + xml + b'\0'
chunk = base64.b64encode(state).decode()

# 192 ticks to a 4/4 bar, 120 beats a minute: 48 ticks are half a second.
notes = '\n'.join(f'          <note key="{k}" pos="{48 * i}" len="36" vol="100" pan="0"/>' for i, k in enumerate(keys))
length = 192 * ((48 * len(keys) + 191) // 192)
with open(project, 'w') as f:
    f.write(f'''<?xml version="1.0"?>
<!DOCTYPE lmms-project>
<lmms-project version="1.0" type="song" creator="LMMS" creatorversion="1.2.2">
  <head bpm="120" timesig_numerator="4" timesig_denominator="4" mastervol="100" masterpitch="0"/>
  <song>
    <trackcontainer type="song">
      <track type="0" name="Glossolaria" muted="0" solo="0">
        <instrumenttrack vol="100" pan="0" basenote="57" pitch="0" pitchrange="1" fxch="0" usemasterpitch="1">
          <instrument name="vestige">
            <vestige plugin={quoteattr(dll)} chunk="{chunk}"/>
          </instrument>
        </instrumenttrack>
        <pattern type="1" name="notes" pos="0" len="{length}" steps="16" muted="0" frozen="0">
{notes}
        </pattern>
      </track>
    </trackcontainer>
    <timeline lp0pos="0" lp1pos="{length}" lpstate="0"/>
    <controllers/>
  </song>
</lmms-project>
''')
PY

# LMMS keeps its settings and working folder in the home folder: it gets one of its own. Export
# oversamples twice by default, which would only slow the emulated run down.
status=0
HOME=$out/home timeout "${LMMS_RENDER_TIMEOUT:-600}" "$repo/tests/host/with-virtual-display.sh" \
  "$lmms" --allowroot render "$out/project.mmp" -o "$out/render.wav" -f wav -x 1 \
  >"$out/lmms.log" 2>&1 || status=$?
if [ "$status" -ne 0 ] || [ ! -s "$out/render.wav" ]; then
  echo "lmms-render: LMMS failed (status $status); the end of its log:" >&2
  tail -n 30 "$out/lmms.log" >&2
  exit 1
fi
echo "$out/render.wav"
