#!/usr/bin/env python3
"""The x86-64 guest: Debian's kernel with its 8250 driver on a 16550A
(ttyS1, COM2, with the phantoms ttyS2 and ttyS3 beside it) and its ftdi_sio
driver on an FTDI adapter (ttyUSB0, COM6), each driven by the simulated
receiver. One boot runs every scenario; each is told as PASS, FAIL or XFAIL
with its name.

Usage: amd64_test.py SOURCE_DIR BUILD_DIR GUEST_DIR"""
import json
import os
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from guest import Guest, Scenarios, Simulator, check  # noqa: E402

SOURCE, BUILD, GUEST_DIR = (os.path.abspath(p) for p in sys.argv[1:4])
CHECK = f"{BUILD}/app/console/dozedodur-check"
SIMULATOR = f"{BUILD}/tools/receiver_sim"
PYTHON = "/usr/bin/python3"

PORTS = {"uart": ("COM2", "/dev/ttyS1"), "usb": ("COM6", "/dev/ttyUSB0")}


def tx_count(g):
    line = g.run("grep '^1:' /proc/tty/driver/serial").out
    check(line and "16550A" in line[0], f"ttyS1 is no 16550A in the guest: {line}")
    return int(line[0].split(" tx:")[1].split()[0])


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
    check(r.status == 0, f"{path} {'did not come' if present else 'did not go'} within 20 s")


def scenario_list(g):
    r = g.run(f"{PYTHON} {HERE}/opens.py /dev/ttyS0 /dev/ttyS1 /dev/ttyS2 /dev/ttyS3 /dev/ttyUSB0 -- {CHECK} --list")
    check(r.status == 0, f"--list exited {r.status}: {r.err}")
    listed = [line.split() for line in r.out]
    check(listed == [["COM1", "/dev/ttyS0"], ["COM2", "/dev/ttyS1"], ["COM6", "/dev/ttyUSB0"]],
          f"--list gave {r.out}, not COM1, COM2 and COM6 without the phantoms ttyS2 and ttyS3")
    opened = [line for line in r.err if line.startswith("opened ") and not line.endswith(" 0")]
    check(not opened, f"--list opened devices to learn them: {opened}")


def scenario_power_ups(g, sim, port):
    com, device = PORTS[port]
    job = started(g, "watch", f"{CHECK} --port {com} --watch --json")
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
    print(f"  {port}: 4800 in {first['ms_from_baud_line']} ms, 38400 in {ms} ms from the power-up line")


def scenario_live(g, sim, port, key, rate, runs=3):
    com, _ = PORTS[port]
    sim.key(key)
    time.sleep(1.5)  # a receiver on long since: it runs throughout
    answers = []
    for run in range(runs):
        r = g.run(f"{CHECK} --live --port {com} --json --timeout 60", 90)
        got = json_lines(r.out)
        answers.append((got[0]["baud"], got[0]["ms"]) if r.status == 0 and got else (None, r.status))
        check(r.status == 0 and got and got[0]["baud"] == rate,
              f"run {run + 1} of {runs} on a running {rate} receiver: exit {r.status}, {r.out}, {r.err}"
              f" (answers so far, baud and ms: {answers})")
    sim.key("0")
    print(f"  {port} at {rate}: (baud, ms) {answers}")


def scenario_stale_adapter(g, sim):
    """An adapter whose chip keeps 512 bytes while the port is closed: each
    run after the first opens to bytes of the 38400 line that were read at
    38400 before the run switched to 4800."""
    g.qmp_call("chardev-add", id="stale", backend={"type": "serial", "data": {"device": sim.path}})
    g.qmp_call("device_add", driver="usb-serial", bus="uhci.0", chardev="stale", id="ftdi-stale")
    try:
        wait_for_device(g, "/dev/ttyUSB1")
        sim.key("r")
        time.sleep(1.5)
        answers = []
        for run in range(3):
            r = g.run(f"{CHECK} --live --port COM7 --json --timeout 60", 90)
            got = json_lines(r.out)
            answers.append((got[0]["baud"], got[0]["ms"]) if r.status == 0 and got else (None, r.status))
            check(r.status == 0 and got and got[0]["baud"] == 38400,
                  f"run {run + 1} of 3 with stale bytes in the adapter: exit {r.status}, {r.out}, {r.err}"
                  f" (answers so far: {answers})")
        print(f"  stale adapter at 38400: (baud, ms) {answers}")
    finally:
        sim.key("0")
        g.qmp_call("device_del", id="ftdi-stale")
        wait_for_device(g, "/dev/ttyUSB1", present=False)


def scenario_held(g):
    holder = started(g, "holder", "sleep 300 </dev/ttyS1")
    try:
        r = g.run("for i in $(seq 50); do readlink /proc/$(cat /run/dd/holder.pid)/fd/0 | grep -q ttyS1 && exit 0;"
                  " sleep 0.1; done; exit 1")
        check(r.status == 0, "the holder did not open /dev/ttyS1")
        pid = g.run("cat /run/dd/holder.pid").out[0]
        for mode in ("", "--live "):
            r = g.run(f"{CHECK} {mode}--port COM2 --timeout 5")
            check(r.status == 4, f"{mode or 'power-up '}check on a held port exited {r.status}, not 4: {r.err}")
            check(any(f"held by process {pid} (sleep)" in line for line in r.err),
                  f"{mode or 'power-up '}check did not name the holder {pid} (sleep): {r.err}")
    finally:
        signal(g, "holder", "TERM")
        holder.wait(10)


