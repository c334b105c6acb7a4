"""Scenarios that run in a guest. Each takes the guest, the command that
starts the console check there and the port it is about, so that the amd64
and the arm64 guests share them. A failed expectation raises Failure with
what was seen."""
import json
import os
import time

from guest import check

HERE = os.path.dirname(os.path.abspath(__file__))
PYTHON = "/usr/bin/python3"
# How long bytes may lie unread at a device's far end before they count as
# lost (receiver_sim --lose-unread): a guest's UART is read within
# milliseconds while its port is open; an adapter's buffer is polled over
# USB, which a guest busy with a window may leave for a while.
UART_LYING = "5"
ADAPTER_LYING = "250"


def vmlinuz(kernel_dir):
    boot = os.path.join(kernel_dir, "boot")
    return next(os.path.join(boot, f) for f in os.listdir(boot) if f.startswith("vmlinuz-"))


def json_lines(lines):
    return [json.loads(line) for line in lines]


def started(g, name, command):
    """A long-running command whose process id is kept, to signal it."""
    return g.start(f"echo $$ >/run/dd/{name}.pid; exec {command}")


def signal(g, name, sig="INT"):
    g.run(f"kill -{sig} $(cat /run/dd/{name}.pid)")


def wait_for_device(g, path, present=True):
    test = f"[ -e {path} ]" if present else f"[ ! -e {path} ]"
    r = g.run(f"for i in $(seq 200); do {test} && exit 0; sleep 0.1; done; exit 1", 40)
    if r.status != 0:
        seen = g.run("ls /dev/ttyUSB* /dev/ttyS1; dmesg | tail -n 15").out
        check(False, f"{path} {'did not come' if present else 'did not go'} within 20 s; the guest has: {seen}")


def tx_count(g):
    line = g.run("grep '^1:' /proc/tty/driver/serial").out
    check(line and "16550A" in line[0], f"ttyS1 is no 16550A in the guest: {line}")
    return int(line[0].split(" tx:")[1].split()[0])


def drivers(g, machine, expected):
    """The guest is the machine it claims, and each device is on the real
    driver named: {device name: driver}."""
    r = g.run("uname -m")
    check(r.out == [machine], f"the guest is {r.out}, not {machine}")
    for name, driver in expected.items():
        r = g.run(f"basename $(readlink /sys/class/tty/{name}/device/driver)")
        check(r.out == [driver], f"{name} is on the driver {r.out}, not {driver}")


def listed(g, check_command, expected, watched=()):
    """--list names exactly the expected ports, and opens none of the
    watched devices to learn them (watched where the guest runs this
    machine's Python)."""
    watch = f"{PYTHON} {HERE}/opens.py {' '.join(watched)} -- " if watched else ""
    r = g.run(f"{watch}{check_command} --list")
    check(r.status == 0, f"--list exited {r.status}: {r.err}")
    check([line.split() for line in r.out] == expected, f"--list gave {r.out}, not {expected}")
    opened = [line for line in r.err if line.startswith("opened ") and not line.endswith(" 0")]
    check(not opened, f"--list opened devices to learn them: {opened}")


def power_ups(g, check_command, sim, com, device):
    """A 4800 and a 38400 power-up, one after the other on the same open
    port; the 38400 verdict 500-505 ms after its power-up line."""
    job = started(g, "watch", f"{check_command} --port {com} --watch --json")
    job.wait_err("Listening on")
    sim.key("4")
    first = json_lines(job.wait_out_lines(1, 30))[0]
    check(first["baud"] == 4800 and first["device"] == device, f"first power-up (4800) gave {first}")
    sim.key("3")
    second = json_lines(job.wait_out_lines(2, 30))[1]
    check(second["baud"] == 38400, f"second power-up (38400) gave {second}")
    ms = second["ms_from_baud_line"]
    check(ms is not None and 500 <= ms <= 505, f"38400 came {ms} ms after its power-up line, not 500-505")
    signal(g, "watch")
    job.wait(20)
    check(job.status == 0, f"--watch stopped with Ctrl+C exited {job.status}: {job.err}")
    print(f"  {device}: 4800 in {first['ms_from_baud_line']} ms, 38400 in {ms} ms from the power-up line")


def live(g, check_command, sim, com, key, rate, runs=3):
    """--live, runs times in a row on a receiver that runs throughout: the
    same right answer every time."""
    sim.key(key)
    time.sleep(1.5)
    answers = []
    try:
        for run in range(runs):
            r = g.run(f"{check_command} --live --port {com} --json --timeout 60", 90)
            got = json_lines(r.out)
            answers.append((got[0]["baud"], got[0]["ms"]) if r.status == 0 and got else (None, r.status))
            check(r.status == 0 and got and got[0]["baud"] == rate,
                  f"run {run + 1} of {runs} on a running {rate} receiver: exit {r.status}, {r.out}, {r.err}"
                  f" (answers so far, baud and ms: {answers})")
    finally:
        sim.key("0")
    print(f"  {com} at {rate}: (baud, ms) {answers}")


def health(g, check_command, sim, com, key, rate, seconds=20):
    """--health on a running receiver that hears ships and has a GPS fix:
    its rate found, then the report of what came in the seconds listened,
    judged working."""
    sim.key(key)
    time.sleep(1.5)
    try:
        r = g.run(f"{check_command} --health --port {com} --for {seconds} --json --timeout 60", 90 + seconds)
    finally:
        sim.key("0")
    check(r.status == 0 and len(r.out) == 1, f"--health exited {r.status}: {r.out} {r.err}")
    report = json.loads(r.out[0])
    check(report["baud"] == rate and report["verdict"] == "working" and report["ais"]["messages"] > 0 and
          report["gps"]["rmc_status"] == "A", f"--health reported {report}")
    print(f"  {com} at {rate}: {report['ais']['messages']} AIS messages in {report['listened_ms']} ms, "
          f"line {report['line']['fullness']:.0%} full, {report['line']['bad_checksums']} bad checksums")


def nothing_sent(sim):
    """The simulator, on quit, reports any byte that came from the port."""
    check("the port sent" not in sim.stderr, f"the far end received bytes: {sim.stderr.strip()}")
