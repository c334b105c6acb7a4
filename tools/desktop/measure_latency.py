"""Measures the real program from outside, under Xvfb:

1. Verdict latency over many power-ups of the simulated receiver: from the
   moment the simulator writes the last byte of the RMC line (its event log,
   stamped just before the write, so never late) to the X bell that the
   verdict handler rings (an XKB bell notification), both on the monotonic
   clock. Power-ups as a 38400 receiver
   give the time from the baud line's last byte to the 38.400 bell, whose
   500 ms are the check's own timer.
2. Idle cost with the port open and no data: CPU time and context switches
   (wake-ups) of every thread of the program over a quiet period, started
   without the accessibility bridge, as a user starts it.

Usage: measure_latency.py PROGRAM SIMULATOR [POWER_UPS [IDLE_SECONDS]]
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

import dozedodur_desktop as desk


def events(log_path):
    with open(log_path) as log:
        for line in log:
            ns, _, event = line.strip().partition(" ")
            yield int(ns), event


def first_after(stamps, after):
    return next((s for s in stamps if s > after), None)


def start(program, sim, accessible):
    env = dict(os.environ, DOZEDODUR_PORTS=f"COM1={sim.path}")
    env.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", None)
    if accessible:
        env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
    app = desk.start_child([program], env=env)
    desk.wait_for("the instruction box", lambda: subprocess.run(
        ["xdotool", "search", "--onlyvisible", "--name", "^Informationen$"], capture_output=True).returncode == 0, 30)
    desk.press_enter_in_window("Informationen")
    desk.wait_for("the program to open COM1", lambda: desk.holds_open(app.pid, sim.path), 10)
    return app


def measure_latency(program, simulator, power_ups):
    log_path = os.path.join(tempfile.mkdtemp(prefix="dozedodur-measure."), "events.log")
    sim = desk.Simulator(simulator, "--on-time", "1", "--log", log_path)
    app = start(program, sim, accessible=True)
    try:
        bells = desk.BellListener()
        tree = desk.find_application(app.pid)
        rmc, timer = [], []
        for i in range(power_ups):
            key, verdict = ("3", "Baud-Rate = 38.400 bd") if i % 5 == 4 else ("4", "Baud-Rate = 4.800 bd")
            before = time.monotonic_ns()
            sim.key(key)
            box = desk.wait_for_box(tree, 15, verdict)
            bell = desk.wait_for("the verdict's bell", lambda: first_after(bells.bells(), before), 5)
            box.press_ok()
            # Let the second on the receiver end before the next power-up.
            desk.wait_for("the receiver to switch off", lambda: any(
                e == "power-off" and ns > before for ns, e in events(log_path)), 10)
            stamps = [(ns, e) for ns, e in events(log_path) if ns > before]
            if key == "4":
                end = first_after([ns for ns, e in stamps if e == "rmc-line-end"], before)
                rmc.append((bell - end) / 1e6)
            else:
                end = first_after([ns for ns, e in stamps if e == "baud-line-end"], before)
                timer.append((bell - end) / 1e6)
        return rmc, timer
    finally:
        desk.stop_process(app)
        sim.stop()


def thread_counters(pid):
    """{thread name and id: (ns on the CPU, context switches)}"""
    counters = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        base = f"/proc/{pid}/task/{tid}"
        try:
            with open(f"{base}/schedstat") as f:
                cpu_ns = int(f.read().split()[0])
            switches = 0
            with open(f"{base}/status") as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        switches += int(line.split()[1])
            with open(f"{base}/comm") as f:
                name = f.read().strip()
        except OSError:
            continue  # a thread that just ended
        counters[f"{name} ({tid})"] = (cpu_ns, switches)
    return counters


def measure_idle(program, simulator, seconds):
    sim = desk.Simulator(simulator)
    app = start(program, sim, accessible=False)
    try:
        time.sleep(2)  # settle after opening
        first, t0 = thread_counters(app.pid), time.monotonic()
        time.sleep(seconds)
        last, t1 = thread_counters(app.pid), time.monotonic()
    finally:
        desk.stop_process(app)
        sim.stop()
    elapsed = t1 - t0
    rows = []
    for name, (cpu, switches) in last.items():
        cpu0, switches0 = first.get(name, (0, 0))
        rows.append((name, (cpu - cpu0) / 1e9 / elapsed * 100, (switches - switches0) / elapsed))
    return elapsed, rows


def summary(label, values):
    if not values:
        return f"{label}: no samples"
    ordered = sorted(values)
    return (f"{label}: n={len(values)} median {statistics.median(values):.2f} ms, "
            f"p90 {ordered[int(0.9 * (len(values) - 1))]:.2f} ms, worst {max(values):.2f} ms, "
            f"best {min(values):.2f} ms")


def main():
    if not 3 <= len(sys.argv) <= 5:
        print(__doc__, file=sys.stderr)
        return 2
    program, simulator = sys.argv[1:3]
    power_ups = int(sys.argv[3]) if len(sys.argv) > 3 else 50
    idle_seconds = float(sys.argv[4]) if len(sys.argv) > 4 else 30
    out = sys.stderr  # the accessibility registry may write to standard output
    try:
        rmc, timer = measure_latency(program, simulator, power_ups)
        print(summary("RMC line's last byte written -> 4.800 bell", rmc), file=out)
        print(summary("baud line's last byte written -> 38.400 bell (500 ms timer)", timer), file=out)
        elapsed, rows = measure_idle(program, simulator, idle_seconds)
    except desk.Failure as failure:
        print(f"measure: FAILED: {failure}", file=out)
        return 1
    print(f"idle with COM1 open, no data, over {elapsed:.1f} s:", file=out)
    for name, cpu, wakeups in sorted(rows, key=lambda r: -r[2]):
        print(f"  {name:32} CPU {cpu:6.3f} %  {wakeups:7.1f} wake-ups/s", file=out)
    print(f"  {'all threads':32} CPU {sum(r[1] for r in rows):6.3f} %  {sum(r[2] for r in rows):7.1f} wake-ups/s",
          file=out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
