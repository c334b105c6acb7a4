#!/bin/sh
# Fails when any version that the packages carry differs from the CMake
# project's: each Debian package's field and file name (the project's
# version with the Debian release it was built on, ~deb12 or ~deb13), the
# MSI's product version and file name, the zip's file name, and the version
# resources (numbers and texts) of both Windows programs in the MSI. The
# programs' own --version is checked where they run: check_package.sh and
# check_install.sh (Linux) and check_windows_package.sh (under Wine).
# Usage: check_versions.sh CMAKE_BUILD_DIR PACKAGE.msi PACKAGE.zip PACKAGE.deb...
set -eu
build=$1
msi=$2
zip=$3
shift 3
[ "$#" -gt 0 ] || fail "no Debian package given"
fail() { echo "versions: FAILED: $*" >&2; exit 1; }

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "$build/CMakeCache.txt holds no project version"
# The resources' four numbers: 0.1 is 0, 1, 0, 0.
numbers=$(echo "$version.0.0.0" | cut -d. -f1-4 | sed 's/\./, /g')

work=$(mktemp -d "${TMPDIR:-/tmp}/doze-dodur-versions.XXXXXX")
trap 'rm -rf "$work"' EXIT
msiextract -C "$work" "$msi" >/dev/null

{
  echo "the CMake project	$version"
  # The release suffix is taken off the versions; what it must be: ~deb12 or ~deb13.
  for deb in "$@"; do
    echo "$(basename "$deb")'s Version field	$(dpkg-deb -f "$deb" Version | sed -n 's/~deb1[23]$//p')"
    echo "$(basename "$deb")'s file name	$(basename "$deb" | sed -n 's/^[a-z-]*_\([^_]*\)~deb1[23]_[^_]*\.deb$/\1/p')"
  done
  echo "the MSI's ProductVersion	$(msiinfo export "$msi" Property | tr -d '\r' | sed -n 's/^ProductVersion	//p')"
  echo "the MSI's file name	$(basename "$msi" | sed -n 's/^doze-dodur_\(.*\)_x64\.msi$/\1/p')"
  echo "the zip's file name	$(basename "$zip" | sed -n 's/^doze-dodur_\(.*\)_x64\.zip$/\1/p')"
  for exe in Tarnel_DozeDodur.exe dozedodur-check.exe; do
    resources=$(x86_64-w64-mingw32-windres -i "$(find "$work" -name "$exe")" -O rc)
    for field in FILEVERSION PRODUCTVERSION; do
      shown=$(echo "$resources" | sed -n "s/^ *$field //p")
      # The numbers stand for the version when they are its numbers.
      [ "$shown" = "$numbers" ] && shown=$version
      echo "$exe's $field	$shown"
    done
    for value in FileVersion ProductVersion; do
      echo "$exe's $value	$(echo "$resources" | sed -n "s/^ *VALUE \"$value\", \"\(.*\)\"/\1/p")"
    done
  done
} >"$work/versions"

if awk -F '\t' -v v="$version" '$2 != v { bad = 1 } END { exit !bad }' "$work/versions"; then
  fail "the versions disagree:
$(cat "$work/versions")"
fi
echo "versions: all $(wc -l <"$work/versions") read $version" >&2
