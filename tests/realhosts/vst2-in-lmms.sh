#!/usr/bin/env bash
# Plays the 32-bit Windows plug-in in LMMS 1.2.2 (VeSTige, under 32-bit Wine): a project whose saved
# chunk names a recorded note at its own pitch, and four keys from the first beat on, each of which
# must sound from its start at its own pitch. Under CPU emulation on a kernel without 32-bit support.
# Usage: vst2-in-lmms.sh PLUGIN.dll NOTES_FOLDER WORK_FOLDER
#   NOTES_FOLDER holds the recorded notes and their fixtures.txt (bench/fixtures/render_fixtures.py).
set -euo pipefail
dll=$1 notes=$2 work=$3
here=$(cd "$(dirname "$0")" && pwd)
python=/usr/bin/python3
note_file=flute.wav

rm -rf "$work" && mkdir -p "$work"
note=$(awk -v f="$note_file" '$1 == f { print $2 }' "$notes/fixtures.txt")
[ -n "$note" ] || { echo "vst2-in-lmms: no $note_file in $notes/fixtures.txt" >&2; exit 1; }
nominal=$("$python" -c "print(440 * 2 ** (($note - 69) / 12))")
# The state names the note at the pitch it was recorded at, so that each key plays its own pitch.
own=$("$python" "$here/check-render-pitch.py" --pitch-of "$notes/$note_file" "$nominal" 0.03:0.345)
keys=(57 64 69 60)
wav=$("$here/lmms-render.sh" "$dll" "$notes/$note_file" "$own" "$work/lmms" "${keys[@]}" | tail -n 1)

# lmms-render.sh starts key i at i × 0.5 s and holds it 0.375 s.
notes_at=() hz=()
for i in "${!keys[@]}"; do
  notes_at+=("$((i / 2)).$((i % 2 * 5)):0.375")
  hz+=("$("$python" -c "print(440 * 2 ** ((${keys[i]} - 69) / 12))")")
done
"$python" "$here/check-render-pitch.py" "$wav" --notes "${notes_at[@]}" --expect-hz "${hz[@]}"
echo "vst2-in-lmms: LMMS played the recorded $note_file (${own} Hz) at each key's pitch from its start"
