#!/bin/sh
# Installs the Debian packages that a command needs:
#   scripts/bootstrap.sh demo   what ./scripts/run.sh needs: build and start
#                               the window on the simulator (under Xvfb
#                               where there is no display)
#   scripts/bootstrap.sh test   what ./scripts/test.sh needs: the demo's
#                               packages and every test's
# Idempotent: when everything is present it only runs dpkg-query and returns.
set -eu
usage="usage: scripts/bootstrap.sh demo|test"

# The demo: compiler, CMake, Ninja, Qt and libjpeg for the window.
DEMO_PACKAGES="
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libjpeg62-turbo-dev fonts-dejavu-core
"
# The demo without a display (scripts/demo.sh): Xvfb, the accessibility
# bridge, xdotool and ImageMagick's screenshots, and python3 for the watcher
# that prints the window's boxes. The tests run under Xvfb too.
HEADLESS_PACKAGES="
  xvfb xauth xdotool at-spi2-core python3-pyatspi dbus-x11 imagemagick python3
"

# The test command alone (and scripts/measure-first-run.sh: debootstrap; the
# package checks' minimal Debian systems: mmdebstrap, and arch-test, with
# which it tells that ARM programs run). Add a test's packages here, under
# what needs them.
TEST_PACKAGES="
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang libclang-rt-14-dev
  x11-utils openbox fonts-dejavu-extra
  dpkg-dev lintian desktop-file-utils man-db
  g++-mingw-w64-x86-64-posix wine64 wine fonts-wine
  wixl msitools
  debootstrap
  mmdebstrap arch-test
  librsvg2-bin
"
# The compiler cache the test command's builds share with the machine's
# other clones (scripts/compiler-cache.sh).
TEST_PACKAGES="$TEST_PACKAGES ccache"
# Cross-building for the Raspberry Pi: Debian's cross compilers, the
# target's libraries installed beside ours, and qemu-user for its tests.
FOREIGN_ARCHITECTURES="arm64 armhf"
TEST_PACKAGES="$TEST_PACKAGES crossbuild-essential-arm64 crossbuild-essential-armhf qemu-user-static"
for arch in $FOREIGN_ARCHITECTURES; do
  TEST_PACKAGES="$TEST_PACKAGES qt6-base-dev:$arch libjpeg62-turbo-dev:$arch libgtest-dev:$arch libgmock-dev:$arch"
done

# The test guests (tests/guests/, scripts/guests.sh): QEMU for both
# machines, busybox and cpio for their initramfs. Their kernels are fetched
# into the build tree by scripts/guest-files.sh.
TEST_PACKAGES="$TEST_PACKAGES qemu-system-x86 qemu-system-arm busybox-static cpio"

purpose=${1:-}
case "$#:$purpose" in
  1:demo)
    packages=$DEMO_PACKAGES
    [ -n "${DISPLAY:-}" ] || packages="$packages $HEADLESS_PACKAGES" ;;
  1:test) packages="$DEMO_PACKAGES $HEADLESS_PACKAGES $TEST_PACKAGES" ;;
  *) echo "$usage" >&2; exit 2 ;;
esac

missing=""
for p in $packages; do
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
    case "$missing" in
      *":$arch"*) dpkg --print-foreign-architectures | grep -qx "$arch" || dpkg --add-architecture "$arch" ;;
    esac
  done
  apt-get update -qq
  # shellcheck disable=SC2086
  apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends $missing >/dev/null
fi
