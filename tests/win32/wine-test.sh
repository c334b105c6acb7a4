#!/bin/sh
# Runs the Win32 test programs under Wine, in one prefix of the build tree.
#   wine-test.sh up BUILD_DIR IDLE_EXE   creates the prefix once, starts IDLE_EXE
#                                        so that every later start is quick
#   wine-test.sh run BUILD_DIR EXE ARGS  runs EXE with the pseudo-terminal bridge
#   wine-test.sh down BUILD_DIR          ends IDLE_EXE
#   wine-test.sh exec BUILD_DIR EXE ARGS runs EXE alone (a program, a driver)
#   wine-test.sh session BUILD_DIR IDLE_EXE EXE ARGS
#                                        up, run, down: for a test program
#                                        that needs a display of its own (run
#                                        it under xvfb-run, no other Wine
#                                        process of the prefix left: Wine's
#                                        desktop belongs to the display of
#                                        the session that starts it)
# Every Wine process runs where no serial device of this machine is visible,
# and reads its standard input from /dev/null: with a terminal there, Wine
# makes a console of it with the program alone in it, and the console check
# would wait for Enter as in a console window of its own.
# With DOZEDODUR_BLOCKING_WAITS naming the library built from
# BlockingWaits.cpp, serial waits block as a Windows driver's do; without it,
# Wine ends every wait at once, as some virtual-port drivers do.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
command=$1
build=$2
shift 2

# No Mono or Gecko prompts; and no menu entries or file types on this
# machine's desktop for what an installer puts in the prefix's Start menu.
export WINEPREFIX="$build/wineprefix" WINEARCH=win64 WINEDEBUG=${WINEDEBUG:--all} \
  WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
idle_pid_file="$build/wine-idle.pid"
if [ -n "${DOZEDODUR_BLOCKING_WAITS:-}" ]; then
  [ -f "$DOZEDODUR_BLOCKING_WAITS" ] || {
    echo "wine-test: $DOZEDODUR_BLOCKING_WAITS is missing: build the default preset first" >&2
    exit 1
  }
  export LD_PRELOAD="$DOZEDODUR_BLOCKING_WAITS"
fi

if [ "$(id -u)" -eq 0 ]; then
  namespace="--mount"
else
  namespace="--mount --map-root-user"
fi
isolated() {
  # shellcheck disable=SC2086
  unshare $namespace "$here/no-serial-devices.sh" "$@" </dev/null
}

for tool in wine wineboot wineserver unshare flock /usr/bin/python3; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "wine-test: $tool is missing (scripts/bootstrap.sh installs it)" >&2
    exit 1
  fi
done

case $command in
up)
  idle_exe=$1
  (
    flock 9
    if [ ! -f "$WINEPREFIX/.dozedodur-ready" ]; then
      rm -rf "$WINEPREFIX"
      echo "wine-test: creating the Wine prefix $WINEPREFIX" >&2
      isolated sh -c 'wineboot -i && wineserver -w'
      # Windows that hide or close do not wait for a window manager.
      isolated sh -c "wine reg add 'HKCU\\Software\\Wine\\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null && wineserver -w"
      touch "$WINEPREFIX/.dozedodur-ready"
    fi
  ) 9>"$build/wineprefix.lock"
  # Each test maps its own ports; nothing else may answer as a COM port.
  find "$WINEPREFIX/dosdevices" -maxdepth 1 -name 'com*' -exec rm -f {} +
  # Detached from the test's output, or the test would wait for it to end;
  # exec keeps the process id, so that "down" ends exactly this process.
  (
    exec </dev/null >/dev/null 2>&1
    # shellcheck disable=SC2086
    exec unshare $namespace "$here/no-serial-devices.sh" wine "$idle_exe"
  ) &
  echo $! >"$idle_pid_file"
  ;;
run)
  exe=$1
  shift
  port_file=$(mktemp)
  /usr/bin/python3 "$here/pty-bridge.py" >"$port_file" &
  bridge=$!
  tries=0
  until [ -s "$port_file" ]; do
    tries=$((tries + 1))
    if [ "$tries" -gt 100 ] || ! kill -0 "$bridge" 2>/dev/null; then
      echo "wine-test: the pseudo-terminal bridge did not start" >&2
      exit 1
    fi
    sleep 0.1
  done
  status=0
  DOZEDODUR_PTY_BRIDGE=$(head -n 1 "$port_file") isolated wine "$exe" --gtest_color=no "$@" || status=$?
  kill "$bridge"
  wait "$bridge" || true
  rm -f "$port_file"
  exit "$status"
  ;;
exec)
  # exec keeps the process id: the caller may end the program by it.
  # shellcheck disable=SC2086
  exec unshare $namespace "$here/no-serial-devices.sh" wine "$@" </dev/null
  ;;
session)
  idle_exe=$1
  shift
  wineserver -w
  "$0" up "$build" "$idle_exe"
  status=0
  "$0" run "$build" "$@" || status=$?
  "$0" down "$build"
  exit "$status"
  ;;
down)
  if [ -f "$idle_pid_file" ]; then
    kill "$(cat "$idle_pid_file")" 2>/dev/null || true
    rm -f "$idle_pid_file"
  fi
  ;;
*)
  echo "usage: $0 up|run|exec|session|down BUILD_DIR ..." >&2
  exit 2
  ;;
esac
