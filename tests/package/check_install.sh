#!/bin/sh
# Installs the Debian packages into a minimal Debian system of their release
# and architecture (scripts/debian-system.sh base, unpacked afresh under
# build/installs/ and removed after), apt resolving their dependencies from
# Debian's registry as `apt-get install ./x.deb` does; an ARM system runs
# under qemu-user. Then, in that system:
#   both CHECK.deb WINDOW.deb SIMULATOR
#       dozedodur-check --version; a verdict at 4800 and at 38400 baud from
#       the receiver simulator (run here) on a pseudo-terminal; the window
#       started on Qt's offscreen platform shows its instruction box and
#       ends with code 0 on SIGTERM
#   alone CHECK.deb
#       the console check by itself: lists the packages apt brought with it
#       and fails if any is Qt's or X11's; dozedodur-check --version
#   upgrade OLD.deb CHECK.deb WINDOW.deb
#       OLD.deb (doze-dodur 0.1, both programs in one package) installed,
#       then both packages over it: both at their version, no file of 0.1
#       left that no package holds, every packaged file in place
# Recommended packages are left out: the minimal install.
# Needs root and the network. Prints what it did on standard error.
set -eu
cd "$(dirname "$0")/../.."
usage="usage: check_install.sh both CHECK.deb WINDOW.deb SIMULATOR | alone CHECK.deb | upgrade OLD.deb CHECK.deb WINDOW.deb"
fail() { echo "install: FAILED: $*" >&2; exit 1; }
# shellcheck source=tests/package/simulator_verdict.sh
. tests/package/simulator_verdict.sh

mode=${1:-}
case "$#:$mode" in
  4:both) debs="$2 $3" simulator=$4 ;;
  2:alone) debs=$2 ;;
  4:upgrade) debs="$3 $4" old=$2 ;;
  *) echo "$usage" >&2; exit 2 ;;
