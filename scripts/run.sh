#!/bin/sh
# Builds the window and the receiver simulator and starts the tool on its
# embedded default: the window wired to the simulator on a pseudo-terminal
# mapped as COM1. Installs the demo's missing Debian packages first, and no
# test's. Compiles through the machine's compiler cache when ccache is
# installed (scripts/compiler-cache.sh).
set -eu
cd "$(dirname "$0")/.."
./scripts/bootstrap.sh demo
. scripts/compiler-cache.sh
configure_preset demo >/dev/null
cmake --build --preset demo
exec ./scripts/demo.sh
