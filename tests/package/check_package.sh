#!/bin/sh
# Checks the Debian package that scripts/package.sh built: its name, its
# files, its computed dependencies, lintian with no errors, the menu entry
# valid, the manual pages readable, every binary built for the package's
# architecture, and the console check run from the package's own files: its
# help, its version, and one 4800-baud verdict on the receiver simulator. A
# Raspberry Pi's package runs under qemu-user with the target's libraries of
# this machine.
# Usage: check_package.sh PACKAGE.deb SIMULATOR
set -eu
deb=$1
simulator=$2
fail() { echo "package: FAILED: $*" >&2; exit 1; }

name=$(basename "$deb")
version=$(dpkg-deb -f "$deb" Version)
arch=$(dpkg-deb -f "$deb" Architecture)
[ "$name" = "doze-dodur_${version}_${arch}.deb" ] || fail "file name $name, expected doze-dodur_${version}_${arch}.deb"

expected="
./usr/bin/Tarnel_DozeDodur
./usr/bin/dozedodur-check
./usr/share/applications/doze-dodur.desktop
./usr/share/doc/doze-dodur/changelog.gz
./usr/share/doc/doze-dodur/copyright
./usr/share/icons/hicolor/128x128/apps/doze-dodur.png
./usr/share/icons/hicolor/256x256/apps/doze-dodur.png
./usr/share/icons/hicolor/32x32/apps/doze-dodur.png
./usr/share/icons/hicolor/48x48/apps/doze-dodur.png
./usr/share/icons/hicolor/64x64/apps/doze-dodur.png
./usr/share/man/man1/Tarnel_DozeDodur.1.gz
./usr/share/man/man1/dozedodur-check.1.gz"
files=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sort)
[ "$files" = "$(echo "$expected" | sed '/^$/d' | sort)" ] || fail "the package holds:
$files"

depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libqt6widgets6 libjpeg62-turbo; do
  case "$depends" in *"$library"*) ;; *) fail "Depends lacks $library: $depends" ;; esac
done

lintian_out=$(lintian --fail-on error "$deb" 2>&1) || fail "lintian:
$lintian_out"
echo "package: lintian: ${lintian_out:-no tags}" >&2

root=$(mktemp -d "${TMPDIR:-/tmp}/doze-dodur-package.XXXXXX")
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/doze-dodur.desktop" || fail "desktop-file-validate"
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

check="$emulator $root/usr/bin/dozedodur-check"
$check --help | grep -q "Exit codes" || fail "the packaged dozedodur-check gives no help"
said=$($check --version) || fail "the packaged dozedodur-check --version ended with code $?"
[ "$said" = "dozedodur-check $version" ] || fail "the packaged dozedodur-check --version says \"$said\", the package $version"

# One power-up of a 4800-baud receiver, its pseudo-terminal mapped as COM1.
# shellcheck source=tests/package/simulator_verdict.sh
. "$(dirname "$0")/simulator_verdict.sh"
trap 'exec 3>&-; kill "${simulator_pid:-}" 2>/dev/null || true; rm -rf "$root"' EXIT
start_simulator "$simulator" "$root"
expect_4800_verdict "$root" "the packaged dozedodur-check" \
  env DOZEDODUR_PORTS="COM1=$device" DOZEDODUR_LOCK_DIR="$root" $check --port COM1 --timeout 60
echo "package: $name passes" >&2