esac
first=${debs%% *}
version=$(dpkg-deb -f "$first" Version)
arch=$(dpkg-deb -f "$first" Architecture)
upstream=${version%~deb*}
release=${version#"$upstream~deb"}

base=$(./scripts/debian-system.sh base "$release" "$arch" | tail -n 1)
mkdir -p build/installs
work=$(mktemp -d "$PWD/build/installs/deb$release-$arch-$mode.XXXXXX")
root=$work/root
cleanup() {
  exec 3>&- 2>/dev/null || true
  [ -z "${simulator_pid:-}" ] || kill "$simulator_pid" 2>/dev/null || true
  [ -z "${window_pid:-}" ] || kill -KILL "$window_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP
mkdir "$root"
tar -xf "$base" -C "$root" --numeric-owner
cp /etc/resolv.conf "$root/etc/resolv.conf"
mkdir "$root/debs"
inside() { ./scripts/in-system.sh "$root" "$@"; }
installed() { inside dpkg-query -W -f '${Package}:${Architecture} ${Version}\n' | sort; }
# The downloads are kept beside the system (in the systems' cache) for the
# installs of its release and architecture, one at a time.
archives=$(dirname "$(readlink -f "$base")")/deb$release-$arch.archives
mkdir -p "$archives/partial"
apt_install() {
  # The lists as the system was made, fetched again when it kept none.
  ls "$root"/var/lib/apt/lists/*_Packages >/dev/null 2>&1 || inside apt-get -q update >"$work/apt.log" 2>&1 ||
    fail "apt-get update: $(tail -n 5 "$work/apt.log")"
  names=""
  for deb in "$@"; do
    cp "$deb" "$root/debs/"
    names="$names /debs/$(basename "$deb")"
  done
  started=$(date +%s)
  # shellcheck disable=SC2086
  flock "$archives.lock" ./scripts/in-system.sh "$root" --bind "$archives" env DEBIAN_FRONTEND=noninteractive \
    apt-get -y -q --no-install-recommends \
    -o Acquire::Retries=5 -o Dir::Cache::Archives="$archives/" install $names >"$work/apt.log" 2>&1 ||
    fail "apt-get install$names: $(tail -n 20 "$work/apt.log")"
  echo "install: apt-get install$names in $(($(date +%s) - started)) s" >&2
}
expect_version() {
  said=$(inside dozedodur-check --version) || fail "dozedodur-check --version ended with code $?"
  [ "$said" = "dozedodur-check $upstream" ] || fail "dozedodur-check --version says \"$said\", the package $version"
  echo "install: $said" >&2
}

case "$mode" in
both)
  # shellcheck disable=SC2086
  apt_install $debs
  expect_version
  # A simulator of its own for each power-up, as for any first check: a
  # second check on the same pseudo-terminal has been seen to miss the
  # power-up line now and then.
  for rate in 4800 38400; do
    mkdir "$work/$rate"
    start_simulator "$simulator" "$work/$rate"
    expect_verdict "$work/$rate" "the installed dozedodur-check" "$rate" inside env DOZEDODUR_PORTS="COM1=$device" \
      DOZEDODUR_LOCK_DIR=/tmp dozedodur-check --port COM1 --timeout 60
    exec 3>&-
    kill "$simulator_pid"
    wait "$simulator_pid" || true
    simulator_pid=""
    echo "install: a $rate-baud verdict" >&2
  done
  # The window: its box said on standard error once it is up, and SIGTERM
  # ends it cleanly. Under qemu-user it takes its time.
  # Started by itself, not through a function: its process is the window's.
  ./scripts/in-system.sh "$root" env QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES=dozedodur.boxes.debug=true \
    XDG_RUNTIME_DIR=/tmp DOZEDODUR_LOCK_DIR=/tmp Tarnel_DozeDodur 2>"$work/window" &
  window_pid=$!
  tries=0
  until grep -qs "dozedodur.boxes: shown: Informationen:" "$work/window"; do
    tries=$((tries + 1))
    [ "$tries" -le 3000 ] && kill -0 "$window_pid" 2>/dev/null || fail "the window showed no instruction box: $(cat "$work/window")"
    sleep 0.1
  done
  kill -TERM "$window_pid"
  code=0
  wait "$window_pid" || code=$?
  window_pid=""
  [ "$code" -eq 0 ] || fail "the window ended with code $code on SIGTERM: $(cat "$work/window")"
  echo "install: the window showed its instruction box and ended with code 0 on SIGTERM" >&2 ;;
alone)
  installed >"$work/before"
  # shellcheck disable=SC2086
  apt_install $debs
  installed >"$work/after"
  brought=$(comm -13 "$work/before" "$work/after" | grep -v '^dozedodur-check:' || true)
  echo "install: apt brought $(echo "$brought" | grep -c .) packages with dozedodur-check${brought:+:}" >&2
  [ -z "$brought" ] || echo "$brought" | sed 's/^/install:   /' >&2
  toolkit=$(echo "$brought" | grep -E '^(lib)?qt|^libx(11|cb|au|dmcp|ext|render|fixes|randr|cursor|i6|kb|shmfence)|^x11-|^xserver|^libgl|^libegl|^libwayland' || true)
  [ -z "$toolkit" ] || fail "dozedodur-check brought Qt or X11: $toolkit"
  expect_version ;;
upgrade)
  apt_install "$old"
  old_version=$(dpkg-deb -f "$old" Version)
  dpkg-deb --fsys-tarfile "$old" | tar -t | sed -n 's|^\./|/|; /[^/]$/p' | sort >"$work/old-files"
  # shellcheck disable=SC2086
  apt_install $debs
  states=$(installed | grep -E '^(doze-dodur|dozedodur-check):')
  [ "$states" = "doze-dodur:$arch $version
dozedodur-check:$arch $version" ] || fail "after the upgrade from $old_version: $states"
  audit=$(inside dpkg --audit) && [ -z "$audit" ] || fail "dpkg --audit: $audit"
  for package in dozedodur-check doze-dodur; do
    broken=$(inside dpkg --verify "$package") || fail "dpkg --verify $package: $broken"
    [ -z "$broken" ] || fail "files of $package are not as packaged: $broken"
  done
  # Every file of 0.1 is held by a package of the new version, or gone.
  inside dpkg-query -L dozedodur-check doze-dodur | sort -u >"$work/new-files"
  while read -r file; do
    grep -qxF "$file" "$work/new-files" || [ ! -e "$root$file" ] || fail "$file of $old_version is left, held by no package"
  done <"$work/old-files"
  [ "$(inside dpkg-query -S /usr/bin/dozedodur-check)" = "dozedodur-check: /usr/bin/dozedodur-check" ] ||
    fail "/usr/bin/dozedodur-check is not dozedodur-check's: $(inside dpkg-query -S /usr/bin/dozedodur-check)"
  expect_version
  echo "install: doze-dodur $old_version upgraded to $version, nothing left behind" >&2 ;;
esac
