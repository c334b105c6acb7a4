#!/bin/sh
# Builds everything and runs every test: unit, window, simulator and
# end-to-end tests in the default build and again under the address+undefined
# and thread sanitizers, the Windows build's tests under Wine, the Debian
# package and the Windows installer and zip built and checked (the MSI
# installed, upgraded and removed under Wine) and every version the same,
# the arm64 and armhf builds with all their tests under qemu-user and their
# packages checked, the Debian 13 packages built in a Debian 13 build system,
# every package installed into a minimal system of its release and
# architecture (the check alone too, and the upgrade from 0.1), the console
# check and the window on real serial drivers in QEMU guests, then each fuzz
# target's corpus and a short fuzz run.
# Installs missing Debian packages first: the demo's and every test's.
#
# What mostly waits runs beside what computes: each build's tests run side
# by side (the test presets' parallel level), the next build is made while
# the tests of the one before run, and the Debian systems and Debian 13's
# packages are made in the background from the start, at a lower priority
# than the steps in the foreground. Each background step writes to
# build/logs/; its log is printed when it fails, and none outlives
# this script. At the end, also when a step fails, one line a step says how
# long it took. The presets compile through the machine's compiler cache
# (scripts/compiler-cache.sh).
set -eu
cd "$(dirname "$0")/.."
mkdir -p build/logs
steps=$PWD/build/logs/steps
: >"$steps"
# One line a step, begun and ended in $steps: how long each took, and which
# did not end.
step_times() {
  awk -v now="$(date +%s)" '
    { name = substr($0, length($1 " " $2 " ") + 1) }
    $2 == "began" { began[name] = $1; order[++steps] = name; if (!first) first = $1 }
    $2 == "ended" { ended[name] = $1 }
    function line(seconds, what) { printf "test: %4d:%02d  %s\n", seconds / 60, seconds % 60, what }
    END {
      print "test: how long each step took (minutes:seconds)"
      for (i = 1; i <= steps; i++) {
        name = order[i]
        if (name in ended) line(ended[name] - began[name], name)
        else line(now - began[name], name "  (did not end: failed or stopped)")
      }
      if (first) line(now - first, "the whole command")
    }' "$steps"
}
background_groups=""
stop() {
  code=$?
  for group in $background_groups; do
    kill -- "-$group" 2>/dev/null || true
  done
  step_times >&2
  [ "$code" -eq 0 ] || echo "test: failed; the background steps' output is in build/logs/" >&2
  exit "$code"
}
trap stop EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

# A step in the foreground; when it fails, the script ends with it.
began() { echo "$(date +%s) began $1" >>"$steps"; }
ended() { echo "$(date +%s) ended $1" >>"$steps"; }
# Where a background step writes: build/logs/<its name in letters and digits>.log
log_of() { echo "build/logs/$(echo "$1" | tr -cs 'A-Za-z0-9' - | sed 's/-$//').log"; }
# A step in the background, in a process group of its own (its id is the
# group's, in $!), at a lower priority than the foreground's. setsid makes
# a new session, which the kernel's autogroup scheduling shares the CPU with
# as an equal whatever its nice: the session's own nice is lowered too.
background() {  # NAME COMMAND...
  setsid nice -n 10 sh -ec 'steps=$1 name=$2
    shift 2
    [ ! -w /proc/self/autogroup ] || echo 10 >/proc/self/autogroup
    echo "$(date +%s) began $name (background)" >>"$steps"
    "$@"
    echo "$(date +%s) ended $name (background)" >>"$steps"' \
    background "$steps" "$@" >"$(log_of "$1")" 2>&1 &
  background_groups="$background_groups $!"
}
# Waits for a background step: its failure fails the script, its log shown.
finish() {  # PID NAME
  wait "$1" || {
    cat "$(log_of "$2")" >&2
    echo "test: $2 failed (its output above, in $(log_of "$2"))" >&2
    exit 1
  }
}
# A build made in the background while the tests of the one before run.
build_behind() {  # PRESET
  configure_preset "$1" >/dev/null
  background "$1: build" cmake --build --preset "$1"
  eval "build_of_$1=\$!"
}
built() {  # PRESET
  eval "finish \"\$build_of_$1\" \"$1: build\""
}
# A build's tests, side by side (the test preset's parallel level).
tests_of() {  # PRESET
  began "$1: tests"
  ctest --preset "$1"
  ended "$1: tests"
}
# A Raspberry Pi's package, its console check run under qemu-user.
pi_package() {  # ARCH
  began "$1: package"
  # shellcheck disable=SC2046
  tests/package/check_package.sh $(./scripts/package.sh --release 12 --arch "$1" | tail -n 2) build/default/tools/receiver_sim
  ended "$1: package"
}

