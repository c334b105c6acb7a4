"""End-to-end: the real Tarnel_DozeDodur, started as a user starts it, with
the simulated receiver on a pseudo-terminal mapped as COM1, read from the
screen through the accessibility tree.

Scenarios:
  verdicts         the instruction box closed with Enter; power-ups as a 4800
                   and as a 38400 receiver give their verdict boxes and a
                   beep; Exit ends the program with exit code 0, port free.
  cut-in-rmc-line  a 4800 receiver switched off in the middle of its RMC
                   line gives 38.400; the next power-up, as a 38400
                   receiver, ends the old RMC packet and gives 4.800 at
                   once; the one after gives 38.400.
  signals          while the port is open the program's lock file names
                   it; SIGTERM, Ctrl+C (SIGINT) and a closed terminal
                   (SIGHUP) each end it with exit code 0, the port free and
                   the lock file gone.

Usage: verdicts_test.py SCENARIO PROGRAM SIMULATOR
"""
import os
import signal
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [os.path.join(HERE, "..", "..", "tools", "desktop"), os.path.join(HERE, "..", "support")]

import dozedodur_desktop as desk  # noqa: E402
from ports import port_is_free  # noqa: E402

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


class Session:
    """The program started as a user starts it, on the simulator's line as
    COM1, with the instruction box closed with Enter and the port open."""

    def __init__(self, program, simulator, *simulator_options, lock_dir=None):
        self.sim = desk.Simulator(simulator, *simulator_options)
        say(f"simulated receiver on {self.sim.path}")
        env = dict(os.environ, DOZEDODUR_PORTS=f"COM1={self.sim.path}", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        if lock_dir:
            env["DOZEDODUR_LOCK_DIR"] = lock_dir
        # Read by thread-sanitizer builds only: the system's Qt, GLib and
        # D-Bus are not instrumented, so what they do inside themselves (the
        # accessibility bridge's D-Bus thread included) is not checked.
        env["TSAN_OPTIONS"] = f"{env.get('TSAN_OPTIONS', '')} ignore_noninstrumented_modules=1".strip()
        self.app = desk.start_child([program], env=env)
        try:
            self.bells = desk.BellListener()
            self.tree = desk.find_application(self.app.pid)
            desk.main_window(self.tree)
            say("main window showing")
            box = desk.wait_for_box(self.tree, 30)
            check(box.title == "Informationen", f"first box is titled {box.title!r}")
            check(box.text == INSTRUCTIONS, f"instruction box says {box.text!r}")
            check(not desk.holds_open(self.app.pid, self.sim.path), "the port is open while the instruction box shows")
            desk.press_enter_in_window("Informationen")
            desk.wait_for("the instruction box to close on Enter", lambda: not desk.is_showing(box.acc), 10)
            desk.wait_for("the program to open COM1", lambda: desk.holds_open(self.app.pid, self.sim.path), 10)
            say("instruction box closed with Enter; COM1 open")
        except BaseException:
            self.close()
            raise

    def power_up(self, key, verdict):
        """Power-cycles the receiver and reads the verdict box and its beep."""
        rung = len(self.bells.bells())
        self.sim.key(key)
        box = desk.wait_for_box(self.tree, 15, verdict)
        check(box.title == "Informationen", f"verdict box is titled {box.title!r}")
        desk.wait_for("the beep of the verdict", lambda: len(self.bells.bells()) > rung, 5)
        say(f"power-up as a {'4800' if key == '4' else '38400'} receiver: {verdict!r} and a beep")
        box.press_ok()

    def close(self):
        desk.stop_process(self.app)
        self.sim.stop()


def verdicts(program, simulator):
    # One second on per power-up: one RMC line, so one 4.800 box.
    s = Session(program, simulator, "--on-time", "1")
    try:
        s.power_up("4", "Baud-Rate = 4.800 bd")
        s.power_up("3", "Baud-Rate = 38.400 bd")
        desk.press_button_named(s.tree, "Exit")
        try:
            code = s.app.wait(15)
        except subprocess.TimeoutExpired:
            raise desk.Failure("the program did not end within 15 s of Exit") from None
        check(code == 0, f"the program ended with exit code {code} after Exit")
        check(port_is_free(s.sim.path), f"{s.sim.path} is still locked after the program ended")
        say("Exit: exit code 0, port free")
    finally:
        s.close()


def cut_in_rmc_line(program, simulator):
    # Off 225 ms after power-up: in the middle of the RMC line, after its
    # start string. No RMC line completes, so 38.400; the RMC detector goes
    # on collecting, and the CR LF of the next baud line ends its packet: a
    # 4.800 box at once, and that baud line starts no check. The power-up
    # after that is read as it is.
    s = Session(program, simulator, "--on-time", "0.225")
    try:
        s.power_up("4", "Baud-Rate = 38.400 bd")
        s.power_up("3", "Baud-Rate = 4.800 bd")
        s.power_up("3", "Baud-Rate = 38.400 bd")
    finally:
        s.close()


def signals(program, simulator):
    # The program inherits what this script does on each signal; SIGHUP
    # ignored (under nohup) would stay ignored in the program too.
    signal.signal(signal.SIGHUP, signal.SIG_DFL)
    for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        with tempfile.TemporaryDirectory() as lock_dir:
            s = Session(program, simulator, lock_dir=lock_dir)
            try:
                lock = os.path.join(lock_dir, "LCK.." + os.path.basename(os.path.realpath(s.sim.path)))
                with open(lock) as f:
                    owner = f.read()
                check(owner == f"{s.app.pid:10d}\n", f"the lock file {lock} says {owner!r}")
                s.app.send_signal(sig)
                try:
                    code = s.app.wait(15)
                except subprocess.TimeoutExpired:
                    raise desk.Failure(f"the program did not end within 15 s of {sig.name}") from None
                check(code == 0, f"the program ended with exit code {code} after {sig.name}")
                check(not os.path.exists(lock), f"{lock} is left after {sig.name}")
                check(port_is_free(s.sim.path), f"{s.sim.path} is still held after {sig.name}")
                say(f"{sig.name}: exit code 0, port free, lock file gone")
            finally:
                s.close()


SCENARIOS = {"verdicts": verdicts, "cut-in-rmc-line": cut_in_rmc_line, "signals": signals}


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
