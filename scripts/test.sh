#!/bin/sh
# Builds everything and runs every test: unit, window, end-to-end and the
# fuzz replay. Installs missing Debian packages first.
set -eu
cd "$(dirname "$0")/.."
./scripts/bootstrap.sh
cmake --preset default >/dev/null
cmake --build --preset default
ctest --preset default
