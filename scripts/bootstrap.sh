#!/bin/sh
# Installs the Debian packages the build, the tests and the demo need.
# Idempotent: when everything is present it only runs dpkg-query and returns.
set -eu

PACKAGES="
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libjpeg62-turbo-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xauth xdotool x11-utils openbox imagemagick at-spi2-core python3-pyatspi dbus-x11
  fonts-dejavu-core fonts-dejavu-extra
  dpkg-dev lintian desktop-file-utils man-db
  g++-mingw-w64-x86-64-posix wine64 wine fonts-wine python3
"
# Cross-building for the Raspberry Pi: Debian's cross compilers, the
# target's libraries installed beside ours, and qemu-user for its tests.
FOREIGN_ARCHITECTURES="arm64 armhf"
PACKAGES="$PACKAGES crossbuild-essential-arm64 crossbuild-essential-armhf qemu-user-static"
for arch in $FOREIGN_ARCHITECTURES; do
  PACKAGES="$PACKAGES qt6-base-dev:$arch libjpeg62-turbo-dev:$arch libgtest-dev:$arch libgmock-dev:$arch"
done

# The test guests (tests/guests/, scripts/guests.sh): QEMU for both
# machines, busybox and cpio for their initramfs. Their kernels are fetched
# into the build tree by scripts/guest-files.sh.
PACKAGES="$PACKAGES qemu-system-x86 qemu-system-arm busybox-static cpio"

missing=""
for p in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done

if [ -n "$missing" ]; then
  echo "bootstrap: installing$missing" >&2
  if [ "$(id -u)" -ne 0 ]; then
    echo "bootstrap: missing packages need root: apt-get install$missing" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  for arch in $FOREIGN_ARCHITECTURES; do
    dpkg --print-foreign-architectures | grep -qx "$arch" || dpkg --add-architecture "$arch"
  done
  apt-get update -qq
  # shellcheck disable=SC2086
  apt-get install -y -qq --no-install-recommends $missing >/dev/null
fi
