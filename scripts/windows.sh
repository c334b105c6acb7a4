#!/bin/sh
# Builds the Windows programs with mingw-w64 (build/windows): the serial port
# and packet libraries and their tests, which run under Wine with
#   ctest --preset windows
set -eu
cd "$(dirname "$0")/.."
./scripts/bootstrap.sh
cmake --preset windows >/dev/null
cmake --build --preset windows
