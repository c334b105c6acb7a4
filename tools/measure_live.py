"""Measures dozedodur-check --live from outside: from the start of the check
to its verdict on standard output, for a running receiver sending only one
RMC line a second (no AIS traffic), at 4800, 38400 and 115200 baud. Each run
starts the check at a random moment of the receiver's second. Prints the
median and the worst of the runs beside each goal, and fails when a run
gives no verdict or a wrong one (never because a figure misses its goal).

Usage: measure_live.py CHECK SIMULATOR [RUNS (default 10)]
"""
import os
import random
import statistics
import subprocess
import sys
import time

GOALS = {4800: 2.5, 38400: 3.5, 115200: 6.0}  # seconds


def one_run(check, simulator, rate):
    sim = subprocess.Popen([simulator, "--running", str(rate), "--ais-rate", "0"], stdin=subprocess.PIPE,
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    try:
        path = sim.stdout.readline().strip()
        time.sleep(random.uniform(0, 1))
        env = dict(os.environ, DOZEDODUR_PORTS=f"COM1={path}")
        started = time.monotonic()
        run = subprocess.Popen([check, "--live", "--json", "--timeout", "30"], env=env, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, text=True)
        verdict = run.stdout.readline()
        elapsed = time.monotonic() - started
        run.wait(30)
        if f'"baud": {rate},' not in verdict:
            raise AssertionError(f"at {rate} baud the check said {verdict!r}: {run.stderr.read()}")
        run.stderr.close()
        run.stdout.close()
        return elapsed
    finally:
        sim.terminate()
        sim.wait(10)
        sim.stdin.close()
        sim.stdout.close()


def main():
    if not 3 <= len(sys.argv) <= 4:
        print(__doc__, file=sys.stderr)
        return 2
    check, simulator = sys.argv[1:3]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 10
    print(f"--live, start to verdict, one RMC line a second, {runs} runs each:")
    for rate, goal in GOALS.items():
        times = [one_run(check, simulator, rate) for _ in range(runs)]
        median, worst = statistics.median(times), max(times)
        print(f"  {rate:6} baud: median {median:5.2f} s, worst {worst:5.2f} s; goal <= {goal} s: "
              f"{'met' if worst <= goal else 'median met, worst missed' if median <= goal else 'missed'}",
              flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
