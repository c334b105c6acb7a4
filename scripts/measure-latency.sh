#!/bin/sh
# Measures the built program from outside under Xvfb: verdict latency over
# many power-ups of the simulated receiver, and idle CPU use and wake-ups with
# the port open. Arguments: [power-ups (default 50) [idle seconds (default 30)]].
# First, the console check's --live from start to verdict (LIVE_RUNS runs at
# each rate, 10 by default).
set -eu
cd "$(dirname "$0")/.."
. ./scripts/built-programs.sh
/usr/bin/python3 tools/measure_live.py "$build/app/console/dozedodur-check" "$simulator" "${LIVE_RUNS:-10}"
exec tests/e2e/run-under-xvfb.sh tools/desktop/measure_latency.py "$program" "$simulator" "$@"
