"""What the Python tests ask of a serial device from outside the program."""
import fcntl
import os
import sys

TIOCGEXCL = 0x80045440


def port_is_free(path):
    """True when no program holds the device's lock and the device is not
    marked exclusive (root opens a marked terminal all the same)."""
    fd = os.open(path, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
    try:
        fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
        exclusive = bytearray(4)
        fcntl.ioctl(fd, TIOCGEXCL, exclusive)
        return int.from_bytes(exclusive, sys.byteorder) == 0
    except OSError:
        return False
    finally:
        os.close(fd)
