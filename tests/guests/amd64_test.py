#!/usr/bin/env python3
"""The x86-64 guest: Debian's kernel with its 8250 driver on a 16550A
(ttyS1, COM2, with the phantoms ttyS2 and ttyS3 beside it) and its ftdi_sio
driver on an FTDI adapter (ttyUSB0, COM6), each driven by the simulated
receiver. One boot runs every scenario; each is told as PASS, FAIL or XFAIL
with its name.

Usage: amd64_test.py BUILD_DIR GUEST_DIR"""
import contextlib
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from guest import Guest, Scenarios, Simulator, check  # noqa: E402
from scenarios import ADAPTER_LYING, UART_LYING, drivers, health, json_lines, listed, live, nothing_sent, power_ups, signal, started, tx_count, vmlinuz, \
    wait_for_device  # noqa: E402

BUILD, GUEST_DIR = (os.path.abspath(p) for p in sys.argv[1:3])
SOURCE = os.path.dirname(os.path.dirname(HERE))
CHECK = f"{BUILD}/app/console/dozedodur-check"
SIMULATOR = f"{BUILD}/tools/receiver_sim"


# The UHCI controller has two root ports: the adapter on the first, the
# second adapters (the stale one, then the installation's) on the second.
# Left to choose, QEMU put a hub of its own on a port when both were taken,
# and an adapter plugged in again behind that hub never reached the guest.
ADAPTER_PORTS = {"ftdi": "1", "ftdi-stale": "2", "ftdi-installation": "2"}


def plug(g, device_id, chardev):
    g.qmp_call("device_add", driver="usb-serial", bus="uhci.0", port=ADAPTER_PORTS[device_id], chardev=chardev,
               id=device_id)


@contextlib.contextmanager
def second_adapter(g, sim, name):
    """sim's line on a second FTDI adapter (ttyUSB1, COM7), plugged in for the
    scenario and unplugged after it."""
    g.qmp_call("chardev-add", id=name, backend={"type": "serial", "data": {"device": sim.path}})
    plug(g, f"ftdi-{name}", name)
    try:
        wait_for_device(g, "/dev/ttyUSB1")
        yield
    finally:
        g.qmp_call("device_del", id=f"ftdi-{name}")
        wait_for_device(g, "/dev/ttyUSB1", present=False)


def stale_adapter(g, sim):
    """An adapter that hands 128 bytes from before each switch of rate over
    after it: three --live runs on a running 38400 receiver."""
    with second_adapter(g, sim, "stale"):
        live(g, CHECK, sim, "COM7", "r", 38400)


def installation_adapter(g, sim):
    """A running receiver that hears ships and has a GPS fix, on an FTDI
    adapter: --health judges it working."""
    with second_adapter(g, sim, "installation"):
        health(g, CHECK, sim, "COM7", "r", 38400)


def held(g):
    """Another program holds ttyS1: the check (power-up and --live) names it."""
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


def unplug_watch(g, sim):
    """The adapter unplugged while the check listens: one warning and exit
    7; plugged in again: listed, opened, judged."""
    job = started(g, "watch", f"{CHECK} --port COM6 --watch")
    job.wait_err("Listening on")
    g.qmp_call("device_del", id="ftdi")
    job.wait(30)
    check(job.status == 7, f"the check exited {job.status} after the unplug, not 7: {job.err}")
    said = [line for line in job.err if "Listening on" not in line]
    check(len(said) == 1 and "went away" in said[0],
          f"the unplug was told as {said}, not as one warning and nothing else")
    plug(g, "ftdi", "usb")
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


def window(g, device, boxes):
    return g.start(f"{SOURCE}/tests/e2e/run-under-xvfb.sh {HERE}/window_driver.py {BUILD}/app/Tarnel_DozeDodur "
                   f"{device} {boxes}")


def window_lines(job, prefix):
    return [line[len("window: " + prefix):] for line in job.err if line.startswith("window: " + prefix)]


def window_verdicts_unplug(g, sim):
    """The window on ttyUSB0: both verdicts; then the adapter unplugged while
    the port is open: one warning box, and nothing on standard error (the
    box is the one telling of it)."""
    job = window(g, "/dev/ttyUSB0", 3)
    try:
        job.wait_err("^window: ready", 240)
        check(window_lines(job, "ready") == [""], f"the window did not open ttyUSB0: {job.err}")
        for key, verdict in (("4", "Baud-Rate = 4.800 bd"), ("3", "Baud-Rate = 38.400 bd")):
            sim.key(key)
            job.wait_err("^window: (verdict|box|failed)", 60)
            seen = window_lines(job, "verdict ")
            check(seen and seen[-1] == verdict, f"the window showed {job.err[-1]}, not {verdict!r}")
            job.err.clear()
        g.qmp_call("device_del", id="ftdi")
        job.wait(120)
        boxes = window_lines(job, "box ")
        check(len(boxes) == 1, f"the unplug was shown as {boxes}, not as one box ({job.err})")
        said = window_lines(job, "stderr ")
        check(said == [], f"the unplug was told on standard error too: {said}")
    finally:
        if job.status is None:
            signal(g, "window", "TERM")
            job.wait(120)
        if g.run("[ -e /dev/ttyUSB0 ]").status != 0:
            plug(g, "ftdi", "usb")
            wait_for_device(g, "/dev/ttyUSB0")


