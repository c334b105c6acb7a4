#!/bin/sh
# Runs a desktop script under its own Xvfb and D-Bus session bus, with the
# accessibility bridge of Qt programs switched on. Says what is missing
# instead of hanging or failing obscurely.
set -eu
for tool in xvfb-run xauth dbus-run-session xdotool /usr/bin/python3; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "e2e: $tool is missing (scripts/bootstrap.sh installs it)" >&2
    exit 1
  fi
done
if ! /usr/bin/python3 -c 'import pyatspi' 2>/dev/null; then
  echo "e2e: python3-pyatspi is missing (scripts/bootstrap.sh installs it)" >&2
  exit 1
fi
# -noreset: without it Xvfb resets when its first client leaves, and a
# program connecting meanwhile dies.
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp -noreset" \
  env QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
  dbus-run-session -- /usr/bin/python3 "$@"
