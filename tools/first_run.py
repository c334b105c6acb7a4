"""Drives a first run of the demo from outside, as a user at its terminal
would: starts the command, waits for the window's instruction box (the
window is up), presses 4 and 3 for a power-up of each kind, waits for each
verdict, and q to end. Prints how long after the start each came, and fails
when one does not come or the command ends with another code than 0. The
command's output goes to LOG.

Usage: first_run.py LOG COMMAND...
"""
import queue
import subprocess
import sys
import threading
import time

WINDOW_DEADLINE = 3600  # seconds: the packages and the build come first
STEP_DEADLINE = 60


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    log_path, command = sys.argv[1], sys.argv[2:]
    started = time.monotonic()
    run = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    lines = queue.Queue()

    def read():
        with open(log_path, "wb") as log:
            for raw in run.stdout:
                log.write(raw)
                log.flush()
                lines.put(raw.decode(errors="replace"))
        lines.put(None)

    threading.Thread(target=read, daemon=True).start()

    def wait_for(text, deadline):
        end = time.monotonic() + deadline
        while time.monotonic() < end:
            try:
                line = lines.get(timeout=1)
            except queue.Empty:
                continue
            if line is None:
                raise SystemExit(f"first run: the command ended before \"{text}\" (see {log_path})")
            if text in line:
                return time.monotonic() - started
        raise SystemExit(f"first run: no \"{text}\" within {deadline} s (see {log_path})")

    def press(key):
        run.stdin.write(key.encode())
        run.stdin.flush()

    # The demo's watcher prints each box of the window it closes for you.
    print(f"window up (its instruction box shown): {wait_for('[window] Informationen: 1.', WINDOW_DEADLINE):.1f} s")
    wait_for("OK pressed for you", STEP_DEADLINE)
    for key, verdict in (("4", "Baud-Rate = 4.800 bd"), ("3", "Baud-Rate = 38.400 bd")):
        time.sleep(2)  # the receiver of the last key is off again
        press(key)
        print(f"key {key}: \"{verdict}\" at {wait_for(verdict, STEP_DEADLINE):.1f} s")
    time.sleep(2)
    press("q")
    run.stdin.close()
    code = run.wait(timeout=STEP_DEADLINE)
    print(f"q: ended with code {code} at {time.monotonic() - started:.1f} s")
    return 0 if code == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
