# Sourced by the package checks: power-ups of a receiver, from the receiver
# simulator on a pseudo-terminal whose keys come through a FIFO, judged by a
# packaged console check. The caller defines fail, and ends $simulator_pid
# and closes descriptor 3 when it ends.
#   start_simulator SIMULATOR FOLDER   sets $device, the simulator's terminal
#   expect_verdict FOLDER WHAT RATE COMMAND...
#                                      runs COMMAND (a check listening on the
#                                      simulator), powers the receiver up as
#                                      a RATE one (4800 or 38400) and fails
#                                      unless COMMAND ends with that verdict
start_simulator() {
  mkfifo "$2/keys"
  "$1" --link "$2/COM1" --on-time 1 <"$2/keys" >/dev/null 2>&1 &
  simulator_pid=$!
  exec 3>"$2/keys"
  tries=0
  until [ -L "$2/COM1" ]; do
    tries=$((tries + 1))
    [ "$tries" -le 200 ] || fail "the simulator made no pseudo-terminal"
    sleep 0.1
  done
  device=$(readlink "$2/COM1")
}

expect_verdict() {
  # No local variables in sh: names that the checks do not use.
  verdict_folder=$1
  verdict_of=$2
  case "$3" in
    4800) verdict_key=4 verdict_said="Baud-Rate = 4.800 bd" ;;
    38400) verdict_key=3 verdict_said="Baud-Rate = 38.400 bd" ;;
    *) fail "no receiver sends at $3 baud" ;;
  esac
  shift 3
  "$@" >"$verdict_folder/verdict" 2>"$verdict_folder/said" &
  check_pid=$!
  tries=0
  until grep -qs "Switch the receiver off and on" "$verdict_folder/said"; do
    tries=$((tries + 1))
    [ "$tries" -le 600 ] || fail "$verdict_of did not start listening: $(cat "$verdict_folder/said")"
    sleep 0.1
  done
  printf "$verdict_key" >&3
  wait "$check_pid" || fail "$verdict_of ended with code $?: $(cat "$verdict_folder/said")"
  # A Windows console writes CRLF.
  [ "$(tr -d '\r' <"$verdict_folder/verdict")" = "$verdict_said" ] || fail "$verdict_of said: $(cat "$verdict_folder/verdict")"
}
