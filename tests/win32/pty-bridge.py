#!/usr/bin/env python3
"""Pseudo-terminals for the Win32 tests under Wine.

A Win32 test cannot create a pseudo-terminal nor read its settings, so this
helper does it for them. It listens on a local TCP port (printed on its first
output line) and answers one command line at a time with "ok ..." or
"error ...":

  new                         a fresh raw pseudo-terminal; answers its path
  write PATH N  + N bytes     writes the bytes into the terminal's master
  sent PATH                   the bytes the program sent to the device, in hex
  settings PATH               the line settings as the device sees them
  hangup PATH                 closes both ends: the device goes away
  repeat PATH PAUSE_US N + N bytes   writes the bytes over and over
  stop PATH                   ends the repeating
  opens PATH                  how often the device was opened since "new"
                              (openings in a row between two asks may count
                              as one)
  link COM PATH / unlink COM  maps \\\\.\\COMn to PATH in the Wine prefix;
                              link answers "device" when PATH is one (the
                              test then lists the port as Windows would)
  simulate OPTION...          the receiver simulator named by
                              DOZEDODUR_RECEIVER_SIM with these options, on
                              a pseudo-terminal of its own: answers its path
                              ("opens" and "hangup" take it: hangup ends it)

Ends on SIGTERM, removing its links, closing its terminals and ending its
simulators.
"""
import os
import select
import shutil
import signal
import socket
import stat
import subprocess
import sys
import tempfile
import time
import termios
import threading
import tty

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from opens import OpenWatch  # noqa: E402

DOSDEVICES = os.path.join(os.environ["WINEPREFIX"], "dosdevices")
SPEEDS = {getattr(termios, "B%d" % s): s for s in (1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200)}
FLAGS = {
    "cflag": ["PARENB", "PARODD", "CSTOPB", "CREAD", "CLOCAL", "CRTSCTS"],
    "iflag": ["IXON", "IXOFF", "IXANY", "ICRNL", "INLCR", "IGNCR", "ISTRIP", "INPCK", "PARMRK", "IGNPAR",
              "IGNBRK", "BRKINT"],
    "lflag": ["ICANON", "ECHO", "ISIG", "IEXTEN"],
    "oflag": ["OPOST"],
}
CSIZES = {termios.CS5: 5, termios.CS6: 6, termios.CS7: 7, termios.CS8: 8}

terminals = {}  # slave path -> [master fd, slave fd]
watches = {}  # slave path -> OpenWatch
repeaters = {}  # slave path -> (thread, stop event)
simulators = {}  # the simulator's terminal -> its process, the folder of its link
links = set()


def new():
    master, slave = os.openpty()
    # A repeating writer must notice "stop" even when nobody reads the
    # terminal and its buffer is full.
    os.set_blocking(master, False)
    tty.setraw(slave)
    path = os.ttyname(slave)
    terminals[path] = [master, slave]
    watches[path] = OpenWatch([path])
    return path


def opens(path):
    return str(watches[path].openings()[path])


def write_some(fd, data, timeout=None):
    """What fits now, after waiting up to timeout for room: bytes written."""
    if not select.select([], [fd], [], timeout)[1]:
        return 0
    try:
        return os.write(fd, data)
    except BlockingIOError:
        return 0


def write_all(fd, data):
    while data:
        data = data[write_some(fd, data):]


def sent(path):
    master = terminals[path][0]
    out = b""
    while select.select([master], [], [], 0)[0]:
        chunk = os.read(master, 4096)
        if not chunk:
            break
        out += chunk
    return out.hex()


def settings(path):
    iflag, oflag, cflag, lflag, ispeed, ospeed, _ = termios.tcgetattr(terminals[path][1])
    values = {"iflag": iflag, "oflag": oflag, "cflag": cflag, "lflag": lflag}
    words = ["ispeed=%d" % SPEEDS.get(ispeed, -1), "ospeed=%d" % SPEEDS.get(ospeed, -1),
             "csize=%d" % CSIZES[cflag & termios.CSIZE]]
    for field, names in FLAGS.items():
        words += ["%s=%d" % (name.lower(), 1 if values[field] & getattr(termios, name) else 0) for name in names]
    return " ".join(words)


