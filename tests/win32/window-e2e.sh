#!/bin/sh
# End to end under Wine and Xvfb: the real Tarnel_DozeDodur.exe, driven by
# our window driver, with the receiver simulator sending into a
# pseudo-terminal mapped as COM1. A watch on each terminal counts who opens
# it: listing the ports opens none of them.
#   window-e2e.sh BUILD_DIR IDLE_EXE PROGRAM_EXE DRIVER_EXE RECEIVER_SIM
# Run it under xvfb-run (ctest does), with no other Wine process of the
# prefix left: Wine's desktop belongs to the display of the session that
# starts it. Each step says what it expected.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$1
idle=$2
program=$3
driver=$4
simulator=$5
if [ ! -x "$simulator" ]; then
  echo "window-e2e: $simulator is missing: build the default preset first" >&2
  exit 1
fi
export WINEPREFIX="$build/wineprefix"
work=$(mktemp -d)
app_pid=
sim_pid=
idle_pids=
watch_pid=

cleanup() {
  exec 3>&- 2>/dev/null || true
  "$here/wine-test.sh" down "$build"
  [ -z "$app_pid" ] || kill "$app_pid" 2>/dev/null || true
  for pid in $sim_pid $idle_pids $watch_pid; do kill "$pid" 2>/dev/null || true; done
  rm -f "$WINEPREFIX"/dosdevices/com*
  rm -rf "$work"
}
trap cleanup EXIT

drive() { "$here/wine-test.sh" exec "$build" "$driver" "$@" || fail "the driver failed: $*"; }
fail() {
  echo "window-e2e: $*" >&2
  echo "window-e2e: the program's output:" >&2
  cat "$work/program.log" >&2 2>/dev/null || true
  exit 1
}
expect_box() {  # caption, text
  shown=$(drive box "$1" 60 | tr -d '\r')
  [ "$shown" = "$2" ] || fail "box \"$1\" says \"$shown\", expected \"$2\""
  drive press "$1"
}
start_program() {
  "$here/wine-test.sh" exec "$build" "$program" >"$work/program.log" 2>&1 &
  app_pid=$!
  drive wait-window 60
}
end_program() {
  drive exit
  drive window-gone 30
  wait "$app_pid" || fail "the program ended with code $?"
  app_pid=
}

com_port() {  # map N DEVICE | unmap N | clear
  action=$1
  shift
  "$here/com-port.sh" "$action" "$build" "$@" || fail "com-port.sh $action $* failed"
}
# Waits for the simulator's link and prints the device behind it.
device_of() {  # link
  tries=0
  until [ -L "$1" ]; do
    tries=$((tries + 1))
    [ "$tries" -lt 100 ] || fail "the simulator made no pseudo-terminal $1"
    sleep 0.1
  done
  readlink "$1"
}
# A pseudo-terminal on which nothing is sent: a port that is there.
start_idle_device() {  # name
  "$simulator" --link "$work/$1" </dev/null >/dev/null 2>&1 &
  idle_pids="$idle_pids $!"
}
# Counts from here on who opens each device: one line per opening.
watch_openings() {  # device...
  [ -z "$watch_pid" ] || kill "$watch_pid"
  : >"$work/openings"
  /usr/bin/python3 "$here/../support/opens.py" "$@" >"$work/openings" &
  watch_pid=$!
  tries=0
  until grep -q '^watching$' "$work/openings"; do
    tries=$((tries + 1))
    [ "$tries" -lt 100 ] || fail "the watch for openings did not start"
    sleep 0.1
  done
}
openings() { grep -c -x -F "$1" "$work/openings" || true; }
expect_unopened() {  # when, device...
  when=$1
  shift
  for d in "$@"; do
    [ "$(openings "$d")" -eq 0 ] || fail "$d was opened $when"
  done
}

wineserver -w
"$here/wine-test.sh" up "$build" "$idle"
com_port clear

instructions=$(printf '1.\tConnect the Tarnel to the serial port\nof your computer.\nWhite cable to pin 2 of the SUB-D9 connector.\nGreen cable to pin 5 of the SUB-D9 connector.\n2.\tChoose the correct COM port\n3.\tTurn on the supply voltage of the Tarnel\n4.\tRead the result\n\nThat it is.')
not_available="COM-Port not available. Choose another."

echo "== no port at all: instructions, \"Select Port\" with nothing to choose, the warning"
start_program
expect_box Informationen "$instructions"
[ -z "$(drive dialog-entries 'Select Port')" ] || fail "the port dialog lists ports"
drive press "Select Port"
expect_box Warnung "$not_available"
[ "$(drive text | tr -d '\r')" = "COM1" ] || fail "the selector does not show COM1"

echo "== ports plugged in meanwhile: \"Select Port\" lists them and opens none"
start_idle_device COM2
start_idle_device COM3
com2=$(device_of "$work/COM2")
com3=$(device_of "$work/COM3")
watch_openings "$com2" "$com3"
com_port map 2 "$com2"
com_port map 3 "$com3"
# No port number yet: a text that names no port asks again.
drive type x
[ "$(drive dialog-entries 'Select Port' | tr -d '\r' | tr '\n' ' ')" = "COM2 COM3 " ] ||
  fail "\"Select Port\" does not list COM2 and COM3"
