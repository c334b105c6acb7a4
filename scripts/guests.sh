#!/bin/sh
# Runs the console check and the window on real Linux serial drivers in two
# QEMU guests (tests/guests/): an x86-64 guest with the 8250 driver on a
# 16550A and ftdi_sio on an FTDI adapter, and an arm64 guest with the Pi's
# PL011 driver and ftdi_sio on xHCI. Builds what the guests need (the default
# build's check, window and simulator, the arm64 build's check) and fetches
# the kernels with apt when they are missing. Each scenario is told as PASS, FAIL or XFAIL
# with its name; exits non-zero when one fails that is not listed in
# tests/guests/expected-failures.txt.
set -eu
cd "$(dirname "$0")/.."
./scripts/guest-files.sh
cmake --preset default >/dev/null
cmake --build --preset default --target dozedodur-check receiver_sim Tarnel_DozeDodur
cmake --preset arm64 >/dev/null
cmake --build --preset arm64 --target dozedodur-check
status=0
python3 tests/guests/amd64_test.py build/default build/guests || status=1
python3 tests/guests/arm64_test.py build/arm64 build/default build/guests || status=1
exit $status
