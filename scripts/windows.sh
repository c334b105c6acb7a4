#!/bin/sh
# Builds the Windows programs with mingw-w64 into build/windows:
# app/Tarnel_DozeDodur.exe (the window), app/console/dozedodur-check.exe and
# the tests, which run under Wine with: ctest --preset windows
#
# --demo: then runs Tarnel_DozeDodur.exe under Wine on the receiver
# simulator's pseudo-terminal as COM1, with the simulator's keys in this
# terminal (4: power-cycle as a 4800-baud receiver, 3: as a 38400-baud one,
# q: quit). Without a display it runs under Xvfb, and each box it shows is
# printed here and closed with "OK".
set -eu
cd "$(dirname "$0")/.."
./scripts/bootstrap.sh test
cmake --preset windows >/dev/null
cmake --build --preset windows
[ "${1:-}" = "--demo" ] || exit 0

if [ -z "${DISPLAY:-}" ]; then
  if [ -n "${DOZEDODUR_DEMO_XVFB:-}" ]; then
    echo "demo: Xvfb gave no display" >&2
    exit 1
  fi
  echo "demo: no display here: the window runs under Xvfb, and its boxes are shown in this terminal."
  DOZEDODUR_DEMO_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp -noreset" "$0" --demo
fi

# The simulator is a Linux program, from the default build.
simulator=build/default/tools/receiver_sim
if [ ! -x "$simulator" ]; then
  cmake --preset default >/dev/null
  cmake --build --preset default --target receiver_sim
fi
build=$PWD/build/windows
wine_test=tests/win32/wine-test.sh
driver=$build/tests/win32/dd_window_driver.exe
export WINEPREFIX="$build/wineprefix"
work=$(mktemp -d "${TMPDIR:-/tmp}/dozedodur-windemo.XXXXXX")
app_pid=
watcher_pid=

cleanup() {
  trap - EXIT INT TERM HUP
  [ -z "$watcher_pid" ] || kill "$watcher_pid" 2>/dev/null || true
  [ -z "$app_pid" ] || kill "$app_pid" 2>/dev/null || true
  "$wine_test" down "$build"
  rm -f "$WINEPREFIX"/dosdevices/com* "$work/COM1"
  rmdir "$work" 2>/dev/null || true
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

# Wine's desktop belongs to the display of the session that starts it.
wineserver -w
"$wine_test" up "$build" "$build/tests/win32/dd_wine_idle.exe"
tests/win32/com-port.sh clear "$build"

(
  tries=0
  while [ ! -L "$work/COM1" ]; do
    tries=$((tries + 1))
    if [ "$tries" -gt 100 ]; then
      echo "demo: the simulator made no pseudo-terminal" >&2
      exit 1
    fi
    sleep 0.1
  done
  tests/win32/com-port.sh map "$build" 1 "$(readlink "$work/COM1")"
  exec "$wine_test" exec "$build" "$build/app/Tarnel_DozeDodur.exe"
) &
app_pid=$!

if [ -n "${DOZEDODUR_DEMO_XVFB:-}" ]; then
  (
    while kill -0 "$app_pid" 2>/dev/null; do
      for caption in Informationen Warnung "Select Port"; do
        if text=$("$wine_test" exec "$build" "$driver" box "$caption" 0.2 2>/dev/null); then
          printf 'demo: box "%s":\n%s\n' "$caption" "$text" | tr -d '\r'
          "$wine_test" exec "$build" "$driver" press "$caption" || true
        fi
      done
    done
  ) &
  watcher_pid=$!
  echo "demo: once the instruction box has been closed for you, press 4 or 3 here."
else
  echo "demo: close the program's instruction box (Enter), then press 4 or 3 here."
fi
"$simulator" --link "$work/COM1" --on-time 1 || true
