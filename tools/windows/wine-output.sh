# Shared by the Wine runners (sourced, not run). Wine's server and its services outlive the program
# that starts them and keep its output open, so that CTest would wait for the last program of a
# run: the program writes into files, which are followed while it runs (a program that hangs until
# its timeout shows how far it got) and until it ends.
# run_with_output_through_files COMMAND [ARGUMENTS...]: ends the script with the command's status.
run_with_output_through_files() {
  local out err status=0 program
  out=$(mktemp)
  err=$(mktemp)
  "$@" >"$out" 2>"$err" &
  program=$!
  tail -q -s 0.2 -n +1 -f --pid="$program" "$out" &
  tail -q -s 0.2 -n +1 -f --pid="$program" "$err" >&2 &
  wait "$program" || status=$?
  wait
  rm -f "$out" "$err"
  exit "$status"
}
