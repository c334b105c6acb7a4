#!/bin/sh
# End to end under Wine and Xvfb: the real Tarnel_DozeDodur.exe, driven by
# our window driver, with the receiver simulator sending into a
# pseudo-terminal linked as COM1.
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

cleanup() {
  exec 3>&- 2>/dev/null || true
  "$here/wine-test.sh" down "$build"
  [ -z "$app_pid" ] || kill "$app_pid" 2>/dev/null || true
  [ -z "$sim_pid" ] || kill "$sim_pid" 2>/dev/null || true
  rm -f "$WINEPREFIX/dosdevices/com1"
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

wineserver -w
"$here/wine-test.sh" up "$build" "$idle"

instructions=$(printf '1.\tConnect the Tarnel to the serial port\nof your computer.\nWhite cable to pin 2 of the SUB-D9 connector.\nGreen cable to pin 5 of the SUB-D9 connector.\n2.\tChoose the correct COM port\n3.\tTurn on the supply voltage of the Tarnel\n4.\tRead the result\n\nThat it is.')
not_available="COM-Port not available. Choose another."

echo "== no port at all: instructions, \"Select Port\" with nothing to choose, the warning"
rm -f "$WINEPREFIX"/dosdevices/com*
start_program
expect_box Informationen "$instructions"
[ -z "$(drive dialog-entries 'Select Port')" ] || fail "the port dialog lists ports"
drive press "Select Port"
expect_box Warnung "$not_available"
[ "$(drive text | tr -d '\r')" = "COM1" ] || fail "the selector does not show COM1"
end_program

echo "== a receiver on COM1"
mkfifo "$work/keys"
"$simulator" --link "$work/COM1" --on-time 2 <"$work/keys" >"$work/simulator.log" 2>&1 &
sim_pid=$!
exec 3>"$work/keys"
tries=0
until [ -L "$work/COM1" ]; do
  tries=$((tries + 1))
  [ "$tries" -lt 100 ] || fail "the simulator made no pseudo-terminal"
  sleep 0.1
done
device=$(readlink "$work/COM1")
ln -s "$device" "$WINEPREFIX/dosdevices/com1"
start_program
expect_box Informationen "$instructions"
[ "$(drive entries | tr -d '\r')" = "COM1" ] || fail "COM1 is not the one entry"
drive no-box Warnung 1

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

echo "== Exit releases the port"
end_program
holders=$(for fd in /proc/[0-9]*/fd/*; do
  [ "$(readlink "$fd" 2>/dev/null)" = "$device" ] && echo "${fd#/proc/}"
done | cut -d/ -f1 | sort -u | grep -v "^$sim_pid\$" || true)
[ -z "$holders" ] || fail "the port is still held by $holders"
echo "window-e2e: passed"