def window_held(g):
    """ttyS1 held by another program: the window says so and names it."""
    holder = started(g, "holder", "sleep 300 </dev/ttyS1")
    try:
        pid = g.run("sleep 0.5; cat /run/dd/holder.pid").out[0]
        job = window(g, "/dev/ttyS1", 1)
        job.wait(240)
        boxes = window_lines(job, "box ")
        check(boxes and "COM-Port not available" in boxes[0], f"the window showed {boxes}, not that the port is busy")
        said = window_lines(job, "stderr ")
        check(any(f"held by process {pid} (sleep)" in line for line in said),
              f"standard error does not name the holder {pid} (sleep): {said}")
    finally:
        signal(g, "holder", "TERM")
        holder.wait(10)


def idle_wakeups(g, sim):
    """Measured, not judged: the check's wake-ups a second with ttyS1 open
    and no data."""
    sim.key("0")
    job = started(g, "idle", f"{CHECK} --port COM2 --watch")
    job.wait_err("Listening on")
    time.sleep(1)
    count = ("cat /proc/$(cat /run/dd/idle.pid)/task/*/status | "
             "awk '/ctxt_switches/ {n += $2} END {print n}'")
    r = g.run(f"a=$({count}); sleep 10; b=$({count}); echo $a $b", 30)
    signal(g, "idle")
    job.wait(20)
    check(r.status == 0 and r.out, f"cannot count the check's wake-ups: {r.err}")
    before, after = (int(n) for n in r.out[0].split())
    print(f"  idle on ttyS1 with no data: {(after - before) / 10:.1f} wake-ups a second "
          f"(context switches of all its threads: {before}, 10 s later {after})")


def main():
    guest_dir = GUEST_DIR
    kernel_dir = f"{guest_dir}/kernel-amd64"
    initrd = f"{guest_dir}/initrd-amd64.gz"
    subprocess.run([sys.executable, f"{HERE}/initramfs.py", "amd64", kernel_dir, "/bin/busybox", f"{HERE}/agent.sh",
                    initrd], check=True)
    # One second on per power-up: one RMC line, so one 4.800 box.
    uart = Simulator(SIMULATOR, "--lose-unread", UART_LYING, "--on-time", "1")
    usb = Simulator(SIMULATOR, "--lose-unread", ADAPTER_LYING, "--on-time", "1")
    stale = Simulator(SIMULATOR, "--lose-unread", ADAPTER_LYING, "--stale-after-switch", "128")
    installation = Simulator(SIMULATOR, "--lose-unread", ADAPTER_LYING, "--traffic", "--own-ship")
    qmp = tempfile.mktemp(prefix="dd-guest-qmp-")
    command = [
        "qemu-system-x86_64", "-m", "1024", "-kernel", vmlinuz(kernel_dir), "-initrd", initrd,
        "-append", "console=ttyS0 quiet loglevel=1 panic=-1",
        "-nodefaults", "-display", "none", "-monitor", "none", "-serial", "stdio", "-no-reboot",
        "-virtfs", "local,path=/,mount_tag=host,security_model=none,readonly=on,multidevs=remap",
        "-chardev", f"serial,id=uart,path={uart.path}", "-device", "isa-serial,chardev=uart",
        "-device", "piix3-usb-uhci,id=uhci",
        "-chardev", f"serial,id=usb,path={usb.path}",
        "-device", f"usb-serial,bus=uhci.0,port={ADAPTER_PORTS['ftdi']},chardev=usb,id=ftdi",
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

        never_sent("drivers", drivers, g, "x86_64",
                   {"ttyS1": "serial", "ttyUSB0": "ftdi_sio"})
        never_sent("list", listed, g, CHECK, [["COM1", "/dev/ttyS0"], ["COM2", "/dev/ttyS1"], ["COM6", "/dev/ttyUSB0"]],
                   ["/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2", "/dev/ttyS3", "/dev/ttyUSB0"])
        for port, sim, com, device in (("uart", uart, "COM2", "/dev/ttyS1"), ("usb", usb, "COM6", "/dev/ttyUSB0")):
            never_sent(f"power-ups-{port}", power_ups, g, CHECK, sim, com, device)
        never_sent("held-port", held, g)
        for port, sim, com in (("uart", uart, "COM2"), ("usb", usb, "COM6")):
            for key, rate in (("l", 4800), ("r", 38400), ("h", 115200)):
                never_sent(f"live-{rate}-{port}", live, g, CHECK, sim, com, key, rate)
        never_sent("live-stale-adapter", stale_adapter, g, stale)
        never_sent("health-installation-adapter", installation_adapter, g, installation)
        never_sent("idle-wakeups-uart", idle_wakeups, g, uart)
        never_sent("window-held-port", window_held, g)
        never_sent("window-verdicts-unplug", window_verdicts_unplug, g, usb)
        never_sent("unplug-watch", unplug_watch, g, usb)
    finally:
        g.stop()
        for sim in (uart, usb, stale, installation):
            sim.quit()
        if os.path.exists(qmp):
            os.unlink(qmp)
    for name, sim in (("uart", uart), ("usb", usb), ("stale adapter", stale), ("installation adapter", installation)):
        s.run(f"nothing-sent-{name.replace(' ', '-')}", nothing_sent, sim)
    print(f"amd64 guest: {time.monotonic() - began:.0f} s; {s.passed} passed, {s.failed} failed, "
          f"{s.expected_failed} expected failures", flush=True)
    return 1 if s.failed else 0


if __name__ == "__main__":
    sys.exit(main())
