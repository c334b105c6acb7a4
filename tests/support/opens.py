#!/usr/bin/env python3
"""Counts the openings of devices from outside whoever opens them: an inotify
watch for openings on each path (a link is followed to its device).
Openings in a row that were not read in between may be told as one: a count
tells none from some.

As a module: OpenWatch(paths).openings() gives the count for each path.
As a program: opens.py PATH... prints "watching" once the watches are set,
then one line for each opening, the path as given; it ends on SIGTERM.
"""
import ctypes
import os
import select
import struct
import sys

IN_OPEN = 0x20
_EVENT = struct.Struct("iIII")  # wd, mask, cookie, len; a name follows
_libc = ctypes.CDLL(None, use_errno=True)


class OpenWatch:
    def __init__(self, paths):
        self.fd = _libc.inotify_init1(os.O_NONBLOCK | os.O_CLOEXEC)
        if self.fd < 0:
            raise OSError(ctypes.get_errno(), "inotify_init1")
        self.paths = {}
        self.counts = {path: 0 for path in paths}
        for path in paths:
            wd = _libc.inotify_add_watch(self.fd, os.fsencode(path), IN_OPEN)
            if wd < 0:
                raise OSError(ctypes.get_errno(), f"watching the openings of {path}")
            self.paths.setdefault(wd, []).append(path)

    def events(self):
        """The paths opened since the last call, one entry per opening."""
        opened = []
        while True:
            try:
                data = os.read(self.fd, 65536)
            except BlockingIOError:
                return opened
            at = 0
            while at < len(data):
                wd, mask, _, size = _EVENT.unpack_from(data, at)
                at += _EVENT.size + size
                if mask & IN_OPEN:
                    opened += self.paths.get(wd, [])

    def openings(self):
        """Openings of each path since the watch began."""
        for path in self.events():
            self.counts[path] += 1
        return dict(self.counts)

    def close(self):
        os.close(self.fd)


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    watch = OpenWatch(sys.argv[1:])
    print("watching", flush=True)
    while True:
        select.select([watch.fd], [], [])
        for path in watch.events():
            print(path, flush=True)


if __name__ == "__main__":
    sys.exit(main())