def repeat(path, pause_us, pattern):
    master = terminals[path][0]
    stop = threading.Event()

    def run():
        while not stop.is_set():
            view = memoryview(pattern)
            while view and not stop.is_set():
                view = view[write_some(master, view, 0.005):]
            if pause_us:
                stop.wait(pause_us / 1e6)

    thread = threading.Thread(target=run, daemon=True)
    thread.start()
    repeaters[path] = (thread, stop)


def stop_repeating(path):
    thread, stop = repeaters.pop(path, (None, None))
    if thread:
        stop.set()
        thread.join()


def simulate(options):
    folder = tempfile.mkdtemp()
    link_path = os.path.join(folder, "receiver")
    process = subprocess.Popen([os.environ["DOZEDODUR_RECEIVER_SIM"], "--link", link_path, *options],
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    deadline = time.monotonic() + 30
    while not os.path.islink(link_path):
        if process.poll() is not None or time.monotonic() > deadline:
            process.kill()
            process.wait()
            raise RuntimeError("the simulator made no pseudo-terminal")
        time.sleep(0.05)
    path = os.readlink(link_path)
    simulators[path] = (process, folder)
    watches[path] = OpenWatch([path])
    return path


def hangup(path):
    stop_repeating(path)
    if path in simulators:
        process, folder = simulators.pop(path)
        process.terminate()
        process.wait()
        shutil.rmtree(folder, ignore_errors=True)
    else:
        for fd in terminals.pop(path):
            os.close(fd)
    watches.pop(path).close()


def link(number, target):
    name = os.path.join(DOSDEVICES, "com%d" % number)  # Wine finds only lower-case names
    if os.path.lexists(name):
        os.remove(name)
    os.symlink(target, name)
    links.add(name)
    try:
        return "device" if stat.S_ISCHR(os.stat(target).st_mode) else "none"
    except FileNotFoundError:
        return "none"


def unlink(number):
    name = os.path.join(DOSDEVICES, "com%d" % number)
    if os.path.lexists(name):
        os.remove(name)
    links.discard(name)


class Connection:
    def __init__(self, sock):
        self.sock = sock
        self.pending = b""

    def line(self):
        while b"\n" not in self.pending:
            chunk = self.sock.recv(65536)
            if not chunk:
                return None
            self.pending += chunk
        text, self.pending = self.pending.split(b"\n", 1)
        return text.decode()

    def payload(self, size):
        while len(self.pending) < size:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise EOFError("connection closed in a payload")
            self.pending += chunk
        data, self.pending = self.pending[:size], self.pending[size:]
        return data


def answer(conn, words):
    command, args = words[0], words[1:]
    if command == "new":
        return new()
    if command == "write":
        write_all(terminals[args[0]][0], conn.payload(int(args[1])))
        return ""
    if command == "sent":
        return sent(args[0])
    if command == "settings":
        return settings(args[0])
    if command == "hangup":
        hangup(args[0])
        return ""
    if command == "repeat":
        repeat(args[0], int(args[1]), conn.payload(int(args[2])))
        return ""
    if command == "stop":
        stop_repeating(args[0])
        return ""
    if command == "opens":
        return opens(args[0])
    if command == "link":
        return link(int(args[0]), args[1])
    if command == "unlink":
        unlink(int(args[0]))
        return ""
    if command == "simulate":
        return simulate(args)
    raise ValueError("unknown command " + command)


def serve(conn):
    while True:
        text = conn.line()
        if text is None:
            return
        try:
            reply = "ok " + answer(conn, text.split(" "))
        except Exception as e:  # the test shows it as its failure
            reply = "error %s: %s" % (text.split(" ")[0], e)
        conn.sock.sendall((reply + "\n").encode())


def cleanup(*_):
    for path in list(terminals) + list(simulators):
        hangup(path)
    for name in list(links):
        os.remove(name)
    sys.exit(0)


def main():
    signal.signal(signal.SIGTERM, cleanup)
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen()
    print(listener.getsockname()[1], flush=True)
    # Woken now and then: a SIGTERM that comes just before accept() blocks
    # is only handled once the interpreter runs again, and no connection may
    # ever come to make it.
    listener.settimeout(0.5)
    while True:
        try:
            sock, _ = listener.accept()
        except socket.timeout:
            continue
        serve(Connection(sock))
        sock.close()


if __name__ == "__main__":
    main()
