"""End-to-end: the real Tarnel_DozeDodur, started as a user starts it, with
the simulated receiver on a pseudo-terminal mapped as COM1. The instruction
box is closed with Enter; power-ups as a 4800 and as a 38400 receiver give
their verdict boxes and a beep; Exit ends the program with exit code 0 and
the port free again. Everything is read from the screen through the
accessibility tree.

Usage: verdicts_test.py PROGRAM SIMULATOR
"""
import fcntl
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "desktop"))

import dozedodur_desktop as desk  # noqa: E402

INSTRUCTIONS = ("1.\tConnect the Tarnel to the serial port\r\nof your computer.\r\n"
                "White cable to pin 2 of the SUB-D9 connector.\r\n"
                "Green cable to pin 5 of the SUB-D9 connector.\r\n"
                "2.\tChoose the correct COM port\r\n3.\tTurn on the supply voltage of the Tarnel\r\n"
                "4.\tRead the result\r\n\nThat it is.")


def say(text):
    # Standard error: the accessibility registry may write to standard output.
    print(f"e2e: {text}", file=sys.stderr, flush=True)


def check(condition, message):
    if not condition:
        raise desk.Failure(message)


def port_is_free(path):
    fd = os.open(path, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
    try:
        fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
        return True
    except OSError:
        return False
    finally:
        os.close(fd)


def run(program, simulator):
    # One second on per power-up: one RMC line, so one 4.800 box.
    sim = desk.Simulator(simulator, "--on-time", "1")
    say(f"simulated receiver on {sim.path}")
    env = dict(os.environ, DOZEDODUR_PORTS=f"COM1={sim.path}", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    app = subprocess.Popen([program], env=env)
    try:
        bells = desk.BellListener()
        tree = desk.find_application(app.pid)
        desk.main_window(tree)
        say("main window showing")

        box = desk.wait_for_box(tree, 30)
        check(box.title == "Informationen", f"first box is titled {box.title!r}")
        check(box.text == INSTRUCTIONS, f"instruction box says {box.text!r}")
        check(not desk.holds_open(app.pid, sim.path), "the port is open while the instruction box shows")
        desk.press_enter_in_window("Informationen")
        desk.wait_for("the instruction box to close on Enter", lambda: not desk.is_showing(box.acc), 10)
        desk.wait_for("the program to open COM1", lambda: desk.holds_open(app.pid, sim.path), 10)
        say("instruction box closed with Enter; COM1 open")

        for key, verdict in (("4", "Baud-Rate = 4.800 bd"), ("3", "Baud-Rate = 38.400 bd")):
            rung = len(bells.bells())
            sim.key(key)
            box = desk.wait_for_box(tree, 15, verdict)
            check(box.title == "Informationen", f"verdict box is titled {box.title!r}")
            desk.wait_for("the beep of the verdict", lambda: len(bells.bells()) > rung, 5)
            say(f"power-up as {'4800' if key == '4' else '38400'}: {verdict!r} and a beep")
            box.press_ok()

        desk.press_button_named(tree, "Exit")
        try:
            code = app.wait(15)
        except subprocess.TimeoutExpired:
            raise desk.Failure("the program did not end within 15 s of Exit") from None
        check(code == 0, f"the program ended with exit code {code} after Exit")
        check(port_is_free(sim.path), f"{sim.path} is still locked after the program ended")
        say("Exit: exit code 0, port free")
    finally:
        desk.stop_process(app)
        sim.stop()


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    program, simulator = sys.argv[1:]
    for path in (program, simulator):
        if not os.access(path, os.X_OK):
            say(f"FAILED: {path} is missing; build it first")
            return 1
    try:
        run(program, simulator)
    except desk.Failure as failure:
        say(f"FAILED: {failure}")
        return 1
    say("all steps passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
