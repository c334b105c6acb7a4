#!/bin/sh
# Draws the health check's pictures of the simulator's fleet (150 s of
# listening, an antenna 15 m above the water) with --picture, and renders
# them to docs/health-pictures.png for the README (rsvg-convert, from
# librsvg2-bin).
set -eu
cd "$(dirname "$0")/.."
cmake --preset default >/dev/null
cmake --build --preset default --target dozedodur-check receiver_sim
out=build/pictures
mkdir -p "$out"
# Gone before the simulator starts, so that its path is read from this run.
rm -f "$out/simulator.out"
./build/default/tools/receiver_sim --running 38400 --traffic --ships 60 </dev/null >"$out/simulator.out" &
simulator=$!
trap 'kill "$simulator"' EXIT
until [ -s "$out/simulator.out" ]; do sleep 0.1; done
device=$(head -n 1 "$out/simulator.out")
./build/default/app/console/dozedodur-check --health --port "$device" --for 150 --antenna-height 15 \
  --picture "$out/health.svg" >"$out/report.txt"
rsvg-convert -o docs/health-pictures.png "$out/health.svg"
echo "docs/health-pictures.png from $out/health.svg"
