#!/bin/sh
# Renders the main window and each of its boxes to PNG (offscreen, no X
# needed) into build/screens/, and copies the main window to
# docs/main-window.png for the README.
set -eu
cd "$(dirname "$0")/.."
cmake --preset default >/dev/null
cmake --build --preset default --target dd_app_render_screens
out=build/screens
./build/default/tests/app/dd_app_render_screens "$out"
mkdir -p docs
cp "$out/main-window.png" docs/main-window.png
ls "$out"
