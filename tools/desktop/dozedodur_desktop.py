"""Sees and drives the real Doze-Dodur window from outside, the way assistive
technology and desktop test tools do: the accessibility tree (AT-SPI) for
windows, texts and buttons, xdotool for keys, and the X keyboard extension's
bell notifications for the beep. Also starts and stops the receiver simulator.

Every wait has a deadline and fails with a message saying what was missing.
"""
import ctypes
import os
import subprocess
import threading
import time

import pyatspi

MAIN_WINDOW_TITLE = "Tarnel Doze-Dodur"
BOX_TITLE = "Informationen"


class Failure(Exception):
    """Something the user would have seen did not appear in time."""


def wait_for(what, probe, timeout, interval=0.05):
    """Polls probe() until it returns something true; fails after timeout s."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"gave up after {timeout:g} s waiting for {what}")
        time.sleep(interval)


def _safe(call, default=None):
    # Objects of a window that has just gone raise on every query.
    try:
        return call()
    except Exception:  # noqa: BLE001 - any AT-SPI error means "gone"
        return default


def _children(acc):
    count = _safe(lambda: acc.childCount, 0)
    for i in range(count):
        child = _safe(lambda i=i: acc.getChildAtIndex(i))
        if child is not None:
            yield child


def _descendants(acc):
    for child in _children(acc):
        yield child
        yield from _descendants(child)


def is_showing(acc):
    return bool(_safe(lambda: acc.getState().contains(pyatspi.STATE_SHOWING), False))


def find_application(pid, timeout=30):
    """The program's node in the accessibility tree, found by process id."""

    def look():
        for app in _children(pyatspi.Registry.getDesktop(0)):
            if _safe(app.get_process_id) == pid:
                return app
        return None

    return wait_for(f"process {pid} in the accessibility tree", look, timeout)


def window_titled(app, title, timeout=30):
    """The program's showing top-level window with this title."""

    def look():
        for w in _children(app):
            if _safe(lambda w=w: w.name) == title and is_showing(w):
                return w
        return None

    return wait_for(f'the window "{title}"', look, timeout)


def window_titles(app):
    """The titles of the program's showing top-level windows."""
    return [_safe(lambda w=w: w.name, "") for w in _children(app) if is_showing(w)]


def main_window(app, timeout=30):
    return window_titled(app, MAIN_WINDOW_TITLE, timeout)


def named(acc, role, name, timeout=10):
    """The showing descendant of acc with this accessible name and role (any
    role for None)."""

    def look():
        for d in _descendants(acc):
            if (role is None or _safe(d.getRole) == role) and _safe(lambda d=d: d.name) == name and is_showing(d):
                return d
        return None

    return wait_for(f'a showing {_safe(lambda: role.value_nick, role)} named "{name}"', look, timeout)


def text_of(acc):
    """All the text a text control holds, as a screen reader reads it."""
    return _safe(lambda: (lambda t: t.getText(0, t.characterCount))(acc.queryText()), "")


def labels(acc):
    """The texts of the showing labels under acc."""
    return [_safe(lambda d=d: d.name, "") for d in _descendants(acc)
            if _safe(d.getRole) == pyatspi.ROLE_LABEL and is_showing(d)]


def screen_box(acc):
    """(x, y, width, height) of acc on the screen."""
    box = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x, box.y, box.width, box.height


def screenshot(box):
    """The screen's pixels in box (x, y, width, height): rows of (r, g, b)."""
    x, y, width, height = box
    ppm = subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}", "-depth", "8", "ppm:-"],
                         capture_output=True, check=True, timeout=30).stdout
    fields = ppm.split(maxsplit=4)
    if fields[0] != b"P6" or int(fields[3]) != 255:
        raise Failure(f"the screenshot is no 8-bit PPM: {ppm[:20]!r}")
    w, h, data = int(fields[1]), int(fields[2]), fields[4]
    return [[tuple(data[(row * w + col) * 3:(row * w + col) * 3 + 3]) for col in range(w)] for row in range(h)]


class Box:
    """A message box as the screen shows it: its title, text and OK button."""

    def __init__(self, acc):
        self.acc = acc
        self.title = _safe(lambda: acc.name, "")
        self.text = next((t for t in labels(acc) if t), "")

    def press_ok(self, timeout=10):
        """Presses "OK" as a pointer would and waits until the box has gone."""
        button = next((d for d in _descendants(self.acc)
                       if _safe(d.getRole) == pyatspi.ROLE_PUSH_BUTTON and _safe(lambda d=d: d.name) == "OK"), None)
        if button is None:
            raise Failure(f'box "{self.title}" ({self.text!r}) has no "OK" button')
        press_button(button)
        wait_for(f'box "{self.title}" ({self.text!r}) to close', lambda: not is_showing(self.acc), timeout)


def press_button(button):
    action = button.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    action.doAction(names.index("Press") if "Press" in names else 0)


def showing_boxes(app):
    return [Box(w) for w in _children(app)
            if _safe(w.getRole) == pyatspi.ROLE_ALERT and is_showing(w)]


def wait_for_box(app, timeout, text=None):
    """The first showing message box (with this text, if given)."""

    def look():
        for box in showing_boxes(app):
            if box.text and (text is None or box.text == text):
                return box
        return None

    what = f"a message box saying {text!r}" if text else "a message box"
    try:
        return wait_for(what, look, timeout)
    except Failure as failure:
        seen = [(b.title, b.text) for b in showing_boxes(app)]
        raise Failure(f"{failure}; boxes showing: {seen or 'none'}") from None


