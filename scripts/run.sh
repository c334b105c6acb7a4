#!/bin/sh
# Builds the tool and starts it on its embedded default. Installs missing
# Debian packages first.
set -eu
cd "$(dirname "$0")/.."
./scripts/bootstrap.sh
cmake --preset default >/dev/null
cmake --build --preset default
exec ./build/default/app/Tarnel_DozeDodur
