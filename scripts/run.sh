#!/bin/sh
# Builds the tool and starts it on its embedded default: the window wired to
# the receiver simulator on a pseudo-terminal mapped as COM1. Installs
# missing Debian packages first.
set -eu
cd "$(dirname "$0")/.."
./scripts/bootstrap.sh
cmake --preset default >/dev/null
cmake --build --preset default
exec ./scripts/demo.sh