def press_button_named(app, name, timeout=10):
    press_button(named(app, pyatspi.ROLE_PUSH_BUTTON, name, timeout))


def press_enter_in_window(title, timeout=10):
    """Focuses the X window with this title and presses Enter in it."""
    press_key_in_window(title, "Return", timeout)


def press_key_in_window(title, key, timeout=10):
    """Focuses the X window with this title and presses key (xdotool's name)."""
    try:
        found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", f"^{title}$"],
                               capture_output=True, text=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        raise Failure(f'no window titled "{title}" for xdotool within {timeout} s') from None
    ids = found.stdout.split()
    if found.returncode != 0 or not ids:
        raise Failure(f'no window titled "{title}" for xdotool: {found.stderr.strip()}')
    # Focus first and press without --window: a synthetic key sent to a
    # window can leave the key stuck down in Xvfb.
    subprocess.run(["xdotool", "windowfocus", "--sync", ids[-1]], check=True, timeout=timeout)
    subprocess.run(["xdotool", "key", key], check=True, timeout=timeout)


def holds_open(pid, path):
    """True while process pid has path open (its serial port)."""
    target = os.path.realpath(path)
    try:
        fds = os.listdir(f"/proc/{pid}/fd")
    except OSError:
        return False
    for fd in fds:
        try:
            if os.readlink(f"/proc/{pid}/fd/{fd}") == target:
                return True
        except OSError:
            continue
    return False


class BellListener:
    """Notes the monotonic time of every X bell (XKB bell notification)."""

    _XKB_USE_CORE_KBD = 0x0100
    _XKB_BELL_NOTIFY_MASK = 1 << 8
    _XKB_BELL_NOTIFY = 8
    _XKB_TYPE_OFFSET = 40  # of xkb_type in XkbAnyEvent on 64-bit systems

    def __init__(self):
        x11 = ctypes.CDLL("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XkbQueryExtension.argtypes = [ctypes.c_void_p] + [ctypes.POINTER(ctypes.c_int)] * 5
        x11.XkbSelectEvents.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
        x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
        self._x11 = x11
        self._display = x11.XOpenDisplay(None)
        if not self._display:
            raise Failure(f"cannot open the X display {os.environ.get('DISPLAY')!r} to hear the bell")
        opcode, event_base, error_base = ctypes.c_int(), ctypes.c_int(), ctypes.c_int()
        major, minor = ctypes.c_int(1), ctypes.c_int(0)
        if not x11.XkbQueryExtension(self._display, ctypes.byref(opcode), ctypes.byref(event_base),
                                     ctypes.byref(error_base), ctypes.byref(major), ctypes.byref(minor)):
            raise Failure("the X server has no keyboard extension: the bell cannot be heard")
        self._event_base = event_base.value
        x11.XkbSelectEvents(self._display, self._XKB_USE_CORE_KBD, self._XKB_BELL_NOTIFY_MASK,
                            self._XKB_BELL_NOTIFY_MASK)
        x11.XSync(self._display, 0)
        self._lock = threading.Lock()
        self._bells = []
        threading.Thread(target=self._listen, daemon=True).start()

    def _listen(self):
        event = ctypes.create_string_buffer(192)
        while True:
            self._x11.XNextEvent(self._display, event)
            now = time.monotonic_ns()
            kind = int.from_bytes(event.raw[0:4], "little")
            xkb_type = int.from_bytes(event.raw[self._XKB_TYPE_OFFSET:self._XKB_TYPE_OFFSET + 4], "little")
            if kind == self._event_base and xkb_type == self._XKB_BELL_NOTIFY:
                with self._lock:
                    self._bells.append(now)

    def bells(self):
        with self._lock:
            return list(self._bells)


def _end_with_parent():
    # Runs in the child before exec: SIGTERM when this script dies, so that a
    # test killed by its time-out leaves nothing running.
    ctypes.CDLL(None, use_errno=True).prctl(1, 15)  # PR_SET_PDEATHSIG, SIGTERM


def start_child(args, **popen_options):
    """A child process that is sent SIGTERM if this process dies first."""
    return subprocess.Popen(args, preexec_fn=_end_with_parent, **popen_options)


class Simulator:
    """The receiver simulator on a new pseudo-terminal, driven by its keys."""

    def __init__(self, binary, *options):
        self.process = start_child([binary, *options], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        line = self._first_line(timeout=10)
        if not line.startswith("/dev/"):
            raise Failure(f"the simulator printed {line!r} instead of its pseudo-terminal")
        self.path = line

    def _first_line(self, timeout):
        result = []
        reader = threading.Thread(target=lambda: result.append(self.process.stdout.readline().strip()),
                                  daemon=True)
        reader.start()
        reader.join(timeout)
        if not result:
            self.stop()
            raise Failure(f"the simulator printed no pseudo-terminal path within {timeout} s")
        # Keep reading so that its messages never fill the pipe.
        threading.Thread(target=lambda: [None for _ in self.process.stdout], daemon=True).start()
        return result[0]

    def key(self, k):
        self.process.stdin.write(k)
        self.process.stdin.flush()

    def stop(self):
        stop_process(self.process)


def stop_process(process, grace=5):
    """SIGTERM, then SIGKILL after grace seconds. Returns the exit code."""
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(grace)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait(grace)
    return process.returncode
