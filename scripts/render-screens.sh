#!/bin/sh
# Renders the main window and each of its boxes to PNG (offscreen, no X
# needed) into build/screens/, and copies the main window to
# docs/main-window.png for the README. The health window is rendered after
# 150 s of listening to the simulator's installation with its fleet, and
# copied to docs/health-window.png.
set -eu
cd "$(dirname "$0")/.."
cmake --preset default >/dev/null
cmake --build --preset default --target dd_app_render_screens receiver_sim
out=build/screens
mkdir -p "$out"
# Gone before the simulator starts, so that its path is read from this run.
rm -f "$out/simulator.out"
./build/default/tools/receiver_sim --running 38400 --traffic --ships 60 </dev/null >"$out/simulator.out" &
simulator=$!
trap 'kill "$simulator"' EXIT
until [ -s "$out/simulator.out" ]; do sleep 0.1; done
device=$(head -n 1 "$out/simulator.out")
./build/default/tests/app/dd_app_render_screens "$out" "$device" 150
mkdir -p docs
cp "$out/main-window.png" docs/main-window.png
cp "$out/health-window.png" docs/health-window.png
ls "$out"
