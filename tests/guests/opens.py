"""Runs a command in the guest and counts the openings of the given device
nodes meanwhile (inotify), so that a test sees that nothing was opened.

Usage: opens.py DEVICE... -- COMMAND...
Prints the command's output, then "opened DEVICE N" for each device; exits
with the command's status."""
import ctypes
import os
import struct
import subprocess
import sys

IN_OPEN = 0x20


def main():
    split = sys.argv.index("--")
    devices, command = sys.argv[1:split], sys.argv[split + 1:]
    libc = ctypes.CDLL(None, use_errno=True)
    fd = libc.inotify_init1(os.O_NONBLOCK)
    watches = {}
    for device in devices:
        wd = libc.inotify_add_watch(fd, device.encode(), IN_OPEN)
        if wd < 0:
            sys.exit(f"opens.py: cannot watch {device}: {os.strerror(ctypes.get_errno())}")
        watches[wd] = device
    status = subprocess.run(command).returncode
    counts = dict.fromkeys(devices, 0)
    try:
        data = os.read(fd, 65536)
    except BlockingIOError:
        data = b""
    offset = 0
    while offset < len(data):
        wd, _mask, _cookie, length = struct.unpack_from("iIII", data, offset)
        counts[watches[wd]] += 1
        offset += 16 + length
    for device, count in counts.items():
        print(f"opened {device} {count}", file=sys.stderr)
    sys.exit(status)


if __name__ == "__main__":
    main()
