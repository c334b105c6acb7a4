#!/bin/sh
# Builds the Debian packages of one Debian release for one architecture:
#   build/package/dozedodur-check_<version>~deb<release>_<arch>.deb
#   build/package/doze-dodur_<version>~deb<release>_<arch>.deb
# their paths the last two lines printed, in that order.
#   --release 12|13   the Debian release (default: this machine's). Each is
#                     built with that release's compiler and libraries: on
#                     this machine when it runs that release, otherwise in
#                     a build system of that release made once with
#                     scripts/debian-system.sh (root and the network)
#   --arch amd64|arm64|armhf
#                     the architecture (default: amd64); arm64 and armhf,
#                     the Raspberry Pi's, are cross-built, their
#                     dependencies read from the target's libraries
# On this machine's release the default, arm64 and armhf presets build them.
# Install with: sudo apt install ./build/package/doze-dodur_<...>_<arch>.deb
# ./build/package/dozedodur-check_<...>_<arch>.deb (a headless computer
# takes dozedodur-check alone).
#
# --windows: the Windows installer and zip from the windows preset instead,
# build/package/doze-dodur_<version>_x64.msi and .zip, their paths the last
# two lines printed.
set -eu
cd "$(dirname "$0")/.."
usage="usage: scripts/package.sh [--release 12|13] [--arch amd64|arm64|armhf] | --windows"
if [ "$*" = --windows ]; then
  cmake --preset windows >/dev/null
  cmake --build --preset windows --target windows_packages >&2
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/windows/CMakeCache.txt)
  mkdir -p build/package
  rm -f build/package/doze-dodur_*_x64.msi build/package/doze-dodur_*_x64.zip
  for suffix in msi zip; do
    cp "build/windows/packaging/windows/doze-dodur_${version}_x64.$suffix" build/package/
    echo "build/package/doze-dodur_${version}_x64.$suffix"
  done
  exit 0
fi

here=$(. /etc/os-release && echo "${VERSION_ID:-}")
release=$here
arch=amd64
while [ "$#" -gt 0 ]; do
  case "$1:${2:-}" in
    --release:12 | --release:13) release=$2 ;;
    --arch:amd64 | --arch:arm64 | --arch:armhf) arch=$2 ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
  shift 2
done
case "$release" in
  12 | 13) ;;
  *) echo "package: this machine runs Debian release \"$release\": say --release 12 or 13; $usage" >&2; exit 2 ;;
esac
[ "$(dpkg --print-architecture)" = amd64 ] || { echo "package: builds on amd64 only" >&2; exit 2; }

targets="Tarnel_DozeDodur dozedodur-check package_documents"
system=""
# Runs a command here, or in the build system with this folder at the same path.
at_build() {
  if [ -z "$system" ]; then
    "$@"
  else
    ./scripts/in-system.sh "$system" --bind "$PWD" sh -c 'cd "$1" && shift && exec "$@"' package "$PWD" "$@"
  fi
}
if [ "$release" = "$here" ]; then
  preset=$arch
  [ "$arch" != amd64 ] || preset=default
  folder=build/$preset
  cmake --preset "$preset" >/dev/null
  # shellcheck disable=SC2086
  cmake --build --preset "$preset" --target $targets >&2
else
  # The programs alone, in the build system of that release.
  system=$(./scripts/debian-system.sh build "$release" | tail -n 1)
  folder=build/deb$release-$arch
  toolchain=""
  case "$arch" in
    arm64) toolchain=-DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake ;;
    armhf) toolchain=-DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabihf.cmake ;;
  esac
  at_build cmake -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDD_BUILD_TESTS=OFF -DDD_BUILD_BENCH=OFF $toolchain >/dev/null
  # shellcheck disable=SC2086
  at_build cmake --build "$folder" --target $targets >&2
fi
mkdir -p build/package
# CPack works in the build's own folder, so that builds for other releases
# and architectures may package at the same time. dpkg-shlibdeps reads the
# binaries and finds their libraries as the target's.
rm -rf "$folder/debian-packages"
at_build env DEB_HOST_ARCH="$arch" cpack --config "$folder/CPackConfig.cmake" -B "$folder/debian-packages" \
  -D CPACK_DEBIAN_PACKAGE_ARCHITECTURE="$arch" >&2
for name in dozedodur-check doze-dodur; do
  rm -f build/package/"${name}"_*~deb"${release}_$arch".deb
  mv "$folder/debian-packages/${name}"_*~deb"${release}_$arch".deb build/package/
  ls build/package/"${name}"_*~deb"${release}_$arch".deb
done
