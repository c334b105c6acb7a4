"""End-to-end: the receiver health window of the real Tarnel_DozeDodur,
with the simulated receiver's installation (its fleet about it) on one of
two pseudo-terminals mapped to COM numbers, read from the screen through the
accessibility tree and a screenshot.

Scenarios:
  menu-entry   the desktop menu entry's command opens the window alone; it
               finds the receiver on COM2 of two ports and shows "working"
               with the fleet's figures; after Stop the reach picture has
               its class A marks in the sectors the report names; Close
               ends the program with exit code 0, both ports free.
  main-window  the main window holds the receiver's port (COM1); its button
               "Receiver health…" opens the window, which listens there with
               the port lent and shows "working"; Esc closes it and the main
               window, with its port back, gives a power-up's verdict.

Usage: health_window_test.py SCENARIO PROGRAM SIMULATOR
"""
import math
import os
import re
import shlex
import subprocess
import sys
import tty

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [os.path.join(HERE, "..", "..", "tools", "desktop"), os.path.join(HERE, "..", "support")]

import pyatspi  # noqa: E402

import dozedodur_desktop as desk  # noqa: E402
from ports import port_is_free  # noqa: E402

DESKTOP_ENTRY = os.path.join(HERE, "..", "..", "packaging", "doze-dodur-health.desktop")
TITLE = "Doze-Dodur receiver health"
# Rate found, ships placed and the verdict: a second or two at 38400 baud;
# the deadline is for a slow build under emulation.
HEARD_WITHIN = 60
CLASS_A_RGB = (0x00, 0x72, 0xB2)
# Of the simulator's fleet, each ship in a sector of its own: placed within
# some 10 s.
FLEET_PLACED = 5


def say(text):
    # Standard error: the accessibility registry may write to standard output.
    print(f"e2e: {text}", file=sys.stderr, flush=True)


def check(condition, message):
    if not condition:
        raise desk.Failure(message)


