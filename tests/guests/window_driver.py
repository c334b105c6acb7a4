"""The window in the guest, under Xvfb, read through the accessibility tree:
started on DEVICE as COM1, its instruction box closed with Enter, then it
tells on standard error what it sees, for the host to act on:
  "window: ready"            the port is open: power the receiver up
  "window: verdict TEXT"     a verdict box, closed with OK
  "window: box TITLE: TEXT"  any other box, closed with OK
and, after --boxes N boxes (verdicts included), ends the program with
SIGTERM and prints its exit code and standard error ("window: stderr LINE").

Usage (under tests/e2e/run-under-xvfb.sh): window_driver.py PROGRAM DEVICE BOXES"""
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "desktop"))

import dozedodur_desktop as desk  # noqa: E402


def say(text):
    print(f"window: {text}", file=sys.stderr, flush=True)


def main():
    program, device, boxes = sys.argv[1], sys.argv[2], int(sys.argv[3])
    # For the host, to end this (and with it the program) if it waits in vain.
    with open("/run/dd/window.pid", "w") as f:
        f.write(f"{os.getpid()}\n")
    # A runtime folder as a desktop session has, so that Qt says nothing of
    # its own on standard error.
    runtime = tempfile.mkdtemp(prefix="runtime-")
    env = dict(os.environ, DOZEDODUR_PORTS=f"COM1={device}", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
               XDG_RUNTIME_DIR=runtime)
    with tempfile.TemporaryFile("w+") as errors:
        app = desk.start_child([program], env=env, stderr=errors)
        try:
            tree = desk.find_application(app.pid, 120)
            desk.main_window(tree, 120)
            box = desk.wait_for_box(tree, 120)
            desk.press_enter_in_window(box.title)
            desk.wait_for("the instruction box to close on Enter", lambda: not desk.is_showing(box.acc), 30)
            opened = desk.wait_for("the port opened or a box", lambda: desk.holds_open(app.pid, device)
                                   or desk.showing_boxes(tree), 30)
            say("ready" if opened is True else "ready without the port")
            for _ in range(boxes):
                box = desk.wait_for_box(tree, 120)
                say(f"verdict {box.text}" if box.text.startswith("Baud-Rate") else f"box {box.title}: {box.text}")
                box.press_ok()
        except desk.Failure as failure:
            say(f"failed: {failure}")
        finally:
            say(f"exit {desk.stop_process(app)}")
            errors.seek(0)
            for line in errors.read().splitlines():
                say(f"stderr {line}")


if __name__ == "__main__":
    main()
