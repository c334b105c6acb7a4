"""What the Python tests ask of a serial device from outside the program."""
import fcntl
import os


def port_is_free(path):
    """True when no program holds the device's lock."""
    fd = os.open(path, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
    try:
        fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
        return True
    except OSError:
        return False
    finally:
        os.close(fd)
