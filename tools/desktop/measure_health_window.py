"""Measures what the receiver health window (Tarnel_DozeDodur --health)
costs while it listens: its CPU time (user and system, all threads) over
60 s of listening to a full 38400-baud line from the receiver simulator,
the window redrawn once a second; then, with the receiver switched off (a
silent line), its context switches over 10 s: the redraw once a second
and those between Qt's painting threads within it. Run it under
an X server (tests/e2e/run-under-xvfb.sh runs it under Xvfb); the
accessibility bridge is off, as for most users.

Usage: measure_health_window.py PROGRAM SIMULATOR
"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

from measure_health import LINES, context_switches, cpu_seconds  # noqa: E402

LISTENING_AFTER = 10  # s from the start: the rate is found in about 2 s


def measure(program, simulator, options):
    sim = subprocess.Popen([simulator, "--running", "38400", *options], stdin=subprocess.PIPE,
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    try:
        env = {k: v for k, v in os.environ.items() if k != "QT_LINUX_ACCESSIBILITY_ALWAYS_ON"}
        env["DOZEDODUR_PORTS"] = f"COM1={sim.stdout.readline().strip()}"
        window = subprocess.Popen([program, "--health"], env=env)
        try:
            time.sleep(LISTENING_AFTER)
            if window.poll() is not None:
                raise AssertionError(f"the window ended with {window.returncode} before listening")
            before, started = cpu_seconds(window.pid), time.monotonic()
            time.sleep(60)
            busy = (cpu_seconds(window.pid) - before) / (time.monotonic() - started)
            sim.stdin.write("0")  # the receiver off: a silent line
            sim.stdin.flush()
            time.sleep(2)
            before = context_switches(window.pid)
            time.sleep(10)
            wakeups = (context_switches(window.pid) - before) / 10
            return busy, wakeups
        finally:
            window.terminate()
            window.wait(10)
    finally:
        sim.terminate()
        sim.wait(10)
        sim.stdin.close()
        sim.stdout.close()


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    program, simulator = sys.argv[1:]
    print("The health window listening, redrawn once a second:")
    for name, options in LINES.items():
        busy, wakeups = measure(program, simulator, options)
        print(f"  {name}: {busy * 100:.2f} % of a core on the full 38400 line (goal < 2 %); "
              f"silent line: {wakeups:.1f} context switches a second (the redraw's alone)", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
