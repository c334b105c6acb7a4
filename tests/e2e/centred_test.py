"""End-to-end: under a window manager the main window's frame, title bar
included, is centred on the screen. Usage: centred_test.py PROGRAM"""
import os
import re
import subprocess
import sys
import time

DEADLINE_S = 20


def wait_for(what, probe):
    end = time.monotonic() + DEADLINE_S
    while time.monotonic() < end:
        found = probe()
        if found:
            return found
        time.sleep(0.1)
    sys.exit(f"centred: {what} did not come within {DEADLINE_S} s")


def output(*command):
    run = subprocess.run(command, capture_output=True, text=True)
    return run.stdout if run.returncode == 0 else ""


def main():
    program = sys.argv[1]
    wm = subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    window = None
    try:
        wait_for("the window manager", lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in output("xprop", "-root"))
        env = dict(os.environ, DOZEDODUR_PORTS="")
        window = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        ids = wait_for("the main window", lambda: output("xdotool", "search", "--onlyvisible", "--name",
                                                           "^Tarnel Doze-Dodur$").split())

        def framed_geometry():
            extents = re.search(r"= (\d+), (\d+), (\d+), (\d+)", output("xprop", "-id", ids[0], "_NET_FRAME_EXTENTS"))
            info = output("xwininfo", "-id", ids[0])
            values = [re.search(rf"{key}:\s+(-?\d+)", info) for key in
                      ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")]
            if not extents or not all(values):
                return None
            return [int(v) for v in extents.groups()], [int(v.group(1)) for v in values]

        screen = re.search(r"dimensions:\s+(\d+)x(\d+)", output("xdpyinfo"))
        screen_w, screen_h = int(screen.group(1)), int(screen.group(2))
        seen = []

        # The window is moved once more when its frame has come, which on a
        # slow machine may be a second or more after it shows: wait for it.
        def centred():
            geometry = framed_geometry()
            if not geometry:
                return False
            (left, right, top, bottom), (x, y, width, height) = geometry
            outer_w, outer_h = width + left + right, height + top + bottom
            frame_x, frame_y = x - left, y - top
            expected = ((screen_w - outer_w) // 2, (screen_h - outer_h) // 2)
            seen[:] = [f"centred: frame {outer_w}x{outer_h} at {frame_x},{frame_y}; centred would be {expected}"]
            return abs(frame_x - expected[0]) <= 1 and abs(frame_y - expected[1]) <= 1

        end = time.monotonic() + DEADLINE_S
        while not centred():
            if time.monotonic() > end:
                sys.exit(f"{seen[0] if seen else 'centred: no frame'}\n"
                         f"centred: the window's frame is not centred on the screen after {DEADLINE_S} s")
            time.sleep(0.1)
        print(seen[0])
        # And it stays there.
        time.sleep(0.5)
        if not centred():
            sys.exit(f"{seen[0]}\ncentred: the window left the centre")
    finally:
        if window:
            window.terminate()
            window.wait(timeout=DEADLINE_S)
        wm.terminate()
        wm.wait(timeout=DEADLINE_S)


if __name__ == "__main__":
    main()
