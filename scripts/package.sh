#!/bin/sh
# Builds the Debian package from the default build: build/package/
# doze-dodur_<version>_<arch>.deb, whose path is the last line printed.
# Install it with: apt install ./build/package/doze-dodur_<version>_<arch>.deb
set -eu
cd "$(dirname "$0")/.."
cmake --preset default >/dev/null
cmake --build --preset default
rm -f build/package/doze-dodur_*.deb
cpack --config build/default/CPackConfig.cmake -B build/package >&2
ls build/package/doze-dodur_*.deb
