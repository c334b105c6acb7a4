"""Measures what dozedodur-check --health costs while it listens: its CPU
time (user and system, all threads, from /proc/PID/stat) over 30 s of
listening to a full 38400-baud line from the receiver simulator on a
pseudo-terminal, standard output not a terminal. Then, with the receiver
switched off (a silent line), its context switches over 10 s: each is a
wake-up. Prints the figures beside the goals; fails only when the check
does not reach its listening.

Usage: measure_health.py CHECK SIMULATOR
"""
import os
import subprocess
import sys
import time

TICKS = os.sysconf("SC_CLK_TCK")
LINES = {  # name: the simulator's options for a running 38400-baud receiver
    "a busy port's traffic": ["--traffic", "--fault", "busy"],
    "position reports back to back": ["--ais-rate", "1000"],
}


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS  # utime, stime


def context_switches(pid):
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{task}/status") as status:
            for line in status:
                if "ctxt_switches" in line:  # voluntary and not
                    total += int(line.split()[1])
    return total


def listening_check(check, path):
    env = dict(os.environ, DOZEDODUR_PORTS=f"COM1={path}")
    run = subprocess.Popen([check, "--health", "--for", "3600"], env=env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.PIPE, text=True)
    for line in run.stderr:
        if "listening for" in line:
            return run
    raise AssertionError(f"the check ended with {run.wait()} before listening")


def measure(check, simulator, options):
    sim = subprocess.Popen([simulator, "--running", "38400", *options], stdin=subprocess.PIPE,
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    try:
        run = listening_check(check, sim.stdout.readline().strip())
        try:
            time.sleep(2)  # past the start
            before, started = cpu_seconds(run.pid), time.monotonic()
            time.sleep(30)
            busy = (cpu_seconds(run.pid) - before) / (time.monotonic() - started)
            sim.stdin.write("0")  # the receiver off: a silent line
            sim.stdin.flush()
            time.sleep(2)
            before = context_switches(run.pid)
            time.sleep(10)
            wakeups = (context_switches(run.pid) - before) / 10
            return busy, wakeups
        finally:
            run.terminate()
            run.wait(10)
            run.stderr.close()
    finally:
        sim.terminate()
        sim.wait(10)
        sim.stdin.close()
        sim.stdout.close()


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    check, simulator = sys.argv[1:]
    print("--health listening, standard output not a terminal:")
    for name, options in LINES.items():
        busy, wakeups = measure(check, simulator, options)
        print(f"  {name}: {busy * 100:.2f} % of a core on the full 38400 line (goal < 1 %); "
              f"silent line: {wakeups:.1f} context switches a second (goal 0)", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
