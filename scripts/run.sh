#!/bin/sh
# Builds the window and the receiver simulator and starts the tool on its
# embedded default: the window wired to the simulator on a pseudo-terminal
# mapped as COM1. Installs the demo's missing Debian packages first, and no
# test's.
set -eu
cd "$(dirname "$0")/.."
./scripts/bootstrap.sh demo
cmake --preset demo >/dev/null
cmake --build --preset demo
exec ./scripts/demo.sh
