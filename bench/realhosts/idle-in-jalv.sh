#!/usr/bin/env bash
# The share of a core that jalv spends, on JACK's dummy backend at 48 kHz in 256-sample blocks, hosting
# an idle instance of the LV2 build, and the same for the small synthesizer Ardour's LV2 plug-ins ship
# (ACE Reasonable Synth) as a yardstick. Runs alternate, so both see the same machine.
# Usage: idle-in-jalv.sh LV2_FOLDER [SECONDS_PER_RUN] [RUNS]
set -euo pipefail
lv2_folder=$(cd "$1" && pwd) seconds=${2:-30} runs=${3:-3}
ours=https://harrowgate-labs.example/plugins/glossolaria
yardstick=https://community.ardour.org/node/7596
# shellcheck source=../../tests/realhosts/processes.sh
source "$(dirname "$0")/../../tests/realhosts/processes.sh"
require_tools jackd jack_wait jalv
[ -d /usr/lib/lv2/reasonablesynth.lv2 ] || { echo "idle-in-jalv: ardour-lv2-plugins is not installed" >&2; exit 1; }

export JACK_DEFAULT_SERVER="idle-$$" JACK_NO_AUDIO_RESERVATION=1
export LV2_PATH="$lv2_folder:/usr/lib/lv2"
work=$(mktemp -d)
trap 'stop_processes; rm -rf "$work"' EXIT

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# Prints the percentage of a core jalv spends hosting the plug-in of the given URI.
measure() {
  jackd --no-realtime -d dummy -r 48000 -p 256 > "$work/jackd.log" 2>&1 &
  pids+=($!)
  timeout 20 jack_wait -w > /dev/null
  rm -f "$work/commands" && mkfifo "$work/commands"
  jalv -n idle "$1" < "$work/commands" > "$work/jalv.log" 2>&1 &
  local jalv=$!
  pids+=($jalv)
  exec 3> "$work/commands"
  sleep 4
  local before after
  before=$(cpu_ticks "$jalv")
  sleep "$seconds"
  after=$(cpu_ticks "$jalv")
  stop_processes
  awk -v ticks=$((after - before)) -v hz="$(getconf CLK_TCK)" -v seconds="$seconds" \
    'BEGIN { printf "%.2f", 100 * ticks / (hz * seconds) }'
}

for run in $(seq "$runs"); do
  echo "run $run: Glossolaria $(measure "$ours") %, ACE Reasonable Synth $(measure "$yardstick") % of a core"
done
