#!/bin/sh
# Measures the built program from outside under Xvfb: verdict latency over
# many power-ups of the simulated receiver, and idle CPU use and wake-ups with
# the port open. Arguments: [power-ups (default 50) [idle seconds (default 30)]].
set -eu
cd "$(dirname "$0")/.."
. ./scripts/built-programs.sh
exec tests/e2e/run-under-xvfb.sh tools/desktop/measure_latency.py "$program" "$simulator" "$@"