class Installation:
    """The simulator's running receiver with its fleet, and a port where
    nothing is connected, both pseudo-terminals."""

    def __init__(self, simulator):
        self.sim = desk.Simulator(simulator, "--running", "38400", "--traffic")
        # Only the master is kept: a descriptor of the device would hold it.
        self.idle_master, slave = os.openpty()
        tty.setraw(slave)
        self.idle_path = os.ttyname(slave)
        os.close(slave)

    def start(self, args, ports):
        env = dict(os.environ, DOZEDODUR_PORTS=ports, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        env["TSAN_OPTIONS"] = f"{env.get('TSAN_OPTIONS', '')} ignore_noninstrumented_modules=1".strip()
        self.app = desk.start_child(args, env=env)
        return desk.find_application(self.app.pid)

    def close(self):
        if hasattr(self, "app"):
            desk.stop_process(self.app)
        self.sim.stop()
        os.close(self.idle_master)


def menu_entry_command(program):
    """The Exec line of the desktop entry, run with the program built."""
    with open(DESKTOP_ENTRY, encoding="utf-8") as f:
        exec_line = next(line for line in f if line.startswith("Exec="))
    words = shlex.split(exec_line[len("Exec="):])
    check(words[0] == "Tarnel_DozeDodur", f"the menu entry runs {words[0]!r}")
    return [program, *words[1:]]


def wait_heard(window, port):
    """The report once its verdict is "working", and the state line naming
    port."""
    report = desk.named(window, pyatspi.ROLE_TEXT, "Report")

    def working():
        text = desk.text_of(report)
        placed = re.search(r"^  class A ships .*; (\d+) placed$", text, re.M)
        if re.search(r"^Verdict( so far)?: working$", text, re.M) and placed and int(placed.group(1)) >= FLEET_PLACED:
            return text
        return None

    try:
        text = desk.wait_for(f'the report to say "working" with {FLEET_PLACED} class A ships placed', working,
                             HEARD_WITHIN)
    except desk.Failure as failure:
        raise desk.Failure(f"{failure}; the window shows {desk.labels(window)} and the report:\n"
                           f"{desk.text_of(report)}") from None
    states = desk.labels(window)
    check(any(f"38400 baud on {port}" in s for s in states), f"no state line names 38400 baud on {port}: {states}")
    check(re.search(r"^  rate +38400 baud", text, re.M), f"the report gives no rate of 38400 baud:\n{text}")
    ships = re.search(r"^  ships \(MMSIs\) +class A (\d+)", text, re.M)
    check(ships and int(ships.group(1)) >= FLEET_PLACED, f"the report counts too few class A ships:\n{text}")
    say(f"{port}: working, {ships.group(1)} class A ships")
    return report


def dark(rgb):
    return sum(rgb) < 200


def own_position(pixels):
    """The centre of the own position's cross: dark four pixels each way."""
    for y in range(4, len(pixels) - 4):
        row = pixels[y]
        for x in range(4, len(row) - 4):
            if all(dark(row[x + d]) and dark(row[x - d]) and dark(pixels[y + d][x]) and dark(pixels[y - d][x])
                   for d in range(5)):
                return x, y
    raise desk.Failure("no own position's cross in the reach picture")


def blobs(pixels, rgb, tolerance=40):
    """Centres of the connected areas of this colour."""
    near = lambda p: all(abs(a - b) <= tolerance for a, b in zip(p, rgb))  # noqa: E731
    seen, centres = set(), []
    for y, row in enumerate(pixels):
        for x, p in enumerate(row):
            if (x, y) in seen or not near(p):
                continue
            stack, area = [(x, y)], []
            seen.add((x, y))
            while stack:
                cx, cy = stack.pop()
                area.append((cx, cy))
                for nx, ny in ((cx + 1, cy), (cx - 1, cy), (cx, cy + 1), (cx, cy - 1)):
                    if 0 <= ny < len(pixels) and 0 <= nx < len(row) and (nx, ny) not in seen and near(pixels[ny][nx]):
                        seen.add((nx, ny))
                        stack.append((nx, ny))
            if len(area) >= 10:
                centres.append((sum(a[0] for a in area) / len(area), sum(a[1] for a in area) / len(area)))
    return centres


def check_reach_picture(window, report_text):
    """Each sector the report gives a class A ship shows a class A mark."""
    sectors = [int(b) for b in re.findall(r"^  bearing (\d{3}) +class A", report_text, re.M)]
    check(len(sectors) >= 3, f"the report places class A ships in {len(sectors)} sectors only:\n{report_text}")
    x, y, width, height = desk.screen_box(desk.named(window, None, "Reach and traffic pictures"))
    # The reach is the left half.
    pixels = desk.screenshot((x, y, width // 2, height))
    cx, cy = own_position(pixels)
    bearings = [math.degrees(math.atan2(bx - cx, cy - by)) % 360 for bx, by in blobs(pixels, CLASS_A_RGB)]
    for sector in sectors:
        off = [min(abs(b - sector), 360 - abs(b - sector)) for b in bearings]
        check(off and min(off) <= 18, f"no class A mark in the sector round {sector:03d} (marks at "
                                      f"{sorted(round(b) for b in bearings)}, own position at {cx},{cy})")
    say(f"reach picture: class A marks in the sectors {sectors}")


def menu_entry(program, simulator):
    inst = Installation(simulator)
    try:
        tree = inst.start(menu_entry_command(program), f"COM1={inst.idle_path},COM2={inst.sim.path}")
        window = desk.window_titled(tree, TITLE)
        check(desk.MAIN_WINDOW_TITLE not in desk.window_titles(tree), "the menu entry opened the main window too")
        report = wait_heard(window, "COM2")
        desk.press_button_named(window, "Stop")
        desk.wait_for("Start to be enabled after Stop",
                      lambda: desk.named(window, pyatspi.ROLE_PUSH_BUTTON, "Start").getState().contains(
                          pyatspi.STATE_ENABLED), 15)
        check_reach_picture(window, desk.text_of(report))
        desk.press_button_named(window, "Close")
        try:
            code = inst.app.wait(15)
        except subprocess.TimeoutExpired:
            raise desk.Failure("the program did not end within 15 s of Close") from None
        check(code == 0, f"the program ended with exit code {code} after Close")
        for path in (inst.sim.path, inst.idle_path):
            check(port_is_free(path), f"{path} is still held after the program ended")
        say("Close: exit code 0, both ports free")
    finally:
        inst.close()


def main_window(program, simulator):
    inst = Installation(simulator)
    try:
        tree = inst.start([program], f"COM1={inst.sim.path},COM2={inst.idle_path}")
        desk.main_window(tree)
        box = desk.wait_for_box(tree, 30)
        desk.press_enter_in_window(box.title)
        desk.wait_for("the main window to open COM1", lambda: desk.holds_open(inst.app.pid, inst.sim.path), 10)
        desk.press_button_named(tree, "Receiver health…")
        window = desk.window_titled(tree, TITLE)
        wait_heard(window, "COM1")
        desk.press_key_in_window(TITLE, "Escape")
        desk.wait_for("the health window to close on Esc", lambda: not desk.is_showing(window), 10)
        # The main window has its port back: a power-up gives its verdict.
        inst.sim.key("4")
        desk.wait_for_box(tree, 15, "Baud-Rate = 4.800 bd").press_ok()
        say("Esc closed the health window; the main window has COM1 back and gives a power-up's verdict")
    finally:
        inst.close()


SCENARIOS = {"menu-entry": menu_entry, "main-window": main_window}


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in SCENARIOS:
        print(__doc__, file=sys.stderr)
        return 2
    scenario, program, simulator = sys.argv[1:]
    for path in (program, simulator):
        if not os.access(path, os.X_OK):
            say(f"FAILED: {path} is missing; build it first")
            return 1
    try:
        SCENARIOS[scenario](program, simulator)
    except desk.Failure as failure:
        say(f"FAILED: {failure}")
        return 1
    say("all steps passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