began bootstrap
./scripts/bootstrap.sh test
ended bootstrap
. scripts/compiler-cache.sh

# The network is most of the systems' time: they are made while the builds
# run. Debian 13's packages, CPU-bound, are built as soon as their build
# system is there; the guests' kernels are fetched meanwhile.
background "Debian 13 packages" sh -ec './scripts/debian-system.sh build 13
  for arch in amd64 arm64 armhf; do ./scripts/package.sh --release 13 --arch "$arch"; done'
debian13_packages=$!
background "minimal systems, guests' kernels" sh -ec './scripts/guest-files.sh
  for system in "12 amd64" "13 amd64" "13 arm64" "13 armhf"; do ./scripts/debian-system.sh base $system; done'
minimal_systems=$!

began "default: build"
configure_preset default >/dev/null
cmake --build --preset default
ended "default: build"
build_behind asan
tests_of default
built asan
build_behind tsan
tests_of asan
built tsan
build_behind windows
tests_of tsan
built windows
build_behind arm64
tests_of windows
began "Debian 12 and Windows packages"
debs12_amd64=$(./scripts/package.sh --release 12 | tail -n 2)
# shellcheck disable=SC2086
tests/package/check_package.sh $debs12_amd64 build/default/tools/receiver_sim
windows_packages=$(./scripts/package.sh --windows | tail -n 2)
msi=$(echo "$windows_packages" | head -n 1)
zip=$(echo "$windows_packages" | tail -n 1)
tests/package/check_windows_package.sh "$msi" "$zip" build/default/tools/receiver_sim build/windows/tests/win32/dd_wine_idle.exe
ended "Debian 12 and Windows packages"
# The Raspberry Pi's: cross-built, every test and the package's console check
# run under qemu-user.
built arm64
build_behind armhf
tests_of arm64
pi_package arm64
built armhf
tests_of armhf
pi_package armhf

# Debian 13's packages checked; then every package of both releases
# installed where it belongs (Debian 12's Raspberry Pi packages run from
# their files above: their systems would not fit the time), and all
# versions the same.
began "Debian 13 packages checked"
finish "$debian13_packages" "Debian 13 packages"
for arch in amd64 arm64 armhf; do
  # The check's package first, as the checks take them (ls would sort it second).
  # shellcheck disable=SC2046
  tests/package/check_package.sh $(echo build/package/dozedodur-check_*~deb13_"$arch".deb build/package/doze-dodur_*~deb13_"$arch".deb) \
    build/default/tools/receiver_sim
done
ended "Debian 13 packages checked"
began "package installs"
finish "$minimal_systems" "minimal systems, guests' kernels"
# shellcheck disable=SC2086
tests/package/check_install.sh both $debs12_amd64 build/default/tools/receiver_sim
for arch in amd64 arm64 armhf; do
  # shellcheck disable=SC2046
  tests/package/check_install.sh both $(echo build/package/dozedodur-check_*~deb13_"$arch".deb build/package/doze-dodur_*~deb13_"$arch".deb) \
    build/default/tools/receiver_sim
done
tests/package/check_install.sh alone build/package/dozedodur-check_*~deb13_arm64.deb
# shellcheck disable=SC2086
tests/package/check_install.sh upgrade "$(tests/package/old_package.sh | tail -n 1)" $debs12_amd64
tests/package/check_versions.sh build/default "$msi" "$zip" build/package/*.deb
ended "package installs"
# Real serial drivers (8250, ftdi_sio, the Pi's PL011) in QEMU guests, on the
# builds above.
began guests
./scripts/guests.sh
ended guests
began fuzz
./scripts/fuzz-replay.sh
ended fuzz
