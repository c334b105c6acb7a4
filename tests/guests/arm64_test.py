#!/usr/bin/env python3
"""The arm64 guest: Debian's arm64 kernel on QEMU's virt machine, its console
on a virtio console so that the PL011 UART (ttyAMA0, COM5, the Pi's own UART
driver uart-pl011) is free for the test, and an FTDI adapter on xHCI
(ttyUSB0, COM6). The arm64 build's console check runs there with this
machine's arm64 libraries from the shared root.

QEMU's PL011 passes no line settings to its far end, so the simulator there
cannot follow the guest's rate: the power-up check, which listens at 4800,
runs on ttyAMA0, and --live on the adapter.

Usage: arm64_test.py ARM64_BUILD_DIR NATIVE_BUILD_DIR GUEST_DIR"""
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from guest import Guest, Scenarios, Simulator  # noqa: E402
from scenarios import ADAPTER_LYING, UART_LYING, drivers, listed, live, nothing_sent, power_ups, vmlinuz, wait_for_device  # noqa: E402

ARM64_BUILD, BUILD, GUEST_DIR = (os.path.abspath(p) for p in sys.argv[1:4])
LIBRARIES = "/host/usr/lib/aarch64-linux-gnu:/host/lib/aarch64-linux-gnu"
CHECK = (f"/host/lib/ld-linux-aarch64.so.1 --library-path {LIBRARIES} "
         f"/host{ARM64_BUILD}/app/console/dozedodur-check")
SIMULATOR = f"{BUILD}/tools/receiver_sim"


def main():
    kernel_dir = f"{GUEST_DIR}/kernel-arm64"
    initrd = f"{GUEST_DIR}/initrd-arm64.gz"
    subprocess.run([sys.executable, f"{HERE}/initramfs.py", "arm64", kernel_dir,
                    f"{GUEST_DIR}/busybox-arm64/bin/busybox", f"{HERE}/agent.sh", initrd], check=True)
    uart = Simulator(SIMULATOR, "--lose-unread", UART_LYING)
    usb = Simulator(SIMULATOR, "--lose-unread", ADAPTER_LYING)
    qmp = tempfile.mktemp(prefix="dd-guest-qmp-")
    command = [
        "qemu-system-aarch64", "-M", "virt", "-cpu", "cortex-a53", "-m", "768",
        "-kernel", vmlinuz(kernel_dir), "-initrd", initrd, "-append", "console=hvc0 quiet loglevel=1 panic=-1",
        "-nodefaults", "-display", "none", "-monitor", "none", "-no-reboot",
        "-device", "virtio-serial-pci", "-chardev", "stdio,id=con", "-device", "virtconsole,chardev=con",
        "-chardev", f"serial,id=uart,path={uart.path}", "-serial", "chardev:uart",
        "-virtfs", "local,path=/,mount_tag=host,security_model=none,readonly=on,multidevs=remap",
        "-device", "qemu-xhci,id=xhci",
        "-chardev", f"serial,id=usb,path={usb.path}", "-device", "usb-serial,bus=xhci.0,chardev=usb,id=ftdi",
        "-qmp", f"unix:{qmp},server=on,wait=off",
    ]
    g = Guest("arm64", command, qmp, f"{GUEST_DIR}/arm64-console.log")
    s = Scenarios("arm64", f"{HERE}/expected-failures.txt")
    began = time.monotonic()
    try:
        print(f"arm64 guest ready in {g.wait_ready():.1f} s", flush=True)
        wait_for_device(g, "/dev/ttyUSB0")
        s.run("drivers", drivers, g, "aarch64", {"ttyAMA0": "uart-pl011", "ttyUSB0": "ftdi_sio"})
        s.run("list", listed, g, CHECK, [["COM5", "/dev/ttyAMA0"], ["COM6", "/dev/ttyUSB0"]])
        s.run("power-ups-pl011", power_ups, g, CHECK, uart, "COM5", "/dev/ttyAMA0")
        s.run("live-38400-usb", live, g, CHECK, usb, "COM6", "r", 38400)
    finally:
        g.stop()
        for sim in (uart, usb):
            sim.quit()
        if os.path.exists(qmp):
            os.unlink(qmp)
    for name, sim in (("pl011", uart), ("usb", usb)):
        s.run(f"nothing-sent-{name}", nothing_sent, sim)
    print(f"arm64 guest: {time.monotonic() - began:.0f} s; {s.passed} passed, {s.failed} failed, "
          f"{s.expected_failed} expected failures", flush=True)
    return 1 if s.failed else 0


if __name__ == "__main__":
    sys.exit(main())
