#!/bin/sh
# Checks the Debian package that scripts/package.sh built: its name, its
# files, its computed dependencies, lintian with no errors, the menu entry
# valid, the manual pages readable, and the console check runnable from the
# package's own files.
# Usage: check_package.sh PACKAGE.deb
set -eu
deb=$1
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
"$root/usr/bin/dozedodur-check" --help | grep -q "Exit codes" || fail "the packaged dozedodur-check gives no help"
echo "package: $name passes" >&2
