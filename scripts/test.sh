#!/bin/sh
# Builds everything and runs every test: unit, window, simulator and
# end-to-end tests in the default build and again under the address+undefined
# and thread sanitizers, the Windows build's tests under Wine, the Debian
# package and the Windows installer and zip built and checked (the MSI
# installed, upgraded and removed under Wine) and every version the same,
# the arm64 and armhf builds with all their tests under qemu-user and their
# packages checked, the Debian 13 packages built in a Debian 13 build system,
# every package installed into a minimal system of its release and
# architecture (the check alone too, and the upgrade from 0.1), the console
# check and the window on real serial drivers in QEMU guests, then each fuzz
# target's corpus and a short fuzz run.
# Installs missing Debian packages first: the demo's and every test's.
set -eu
cd "$(dirname "$0")/.."
./scripts/bootstrap.sh test
# The minimal Debian systems of the package checks, made while the builds
# run (the network is most of their time), in a process group of their own
# that ends with this script.
mkdir -p build/systems
setsid sh -c './scripts/debian-system.sh build 13 &&
  for system in "12 amd64" "13 amd64" "13 arm64" "13 armhf"; do ./scripts/debian-system.sh base $system; done' \
  >build/systems/making.log 2>&1 &
systems=$!
trap 'kill -- "-$systems" 2>/dev/null || true' EXIT
for preset in default asan tsan windows; do
  echo "== $preset ==" >&2
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done
echo "== package ==" >&2
debs12_amd64=$(./scripts/package.sh --release 12 | tail -n 2)
# shellcheck disable=SC2086
tests/package/check_package.sh $debs12_amd64 build/default/tools/receiver_sim
echo "== windows package ==" >&2
windows_packages=$(./scripts/package.sh --windows | tail -n 2)
msi=$(echo "$windows_packages" | head -n 1)
zip=$(echo "$windows_packages" | tail -n 1)
tests/package/check_windows_package.sh "$msi" "$zip" build/default/tools/receiver_sim build/windows/tests/win32/dd_wine_idle.exe
# The Raspberry Pi's: cross-built, every test and the package's console check
# run under qemu-user.
for arch in arm64 armhf; do
  echo "== $arch ==" >&2
  cmake --preset "$arch" >/dev/null
  cmake --build --preset "$arch"
  ctest --preset "$arch"
  # shellcheck disable=SC2046
  tests/package/check_package.sh $(./scripts/package.sh --release 12 --arch "$arch" | tail -n 2) build/default/tools/receiver_sim
done
# Debian 13's packages, built in its build system; then every package of
# both releases installed where it belongs (Debian 12's Raspberry Pi
# packages run from their files above: their systems would not fit the
# time), and all versions the same.
echo "== Debian 13 packages ==" >&2
wait "$systems" || { cat build/systems/making.log >&2; echo "test: the minimal Debian systems were not made" >&2; exit 1; }
for arch in amd64 arm64 armhf; do
  # shellcheck disable=SC2046
  tests/package/check_package.sh $(./scripts/package.sh --release 13 --arch "$arch" | tail -n 2) build/default/tools/receiver_sim
done
echo "== package installs ==" >&2
# shellcheck disable=SC2086
tests/package/check_install.sh both $debs12_amd64 build/default/tools/receiver_sim
for arch in amd64 arm64 armhf; do
  # shellcheck disable=SC2046
  tests/package/check_install.sh both $(ls build/package/dozedodur-check_*~deb13_"$arch".deb build/package/doze-dodur_*~deb13_"$arch".deb) \
    build/default/tools/receiver_sim
done
tests/package/check_install.sh alone build/package/dozedodur-check_*~deb13_arm64.deb
# shellcheck disable=SC2086
tests/package/check_install.sh upgrade "$(tests/package/old_package.sh | tail -n 1)" $debs12_amd64
tests/package/check_versions.sh build/default "$msi" "$zip" build/package/*.deb
# Real serial drivers (8250, ftdi_sio, the Pi's PL011) in QEMU guests, on the
# builds above.
echo "== guests ==" >&2
./scripts/guests.sh
echo "== fuzz ==" >&2
./scripts/fuzz-replay.sh
