"""The demo's eyes on a screen nobody sees: prints every message box the
program shows under Xvfb, saves a screenshot of it, and presses its "OK" as
the user would.

Usage: verdict_watcher.py PROGRAM_PID SCREENSHOT_DIR
"""
import os
import subprocess
import sys
import time

import dozedodur_desktop as desk


def tell(text):
    # \r\n: the terminal may be in single-key mode for the simulator.
    sys.stdout.write(text.replace("\n", "\r\n") + "\r\n")
    sys.stdout.flush()


def alive(pid):
    try:
        os.kill(pid, 0)
        return True
    except OSError:
        return False


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    pid, shots = int(sys.argv[1]), sys.argv[2]
    try:
        tree = desk.find_application(pid, timeout=60)
    except desk.Failure as failure:
        print(f"demo: cannot watch the program: {failure}", file=sys.stderr)
        return 1
    count = 0
    while alive(pid):
        for box in desk.showing_boxes(tree):
            if not box.text:
                continue
            count += 1
            time.sleep(0.3)  # let it draw before the screenshot
            shot = os.path.join(shots, f"box-{count:02d}.png")
            taken = subprocess.run(["import", "-window", "root", shot], capture_output=True, text=True, timeout=30)
            text = box.text.replace("\r\n", "\n").replace("\t", "  ")
            tell(f"[window] {box.title}: " + text.replace("\n", "\n           "))
            if taken.returncode == 0:
                tell(f"           screenshot: {shot}")
            else:
                print(f"demo: screenshot failed: {taken.stderr.strip()}", file=sys.stderr)
            try:
                box.press_ok()
                tell("           (OK pressed for you)")
            except desk.Failure as failure:
                print(f"demo: {failure}", file=sys.stderr)
        time.sleep(0.1)
    return 0


if __name__ == "__main__":
    sys.exit(main())
