#!/usr/bin/env python3
"""Idle CPU of the Windows console check under Wine, its port open and silent.

Usage: measure_windows_idle.py BUILD_DIR BLOCKING_WAITS_LIBRARY [SECONDS]

Runs dozedodur-check.exe on COM1, a pseudo-terminal that never sends, twice:
with Wine's own serial waits, which end at once as some virtual ports' do,
and with waits that block as a driver's do. Prints the CPU time the program
and the Wine server each used over SECONDS, as a share of one core.
"""
import os
import pty
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
WINE_TEST = os.path.join(HERE, "..", "tests", "win32", "wine-test.sh")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def wineserver_pids(prefix):
    pids = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/environ", "rb") as env:
                environment = env.read()
            with open(f"/proc/{pid}/comm") as comm:
                name = comm.read().strip()
        except OSError:
            continue
        if name.startswith("wineserver") and b"WINEPREFIX=" + prefix.encode() in environment:
            pids.append(int(pid))
    return pids


def measure(build, seconds, blocking):
    prefix = os.path.join(build, "wineprefix")
    master, slave = pty.openpty()
    link = os.path.join(prefix, "dosdevices", "com1")
    if os.path.lexists(link):
        os.remove(link)
    os.symlink(os.ttyname(slave), link)
    os.close(slave)
    env = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all")
    env.pop("DOZEDODUR_BLOCKING_WAITS", None)
    if blocking:
        env["DOZEDODUR_BLOCKING_WAITS"] = blocking
    check = subprocess.Popen([WINE_TEST, "exec", build, os.path.join(build, "app", "console", "dozedodur-check.exe"),
                              "--port", "COM1"], env=env, stderr=subprocess.PIPE, stdout=subprocess.DEVNULL)
    told = b""
    while b"Switch the receiver" not in told:
        chunk = check.stderr.read1(4096)
        if not chunk:
            sys.exit("measure: the check ended: " + told.decode(errors="replace"))
        told += chunk
    time.sleep(2)  # past start-up
    servers = wineserver_pids(prefix)
    before = cpu_seconds(check.pid), sum(cpu_seconds(pid) for pid in servers)
    time.sleep(seconds)
    after = cpu_seconds(check.pid), sum(cpu_seconds(pid) for pid in servers)
    check.terminate()
    check.wait()
    os.remove(link)
    os.close(master)
    return [100 * (a - b) / seconds for a, b in zip(after, before)]


def main():
    build, library = os.path.abspath(sys.argv[1]), sys.argv[2]
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 20
    for name, blocking in (("waits that end at once (Wine's own)", None), ("waits that block", library)):
        program, server = measure(build, seconds, blocking)
        print(f"idle, COM1 open and silent, {name}, over {seconds:.0f} s: the program {program:.2f} % of a core, "
              f"the Wine server {server:.2f} %")


if __name__ == "__main__":
    main()
