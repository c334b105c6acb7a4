#!/bin/sh
# Measures the built program from outside under Xvfb: verdict latency over
# many power-ups of the simulated receiver, and idle CPU use and wake-ups with
# the port open. Arguments: [power-ups (default 50) [idle seconds (default 30)]].
set -eu
cd "$(dirname "$0")/.."
build=${DOZEDODUR_BUILD:-build/default}
program=$build/app/Tarnel_DozeDodur
simulator=$build/tools/receiver_sim
for f in "$program" "$simulator"; do
  if [ ! -x "$f" ]; then
    echo "measure: $f is missing; build first (cmake --preset default && cmake --build --preset default)" >&2
    exit 1
  fi
done
exec tests/e2e/run-under-xvfb.sh tools/desktop/measure_latency.py "$program" "$simulator" "$@"
