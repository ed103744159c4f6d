# Shared by the Wine runners (sourced, not run). Wine's server and its services outlive the program
# that starts them and keep its output open, so that CTest would wait for the last program of a
# run: the output goes through files, shown when the program ends.
# run_with_output_through_files COMMAND [ARGUMENTS...]: ends the script with the command's status.
run_with_output_through_files() {
  local out err status=0
  out=$(mktemp)
  err=$(mktemp)
  "$@" >"$out" 2>"$err" || status=$?
  cat "$out"
  cat "$err" >&2
  rm -f "$out" "$err"
  exit "$status"
}
