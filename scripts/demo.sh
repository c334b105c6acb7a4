#!/bin/sh
# The tool on its embedded default, with no hardware: the receiver simulator
# on a pseudo-terminal mapped as COM1, the window program wired to it, and
# the simulator's keys in this terminal (4: power-cycle as a 4800-baud
# receiver, 3: as a 38400-baud receiver, q: quit, which also closes the
# program). Without a display the program runs under Xvfb and every box it
# shows is printed here, with a screenshot, and closed with "OK".
set -eu
cd "$(dirname "$0")/.."
. ./scripts/built-programs.sh

if [ -z "${DISPLAY:-}" ]; then
  if [ -n "${DOZEDODUR_DEMO_XVFB:-}" ]; then
    echo "demo: Xvfb gave no display" >&2
    exit 1
  fi
  for tool in xvfb-run xauth dbus-run-session import /usr/bin/python3; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "demo: no display, and $tool for running without one is missing (scripts/bootstrap.sh installs it)" >&2
      exit 1
    fi
  done
  echo "demo: no display here: the window runs under Xvfb, and its boxes are shown in this terminal."
  DOZEDODUR_DEMO_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp -noreset" \
    dbus-run-session -- "$0" "$@"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/dozedodur-demo.XXXXXX")
link=$work/COM1
app_pid=
watcher_pid=
monitor_pid=

cleanup() {
  trap - EXIT INT TERM HUP
  for pid in $monitor_pid $watcher_pid; do
    kill "$pid" 2>/dev/null || true
  done
  if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then
    # The program closes its port and ends on SIGTERM.
    kill -TERM "$app_pid"
  fi
  [ -z "$app_pid" ] || wait "$app_pid" 2>/dev/null || true
  rm -f "$link" "$work/simulator.pid"
  rmdir "$work" 2>/dev/null || echo "demo: screenshots kept in $work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

# The program starts once the simulator's pseudo-terminal is there.
(
  tries=0
  while [ ! -L "$link" ]; do
    tries=$((tries + 1))
    if [ "$tries" -gt 100 ]; then
      echo "demo: the simulator made no pseudo-terminal" >&2
      exit 1
    fi
    sleep 0.1
  done
  DOZEDODUR_PORTS="COM1=$(readlink "$link")" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 exec "$program"
) &
app_pid=$!

if [ -n "${DOZEDODUR_DEMO_XVFB:-}" ]; then
  /usr/bin/python3 tools/desktop/verdict_watcher.py "$app_pid" "$work" &
  watcher_pid=$!
fi

# Closing the program's window also ends the simulator.
(
  while kill -0 "$app_pid" 2>/dev/null; do sleep 0.3; done
  [ ! -f "$work/simulator.pid" ] || kill -TERM "$(cat "$work/simulator.pid")" 2>/dev/null || true
) &
monitor_pid=$!

if [ -n "${DOZEDODUR_DEMO_XVFB:-}" ]; then
  echo "demo: once the instruction box has been closed for you, press 4 or 3 here."
else
  echo "demo: close the program's instruction box (Enter), then press 4 or 3 here."
fi
echo "demo: each power-up keeps the receiver on for one second."
# A second on: one RMC line per 4800-baud power-up, so one verdict box.
# Quitting ends the program first, so that it closes its port in order.
sh -c 'echo $$ > "$1"; shift; exec "$@"' demo "$work/simulator.pid" \
  "$simulator" --link "$link" --on-time 1 --stop-on-quit "$app_pid" || true
