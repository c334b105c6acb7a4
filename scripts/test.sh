#!/bin/sh
# Builds everything and runs every test: unit, window, simulator and
# end-to-end tests in the default build and again under the address+undefined
# and thread sanitizers, the Windows build's tests under Wine, the Debian
# package and the Windows installer and zip built and checked (the MSI
# installed, upgraded and removed under Wine) and every version the same,
# the arm64 and armhf builds with all their tests under qemu-user and their
# packages checked, the console check and the window on real serial drivers
# in QEMU guests, then each fuzz target's corpus and a short fuzz run.
# Installs missing Debian packages first: the demo's and every test's.
set -eu
cd "$(dirname "$0")/.."
./scripts/bootstrap.sh test
for preset in default asan tsan windows; do
  echo "== $preset ==" >&2
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done
echo "== package ==" >&2
deb=$(./scripts/package.sh | tail -n 1)
tests/package/check_package.sh "$deb" build/default/tools/receiver_sim
echo "== windows package ==" >&2
windows_packages=$(./scripts/package.sh --windows | tail -n 2)
msi=$(echo "$windows_packages" | head -n 1)
zip=$(echo "$windows_packages" | tail -n 1)
tests/package/check_windows_package.sh "$msi" "$zip" build/default/tools/receiver_sim build/windows/tests/win32/dd_wine_idle.exe
tests/package/check_versions.sh build/default "$deb" "$msi" "$zip"
# The Raspberry Pi's: cross-built, every test and the package's console check
# run under qemu-user.
for arch in arm64 armhf; do
  echo "== $arch ==" >&2
  cmake --preset "$arch" >/dev/null
  cmake --build --preset "$arch"
  ctest --preset "$arch"
  tests/package/check_package.sh "$(./scripts/package.sh --arch "$arch" | tail -n 1)" build/default/tools/receiver_sim
done
# Real serial drivers (8250, ftdi_sio, the Pi's PL011) in QEMU guests, on the
# builds above.
echo "== guests ==" >&2
./scripts/guests.sh
echo "== fuzz ==" >&2
./scripts/fuzz-replay.sh
