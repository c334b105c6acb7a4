#!/bin/sh
# Builds the Debian package: build/package/doze-dodur_<version>_<arch>.deb,
# whose path is the last line printed. Without --arch it is this machine's,
# from the default build; --arch arm64 or --arch armhf makes the Raspberry
# Pi's from the cross-built preset of that name, its dependencies read from
# the target's libraries.
# Install it with: sudo apt install ./build/package/doze-dodur_<version>_<arch>.deb
#
# --windows: the Windows installer and zip from the windows preset instead,
# build/package/doze-dodur_<version>_x64.msi and .zip, their paths the last
# two lines printed.
set -eu
cd "$(dirname "$0")/.."
usage="usage: scripts/package.sh [--arch arm64|armhf | --windows]"
arch=$(dpkg --print-architecture)
preset=default
case "$#:${1:-}" in
  0:) ;;
  1:--windows)
    cmake --preset windows >/dev/null
    cmake --build --preset windows --target windows_packages >&2
    version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/windows/CMakeCache.txt)
    mkdir -p build/package
    rm -f build/package/doze-dodur_*_x64.msi build/package/doze-dodur_*_x64.zip
    for suffix in msi zip; do
      cp "build/windows/packaging/windows/doze-dodur_${version}_x64.$suffix" build/package/
      echo "build/package/doze-dodur_${version}_x64.$suffix"
    done
    exit 0 ;;
  2:--arch)
    case "$2" in
      arm64 | armhf) arch=$2 preset=$2 ;;
      "$arch") ;;
      *) echo "package: no preset builds for $2; $usage" >&2; exit 2 ;;
    esac ;;
  *) echo "$usage" >&2; exit 2 ;;
esac
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" --target Tarnel_DozeDodur dozedodur-check package_documents
rm -f build/package/doze-dodur_*_"$arch".deb
# dpkg-shlibdeps reads the binaries and finds their libraries as the target's.
DEB_HOST_ARCH=$arch cpack --config "build/$preset/CPackConfig.cmake" -B build/package \
  -D CPACK_DEBIAN_PACKAGE_ARCHITECTURE="$arch" >&2
ls build/package/doze-dodur_*_"$arch".deb
