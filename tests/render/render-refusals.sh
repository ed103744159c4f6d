#!/usr/bin/env bash
# Gives the render tool a request it must refuse and checks that it does so cleanly: exit status 1
# (not a crash), one line on stderr saying why. The address space is capped, so a refusal that comes
# too late fails here instead of exhausting the machine.
#   render-refusals.sh CASE RENDER_TOOL WORK_DIR
set -uo pipefail
case_name=$1 render=$2 work=$3
mkdir -p "$work"
ulimit -v 4000000

case $case_name in
    too-many-notes)
        args=(--demo --output "$work/never.wav" --notes "$(printf '0,%.0s' $(seq 44739))0")
        pattern='^glossolaria-render: 44740 notes would render .*; at most [0-9]+ notes'
        ;;
    lying-header)
        # A stereo 16-bit WAV of one second of silence (176 KB) whose header claims 4 GB of data.
        sample="$work/lying.wav"
        {
            printf 'RIFF\xff\xff\xff\xffWAVEfmt \x10\x00\x00\x00\x01\x00\x02\x00\x44\xac\x00\x00\x10\xb1\x02\x00\x04\x00\x10\x00'
            printf 'data\xf0\xff\xff\xff'
            head -c 176400 /dev/zero
        } > "$sample"
        args=("$sample" --output "$work/never.wav")
        # Read as the second of silence it holds, which has no pitch.
        pattern="^glossolaria-render: no pitch found in $sample; give one with --pitch HZ\$"
        ;;
    *)
        echo "unknown case $case_name"; exit 2 ;;
esac

"$render" "${args[@]}" > /dev/null 2> "$work/stderr.txt"
status=$?
if [[ $status -ne 1 || $(wc -l < "$work/stderr.txt") -ne 1 ]] || ! grep -Eq "$pattern" "$work/stderr.txt"; then
    echo "expected exit status 1 and one line matching '$pattern'; got status $status and:"
    head -c 2000 "$work/stderr.txt"
    exit 1
fi
echo "refused: $(cat "$work/stderr.txt")"
