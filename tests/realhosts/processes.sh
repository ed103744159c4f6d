# Sourced by the scripts that run real hosts: they append the background processes they start to
# pids, and stop_processes ends them, newest first (a JACK client goes before its server, as jalv
# hangs on exit once its server has gone); whatever has not ended after five seconds is killed.
pids=()

# Fails with a line naming the first of the given commands that is not installed.
require_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" > /dev/null || { echo "$(basename "$0"): $tool is not installed" >&2; exit 1; }
  done
}

stop_processes() {
  exec 3>&- 2> /dev/null || true
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2> /dev/null || true
    for _ in $(seq 50); do kill -0 "${pids[i]}" 2> /dev/null || break; sleep 0.1; done
    kill -9 "${pids[i]}" 2> /dev/null || true
    wait "${pids[i]}" 2> /dev/null || true
  done
  pids=()
}