expect_unopened "while \"Select Port\" showed" "$com2" "$com3"
drive press "Select Port"
drive no-box Warnung 1
[ "$(openings "$com2")" -gt 0 ] || fail "COM2, chosen, was not opened"
expect_unopened "when COM2 was chosen" "$com3"
end_program
com_port unmap 2

echo "== a receiver on COM1: dozedodur-check --list opens nothing, the window's start-up COM1 alone"
mkfifo "$work/keys"
"$simulator" --link "$work/COM1" --on-time 2 <"$work/keys" >"$work/simulator.log" 2>&1 &
sim_pid=$!
exec 3>"$work/keys"
device=$(device_of "$work/COM1")
com_port map 1 "$device"
watch_openings "$device" "$com3"
listed=$("$here/wine-test.sh" exec "$build" "$build/app/console/dozedodur-check.exe" --list | tr -d '\r' | tr '\n' ' ')
[ "$listed" = 'COM1  \\.\COM1 COM3  \\.\COM3 ' ] || fail "dozedodur-check --list says \"$listed\""
expect_unopened "by dozedodur-check --list" "$device" "$com3"
start_program
[ "$(drive box Informationen 60 | tr -d '\r')" = "$instructions" ] || fail "no instruction box"
expect_unopened "while the instruction box showed" "$device" "$com3"
drive press Informationen
[ "$(drive entries | tr -d '\r' | tr '\n' ' ')" = "COM1 COM3 " ] || fail "COM1 and COM3 are not the entries"
drive no-box Warnung 1
[ "$(openings "$device")" -gt 0 ] || fail "COM1 was not opened"
expect_unopened "at start-up" "$com3"

# A receiver on for two seconds sends its power-up line and two RMC lines.
power_up_4800() {
  echo 4 >&3
  expect_box Informationen "Baud-Rate = 4.800 bd"
  # The second RMC line comes alone, a second later: still a verdict.
  expect_box Informationen "Baud-Rate = 4.800 bd"
}
power_up_38400() {
  echo 3 >&3
  expect_box Informationen "Baud-Rate = 38.400 bd"
  drive no-box Informationen 2
}

echo "== both verdicts, and an RMC line alone"
power_up_4800
power_up_38400

# Typed as a user types, one key at a time: each text on the way raises the
# change event too, so none of them may name a missing port (COM51 is typed
# as COM1, then 5 before the 1).
echo "== typed texts that select nothing reopen the same port"
for text in com1 " COM1" COM01 "COM1{LEFT}5"; do
  drive type "$text"
  drive no-box Warnung 1
  shown=$(drive text | tr -d '\r')
  [ "$shown" = "$(echo "$text" | sed 's/1{LEFT}5/51/')" ] || fail "the selector shows \"$shown\" after typing \"$text\""
done
power_up_4800

echo "== typing completes from the list: c gives cOM1, which names no port"
drive type c
drive no-box Warnung 1
[ "$(drive text | tr -d '\r')" = "cOM1" ] || fail "typing c did not complete to cOM1"

echo "== a port without a device: the warning; picking COM1 again opens it"
drive type COM2
expect_box Warnung "$not_available"
drive pick COM1
drive no-box Warnung 1
power_up_38400

echo "== the adapter unplugged: the warning once; back and picked again, COM1 opens"
exec 3>&-
kill "$sim_pid"
wait "$sim_pid" 2>/dev/null || true
expect_box Warnung "$not_available"
drive no-box Warnung 2
mkfifo "$work/keys-again"
"$simulator" --link "$work/COM1-again" --on-time 2 <"$work/keys-again" >>"$work/simulator.log" 2>&1 &
sim_pid=$!
exec 3>"$work/keys-again"
device=$(device_of "$work/COM1-again")
com_port map 1 "$device"
drive pick COM1
drive no-box Warnung 1
power_up_4800

echo "== Exit releases the port"
end_program
holders=$(for fd in /proc/[0-9]*/fd/*; do
  [ "$(readlink "$fd" 2>/dev/null)" = "$device" ] && echo "${fd#/proc/}"
done | cut -d/ -f1 | sort -u | grep -v "^$sim_pid\$" || true)
[ -z "$holders" ] || fail "the port is still held by $holders"

echo "== dozedodur-check --live: a running receiver at 38400 on COM1, each rate a new opening"
echo r >&3
verdict=$("$here/wine-test.sh" exec "$build" "$build/app/console/dozedodur-check.exe" --live --port COM1 \
  --timeout 60 2>"$work/check.log" | tr -d '\r') || fail "dozedodur-check --live failed: $(cat "$work/check.log")"
case $verdict in
"COM1 ("*"COM1): NMEA at 38400 baud ("*) ;;
*) fail "dozedodur-check --live says \"$verdict\"" ;;
esac
echo "== \"Receiver health…\": the main window lends its COM1 to the health window and takes it back"
start_program
drive press Informationen
drive no-box Warnung 1
drive health
drive health-state "on COM1: listening" 60 >/dev/null
drive no-box Warnung 1
drive health-close
echo 3 >&3
expect_box Informationen "Baud-Rate = 38.400 bd"
drive no-box Warnung 1
end_program
echo "window-e2e: passed"