def scenario_unplug(g, sim):
    job = started(g, "watch", f"{CHECK} --port COM6 --watch")
    job.wait_err("Listening on")
    g.qmp_call("device_del", id="ftdi")
    job.wait(30)
    check(job.status == 7, f"the check exited {job.status} after the unplug, not 7: {job.err}")
    said = [line for line in job.err if "Listening on" not in line]
    check(len(said) == 1 and "went away" in said[0],
          f"the unplug was told as {said}, not as one warning and nothing else")
    g.qmp_call("device_add", driver="usb-serial", bus="uhci.0", chardev="usb", id="ftdi")
    wait_for_device(g, "/dev/ttyUSB0")
    r = g.run(f"{CHECK} --list")
    check(any(line.split() == ["COM6", "/dev/ttyUSB0"] for line in r.out), f"plugged in again, not listed: {r.out}")
    job = g.start(f"{CHECK} --port COM6 --json --timeout 60")
    job.wait_err("Listening on")
    sim.key("4")
    job.wait(60)
    got = json_lines(job.out)
    check(job.status == 0 and got and got[0]["baud"] == 4800,
          f"plugged in again, the power-up gave exit {job.status}, {job.out}, {job.err}")


def scenario_idle_wakeups(g, sim):
    sim.key("0")
    job = started(g, "idle", f"{CHECK} --port COM2 --watch")
    job.wait_err("Listening on")
    time.sleep(1)
    count = ("cat /proc/$(cat /run/dd/idle.pid)/task/*/status | "
             "awk '/ctxt_switches/ {n += $2} END {print n}'")
    r = g.run(f"a=$({count}); sleep 10; b=$({count}); echo $((b - a))", 30)
    signal(g, "idle")
    job.wait(20)
    check(r.status == 0 and r.out, f"cannot count the check's wake-ups: {r.err}")
    print(f"  idle on ttyS1 with no data: {int(r.out[0]) / 10:.1f} wake-ups a second (context switches of all threads)")


def main():
    guest_dir = GUEST_DIR
    kernel_dir = f"{guest_dir}/kernel-amd64"
    vmlinuz = next(os.path.join(kernel_dir, "boot", f) for f in os.listdir(f"{kernel_dir}/boot")
                   if f.startswith("vmlinuz-"))
    initrd = f"{guest_dir}/initrd-amd64.gz"
    os.system(f"{sys.executable} {HERE}/initramfs.py amd64 {kernel_dir} {HERE}/agent.sh {initrd}")
    uart = Simulator(SIMULATOR, "--lose-unread")
    usb = Simulator(SIMULATOR, "--lose-unread")
    stale = Simulator(SIMULATOR, "--lose-unread", "--stale-after-switch", "128")
    qmp = tempfile.mktemp(prefix="dd-guest-qmp-")
    command = [
        "qemu-system-x86_64", "-m", "1024", "-kernel", vmlinuz, "-initrd", initrd,
        "-append", "console=ttyS0 quiet loglevel=0 panic=-1",
        "-nodefaults", "-display", "none", "-monitor", "none", "-serial", "stdio", "-no-reboot",
        "-virtfs", "local,path=/,mount_tag=host,security_model=none,readonly=on,multidevs=remap",
        "-chardev", f"serial,id=uart,path={uart.path}", "-device", "isa-serial,chardev=uart",
        "-device", "piix3-usb-uhci,id=uhci",
        "-chardev", f"serial,id=usb,path={usb.path}", "-device", "usb-serial,bus=uhci.0,chardev=usb,id=ftdi",
        "-qmp", f"unix:{qmp},server=on,wait=off",
    ]
    g = Guest("amd64", command, qmp, f"{guest_dir}/amd64-console.log")
    s = Scenarios("amd64", f"{HERE}/expected-failures.txt")
    began = time.monotonic()
    try:
        print(f"amd64 guest ready in {g.wait_ready():.1f} s", flush=True)
        wait_for_device(g, "/dev/ttyUSB0")

        def never_sent(name, function, *args):
            def run():
                function(*args)
                tx = tx_count(g)
                check(tx == 0, f"ttyS1 sent {tx} bytes (tx:{tx} in /proc/tty/driver/serial)")
            s.run(name, run)

        never_sent("list", scenario_list, g)
        for port, sim in (("uart", uart), ("usb", usb)):
            never_sent(f"power-ups-{port}", scenario_power_ups, g, sim, port)
        never_sent("held-port", scenario_held, g)
        for port, sim in (("uart", uart), ("usb", usb)):
            for key, rate in (("l", 4800), ("r", 38400), ("h", 115200)):
                never_sent(f"live-{rate}-{port}", scenario_live, g, sim, port, key, rate)
        never_sent("live-stale-adapter", scenario_stale_adapter, g, stale)
        never_sent("idle-wakeups-uart", scenario_idle_wakeups, g, uart)
        never_sent("unplug-watch", scenario_unplug, g, usb)
    finally:
        g.stop()
        for sim in (uart, usb, stale):
            sim.quit()
    for name, sim in (("uart", uart), ("usb", usb), ("stale adapter", stale)):
        s.run(f"nothing-sent-{name.replace(' ', '-')}", lambda sim=sim:
              check("the port sent" not in sim.stderr, f"the far end received bytes: {sim.stderr.strip()}"))
    print(f"amd64 guest: {time.monotonic() - began:.0f} s; {s.passed} passed, {s.failed} failed, "
          f"{s.expected_failed} expected failures", flush=True)
    return 1 if s.failed else 0


if __name__ == "__main__":
    sys.exit(main())
