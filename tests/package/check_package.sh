#!/bin/sh
# Checks the two Debian packages of one build of scripts/package.sh:
# dozedodur-check (the console check) and doze-dodur (the window): their
# names and versions (the project's with the release they were built on),
# their files, their dependencies (the check's on the C and C++ runtime
# alone; the window's on Qt, libjpeg and the check of the same version), the
# check's Breaks and Replaces of doze-dodur 0.1, which held both programs,
# lintian with no errors, the menu entry valid, the manual pages readable,
# every binary built for the packages' architecture. On this machine's own
# release the console check then runs from the package's own files: its
# help, its version, and one 4800-baud verdict on the receiver simulator (a
# Raspberry Pi's under qemu-user with the target's libraries of this
# machine); check_install.sh runs them all in a system of their release.
# Usage: check_package.sh CHECK.deb WINDOW.deb SIMULATOR
set -eu
check_deb=$1
window_deb=$2
simulator=$3
fail() { echo "package: FAILED: $*" >&2; exit 1; }

version=$(dpkg-deb -f "$check_deb" Version)
arch=$(dpkg-deb -f "$check_deb" Architecture)
upstream=${version%~deb*}
release=${version#"$upstream~deb"}
case "$release" in 12 | 13) ;; *) fail "version $version names no Debian release (~deb12, ~deb13)" ;; esac
for deb in "$check_deb" "$window_deb"; do
  name=$(dpkg-deb -f "$deb" Package)
  [ "$(basename "$deb")" = "${name}_${version}_${arch}.deb" ] || fail "file name $(basename "$deb"), expected ${name}_${version}_${arch}.deb"
  [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "$name has version $(dpkg-deb -f "$deb" Version), $(basename "$check_deb") $version"
done
[ "$(dpkg-deb -f "$check_deb" Package)" = dozedodur-check ] || fail "$(basename "$check_deb") is not dozedodur-check"
[ "$(dpkg-deb -f "$window_deb" Package)" = doze-dodur ] || fail "$(basename "$window_deb") is not doze-dodur"

# What each package holds.
expect_files() {
  files=$(dpkg-deb --fsys-tarfile "$1" | tar -t | grep -v '/$' | sort)
  [ "$files" = "$(echo "$2" | sed '/^$/d' | sort)" ] || fail "$(basename "$1") holds:
$files"
}
expect_files "$check_deb" "
./usr/bin/dozedodur-check
./usr/share/doc/dozedodur-check/README.md
./usr/share/doc/dozedodur-check/changelog.gz
./usr/share/doc/dozedodur-check/copyright
./usr/share/man/man1/dozedodur-check.1.gz"
expect_files "$window_deb" "
./usr/bin/Tarnel_DozeDodur
./usr/share/applications/doze-dodur-health.desktop
./usr/share/applications/doze-dodur.desktop
./usr/share/doc/doze-dodur/README.md
./usr/share/doc/doze-dodur/changelog.gz
./usr/share/doc/doze-dodur/copyright
./usr/share/icons/hicolor/128x128/apps/doze-dodur.png
./usr/share/icons/hicolor/256x256/apps/doze-dodur.png
./usr/share/icons/hicolor/32x32/apps/doze-dodur.png
./usr/share/icons/hicolor/48x48/apps/doze-dodur.png
./usr/share/icons/hicolor/64x64/apps/doze-dodur.png
./usr/share/man/man1/Tarnel_DozeDodur.1.gz"

# The check needs the C and C++ runtime and nothing else: no toolkit on a
# computer with no screen.
others=$(dpkg-deb -f "$check_deb" Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//' | grep -Evx 'libc6|libgcc-s1|libstdc\+\+6' || true)
[ -z "$others" ] || fail "dozedodur-check depends on more than the C and C++ runtime: $(dpkg-deb -f "$check_deb" Depends)"
for field in Breaks Replaces; do
  [ "$(dpkg-deb -f "$check_deb" "$field")" = "doze-dodur (<< $upstream~)" ] ||
    fail "dozedodur-check's $field is \"$(dpkg-deb -f "$check_deb" "$field")\", not doze-dodur (<< $upstream~)"
done
depends=$(dpkg-deb -f "$window_deb" Depends)
for library in libc6 libqt6widgets6 libjpeg62-turbo "dozedodur-check (= $version)"; do
  case "$depends" in *"$library"*) ;; *) fail "doze-dodur's Depends lacks $library: $depends" ;; esac
done

for deb in "$check_deb" "$window_deb"; do
  lintian_out=$(lintian --fail-on error "$deb" 2>&1) || fail "lintian:
$lintian_out"
  echo "package: lintian $(basename "$deb"): ${lintian_out:-no tags}" >&2
done

root=$(mktemp -d "${TMPDIR:-/tmp}/doze-dodur-package.XXXXXX")
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$check_deb" "$root"
dpkg-deb -x "$window_deb" "$root"
for entry in doze-dodur.desktop doze-dodur-health.desktop; do
  desktop-file-validate "$root/usr/share/applications/$entry" || fail "desktop-file-validate $entry"
done
for page in "$root"/usr/share/man/man1/*.1.gz; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
done

case "$arch" in
  amd64) machine="Advanced Micro Devices X86-64" emulator="" ;;
  arm64) machine="AArch64" emulator=qemu-aarch64-static ;;
  armhf) machine="ARM" emulator=qemu-arm-static ;;
  *) fail "no check knows architecture $arch" ;;
esac
for binary in "$root"/usr/bin/*; do
  seen=$(LC_ALL=C readelf -h "$binary" | sed -n 's/^ *Machine: *//p')
  [ "$seen" = "$machine" ] || fail "$(basename "$binary") is built for $seen, not $machine"
done
# armhf is the hard-float ABI: a soft-float binary would not start on it.
if [ "$arch" = armhf ]; then
  LC_ALL=C readelf -h "$root/usr/bin/dozedodur-check" | grep -q "hard-float ABI" || fail "dozedodur-check is not hard-float"
fi

# Another release's programs need that release's libraries: check_install.sh.
if [ "$release" != "$(. /etc/os-release && echo "${VERSION_ID:-}")" ]; then
  echo "package: $(basename "$check_deb") and $(basename "$window_deb") pass (their programs run in check_install.sh)" >&2
  exit 0
fi
check="$emulator $root/usr/bin/dozedodur-check"
$check --help | grep -q "Exit codes" || fail "the packaged dozedodur-check gives no help"
said=$($check --version) || fail "the packaged dozedodur-check --version ended with code $?"
[ "$said" = "dozedodur-check $upstream" ] || fail "the packaged dozedodur-check --version says \"$said\", the package $version"

# One power-up of a 4800-baud receiver, its pseudo-terminal mapped as COM1.
# shellcheck source=tests/package/simulator_verdict.sh
. "$(dirname "$0")/simulator_verdict.sh"
trap 'exec 3>&-; kill "${simulator_pid:-}" 2>/dev/null || true; rm -rf "$root"' EXIT
start_simulator "$simulator" "$root"
expect_verdict "$root" "the packaged dozedodur-check" 4800 \
  env DOZEDODUR_PORTS="COM1=$device" DOZEDODUR_LOCK_DIR="$root" $check --port COM1 --timeout 60
echo "package: $(basename "$check_deb") and $(basename "$window_deb") pass" >&2
