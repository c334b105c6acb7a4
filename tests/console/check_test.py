"""dozedodur-check as a user runs it in a terminal, with the receiver
simulator on a pseudo-terminal.

  both rates            a 4800 and a 38400 power-up, each its own run
  watch with JSON       three power-ups in one run, each one JSON object on
                        standard output; Ctrl+C ends it, port free
  cut RMC line          a 4800 receiver switched off inside its RMC line
                        (38.400), then, once the cut line has timed out, a
                        whole power-up is judged 4.800 again
  exit codes            each failure its own code, as --help lists them;
                        --list with no port found is one (3)
  known holders         a stand-in for each program known to take ports
                        holds the port: the busy message adds the advice
                        for it, in README.md's own words
  spinner               drawn on a terminal, never into a pipe
  list                  the ports there, held or not, each with its device;
                        nothing is opened to list them
  power-up on all ports  the receiver on the second of three, one held
  live                  running receivers at 4800, 38400 and 115200; a
                        backlog of sentences the port kept while closed; a
                        silent line; garbage only; a burst of noise of a few
                        seconds on the right rate;
                        two ports with the receiver on the second; a held
                        port skipped; Ctrl+C in the middle; nothing ever sent
                        on the line

Usage: check_test.py CHECK SIMULATOR [unittest options]
"""
import errno
import json
import os
import pwd
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import termios
import threading
import time
import tty
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from opens import OpenWatch  # noqa: E402
from ports import port_is_free  # noqa: E402

CHECK = SIMULATOR = None
V4800 = "Baud-Rate = 4.800 bd"
V38400 = "Baud-Rate = 38.400 bd"
WAIT = 20  # seconds: generous, for sanitizer builds on a busy machine


def wait_for(what, probe, timeout=WAIT):
    deadline = time.monotonic() + timeout
    while not probe():
        if time.monotonic() > deadline:
            raise AssertionError(f"gave up after {timeout} s waiting for {what}")
        time.sleep(0.02)


class Pty:
    """A bare pseudo-terminal: a device that exists and sends nothing. Only
    the master is kept open: a descriptor of the device would make this test
    another program holding it."""

    def __init__(self):
        self.master, slave = os.openpty()
        tty.setraw(slave)
        self.path = os.ttyname(slave)
        os.close(slave)

    def close(self):
        os.close(self.master)


class Simulator:
    """The receiver simulator, on a new pseudo-terminal or on --device."""

    def __init__(self, *options):
        self.process = subprocess.Popen([SIMULATOR, *options], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True)
        self.path = None
        if "--device" not in options:
            self.path = self.process.stdout.readline().strip()
            if not self.path.startswith("/dev/"):
                self.stop()
                raise AssertionError(f"the simulator printed {self.path!r} instead of its pseudo-terminal")
        self._drain = threading.Thread(target=lambda: [None for _ in self.process.stdout], daemon=True)
        self._drain.start()

    def key(self, k):
        self.process.stdin.write(k)
        self.process.stdin.flush()

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(10)
        self._drain.join(5)
        self.process.stdin.close()
        self.process.stdout.close()


class Bridge:
    """Two pseudo-terminals joined: what is written to the first one's device
    comes out of the second one's. Simulators come and go on the first while
    the check keeps the second open."""

    def __init__(self):
        self.inbound, self.outbound = Pty(), Pty()
        self.sim_device, self.check_device = self.inbound.path, self.outbound.path
        self._running = True
        self._thread = threading.Thread(target=self._copy, daemon=True)
        self._thread.start()

    def _copy(self):
        while self._running:
            ready, _, _ = select.select([self.inbound.master], [], [], 0.05)
            if not ready:
                continue
            try:
                data = os.read(self.inbound.master, 4096)
            except OSError as e:
                if e.errno != errno.EIO:
                    raise
                # No simulator holds the inbound device just now.
                time.sleep(0.05)
                continue
            os.write(self.outbound.master, data)

    def close(self):
        self._running = False
        self._thread.join()
        self.inbound.close()
        self.outbound.close()


class Check:
    """dozedodur-check running, its output collected line by line."""

    def __init__(self, *args, ports=None, user=None):
        env = dict(os.environ)
        if ports is not None:
            env["DOZEDODUR_PORTS"] = ports
        self.process = subprocess.Popen([CHECK, *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                        env=env, user=user, extra_groups=[] if user else None)
        self.out, self.err = [], []
        self._readers = [threading.Thread(target=self._collect, args=(s, lines), daemon=True)
                         for s, lines in ((self.process.stdout, self.out), (self.process.stderr, self.err))]
        for r in self._readers:
            r.start()

    @staticmethod
    def _collect(stream, lines):
        for line in stream:
            lines.append(line.rstrip("\n"))

    def stderr_text(self):
        return "\n".join(self.err)

    def wait_listening(self):
        wait_for("the check to open its port", lambda: "Listening on" in self.stderr_text() or self.process.poll() is not None)
        if self.process.poll() is not None:
            raise AssertionError(f"the check ended with {self.process.returncode}: {self.stderr_text()}")

    def wait_verdicts(self, count):
        wait_for(f"{count} verdict(s) on standard output", lambda: len(self.out) >= count)

    def end(self, timeout=WAIT):
        """Waits for the exit code; stdout and stderr are complete after."""
        try:
            code = self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            raise AssertionError(f"the check did not end within {timeout} s; stderr: {self.stderr_text()}") from None
        for r in self._readers:
            r.join(5)
        return code

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        for r in self._readers:
            r.join(5)
        self.process.stdout.close()
        self.process.stderr.close()


GARBAGE = bytes([0x80, 0xF0, 0x00, 0xFE, 0x81, 0x9C, 0xE7]) * 3  # no NMEA at any rate


class Line(Pty):
    """A device whose line carries what next_bytes() gives, a burst every
    tenth of a second, until closed."""

    def __init__(self):
        super().__init__()
        self._running = True
        self._thread = threading.Thread(target=self._send, daemon=True)
        self._thread.start()

    def _send(self):
        while self._running:
            try:
                os.write(self.master, self.next_bytes())
            except OSError:
                pass  # nobody holds the device just now: lost, as on a line
            time.sleep(0.1)

    def close(self):
        self._running = False
        self._thread.join()
        super().close()


class Garbage(Line):
    """A device that sends bytes that form no NMEA at any rate."""

    def next_bytes(self):
        return GARBAGE


def nmea(body):
    """body ("$GPRMC,...") with its checksum and CR LF."""
    checksum = 0
    for c in body[1:].encode():
        checksum ^= c
    return f"{body}*{checksum:02X}\r\n".encode()


class Receiver38400(Line):
    """A running receiver at 38400 baud: its sentences while the check reads
    at 38400 and garbage at any other rate, never more bytes than the line
    carries. Its line may carry a burst of noise for its first seconds (a
    bilge pump starting): garbage at any rate while it lasts. A backlog of
    bytes from before the check opened its port may come when it first reads
    at 4800, as an adapter's buffer, or a virtual machine's port that nobody
    read, hands it over (an opening empties only the kernel's buffer)."""

    SENTENCES = [nmea("$GPRMC,120000,A,5400.000,N,01000.000,E,5.0,90.0,010126,,,A"),
                 nmea("!AIVDM,1,1,,A,13u?etPv2;0n:dDPwUM1U1Cb069D,0"),
                 nmea("!AIVDM,1,1,,B,15MgK45P3@G?fl0E`JbR0OwT0@MS,0")]

    def __init__(self, noise_seconds=0, backlog=b""):
        self._backlog = backlog
        self._quiet_from = time.monotonic() + noise_seconds
        self._sent = 0
        super().__init__()

    def next_bytes(self):
        speed = termios.tcgetattr(self.master)[4]
        if speed == termios.B4800 and self._backlog:
            data, self._backlog = self._backlog, b""
            return data
        if speed == termios.B38400 and time.monotonic() >= self._quiet_from:
            self._sent += 1
            return self.SENTENCES[(self._sent - 1) % len(self.SENTENCES)]
        return GARBAGE


def sent_nothing(pty):
    """True when nothing was written to the device: it would be waiting on
    the master side."""
    ready, _, _ = select.select([pty.master], [], [], 0)
    if not ready:
        return True
    try:
        return os.read(pty.master, 4096) == b""
    except OSError:
        return True  # the other end is closed: nothing waits


LIVE_VERDICT = re.compile(r"^(\S+)(?: \((\S+)\))?: NMEA at (\d+) baud \(([^;]+); (\d+) sentences\)$")


class ConsoleCheckTest(unittest.TestCase):
    def setUp(self):
        self.cleanups = []

    def tearDown(self):
        for cleanup in reversed(self.cleanups):
            cleanup()

    def keep(self, thing, cleanup):
        self.cleanups.append(cleanup)
        return thing

    def simulator(self, *options):
        sim = Simulator(*options)
        return self.keep(sim, sim.stop)

    def check(self, *args, **options):
        check = Check(*args, **options)
        return self.keep(check, check.kill)

    def pty(self):
        p = Pty()
        return self.keep(p, p.close)

    def test_both_rates(self):
        sim = self.simulator("--on-time", "1")
        for key, verdict in (("4", V4800), ("3", V38400)):
            with self.subTest(key=key):
                check = self.check(ports=f"COM1={sim.path}")
                check.wait_listening()
                sim.key(key)
                self.assertEqual(check.end(), 0, check.stderr_text())
                self.assertEqual(check.out, [verdict])
                self.assertIn("Switch the receiver off and on", check.stderr_text())

    def test_watch_with_json_judges_every_power_up_until_ctrl_c(self):
        sim = self.simulator("--on-time", "1")
        check = self.check("--watch", "--json", ports=f"COM1={sim.path}")
        check.wait_listening()
        keys = ("4", "3", "4")
        for n, key in enumerate(keys, 1):
            sim.key(key)
            check.wait_verdicts(n)
        check.process.send_signal(signal.SIGINT)
        self.assertEqual(check.end(), 0, check.stderr_text())

        verdicts = [json.loads(line) for line in check.out]  # nothing else on stdout
        self.assertEqual([v["baud"] for v in verdicts], [4800, 38400, 4800])
        for v in verdicts:
            self.assertEqual((v["port"], v["device"]), ("COM1", sim.path))
            # The 500 ms never end early; an RMC line comes well within them.
            if v["baud"] == 38400:
                self.assertGreaterEqual(v["ms_from_baud_line"], 500)
            else:
                self.assertLess(v["ms_from_baud_line"], 500)
        self.assertTrue(port_is_free(sim.path), "the port is still held after Ctrl+C")

    def test_a_cut_rmc_line_times_out_and_the_next_power_up_is_judged_afresh(self):
        bridge = self.keep(Bridge(), lambda: bridge.close())
        # Named by its path: mapped for the check alone.
        check = self.check("--watch", "--port", bridge.check_device, ports="")
        check.wait_listening()

        cut = self.simulator("--device", bridge.sim_device, "--power-up", "4800", "--on-time", "0.225")
        check.wait_verdicts(1)
        self.assertEqual(check.out[0], V38400)
        cut.stop()
        wait_for("the cut RMC line to time out", lambda: "did not end in time" in check.stderr_text())

        self.simulator("--device", bridge.sim_device, "--power-up", "4800")
        check.wait_verdicts(2)
        self.assertEqual(check.out[1], V4800)
        check.process.send_signal(signal.SIGTERM)
        self.assertEqual(check.end(), 0, check.stderr_text())

    def test_exit_codes(self):
        one, two = self.pty(), self.pty()
        sim = self.simulator()
        holder = self.check("--watch", ports=f"COM1={sim.path}")
        holder.wait_listening()

        # (name, arguments, port map, user, exit code, on standard error)
        cases = [
            ("unknown option", ["--bogus"], None, None, 2, 'unknown option "--bogus"'),
            ("bad timeout", ["--timeout", "soon"], None, None, 2, "--timeout takes seconds"),
            ("several ports, none chosen", [], f"COM1={one.path},COM2={two.path}", None, 2,
             f"choose one with --port:\nCOM1  {one.path}\nCOM2  {two.path}"),
            ("COM number outside the map", ["--port", "COM7"], f"COM1={one.path}", None, 3, "COM7"),
            ("device path that does not exist", ["--port", "/dev/no-such-tty"], None, None, 3,
             "cannot open /dev/no-such-tty: No such file or directory"),
            ("no port at all", [], "", None, 3, "no serial port found"),
            ("no port to list", ["--list"], "", None, 3, "no serial port found"),
            ("no port to list as JSON", ["--list", "--json"], "", None, 3, "no serial port found"),
            ("port held by another check", ["--port", "COM1"], f"COM1={sim.path}", None, 4, sim.path),
            ("port the user may not open", ["--port", "com1"], f"COM1={one.path}", "nobody", 5,
             "Permission denied (the device's permissions do not allow this user)"),
            ("no power-up line in time", ["--timeout", "0.3"], f"COM1={one.path}", None, 6, "no power-up line came"),
        ]
        seen = set()
        for name, args, ports, user, code, message in cases:
            with self.subTest(name):
                check = self.check(*args, ports=ports, user=user)
                self.assertEqual(check.end(), code, check.stderr_text())
                self.assertIn(message, check.stderr_text())
                self.assertEqual(check.out, [])
                seen.add(code)

        with self.subTest("stopped before a verdict"):
            check = self.check(ports=f"COM1={one.path}")
            check.wait_listening()
            check.process.send_signal(signal.SIGTERM)
            self.assertEqual(check.end(), 128 + signal.SIGTERM)
            self.assertTrue(port_is_free(one.path))

        with self.subTest("device gone while listening"):
            unplugged = Pty()
            check = self.check(ports=f"COM1={unplugged.path}")
            check.wait_listening()
            unplugged.close()  # the other end hangs up, as an unplugged adapter
            self.assertEqual(check.end(), 7, check.stderr_text())
            self.assertIn("COM1 went away", check.stderr_text())
            seen.add(7)

        with self.subTest("--help lists each code"):
            check = self.check("--help")
            self.assertEqual(check.end(), 0)
            listed = {int(m) for m in re.findall(r"^  (\d+) ", "\n".join(check.out), re.MULTILINE)}
            self.assertTrue(seen | {0, 1} <= listed, f"--help lists {sorted(listed)}")

    def test_known_holders_come_with_advice_as_readme_gives_it(self):
        readme = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "README.md")
        with open(readme, encoding="utf-8") as f:
            guide = " ".join(f.read().replace("`", "").split())
        folder = tempfile.mkdtemp()
        self.keep(folder, lambda: shutil.rmtree(folder))
        # (process name, a part of the advice)
        cases = [
            ("ModemManager", "ID_MM_DEVICE_IGNORE"),
            ("brltty", "sudo apt remove brltty"),
            ("gpsd", "sudo systemctl stop gpsd.socket gpsd.service"),
            ("agetty", "sudo raspi-config"),
            ("getty", "serial console"),
            ("opencpn", "chart plotter"),
            ("signalk-server", "chart plotter"),
            ("kplex", "chart plotter"),
            ("pypilot", "chart plotter"),
            ("sleep", None),
        ]
        for name, advice in cases:
            with self.subTest(name):
                pty = self.pty()
                # A process is named after the file it was started from.
                program = os.path.join(folder, name)
                if not os.path.exists(program):
                    os.symlink(shutil.which("sleep"), program)
                with open(pty.path, "rb+", buffering=0) as device:
                    holder = subprocess.Popen([program, "600"], stdin=device)
                self.keep(holder, lambda h=holder: (h.kill(), h.wait()))
                check = self.check("--port", "COM1", ports=f"COM1={pty.path}")
                self.assertEqual(check.end(), 4, check.stderr_text())
                # The lines after the reason; a note on a stale lock file may come before it.
                reason = f"dozedodur-check: cannot open COM1: {pty.path}: held by process {holder.pid} ({name})"
                self.assertIn(reason, check.err)
                after = check.err[check.err.index(reason) + 1:]
                if advice is None:
                    self.assertEqual(after, [])
                    continue
                self.assertEqual(len(after), 1, check.stderr_text())
                self.assertIn(advice, after[0])
                self.assertTrue(" ".join(after[0].split()) in guide, f"README.md does not give this advice: {after[0]}")

    def test_spinner_turns_on_a_terminal_only(self):
        quiet = self.pty()
        env = dict(os.environ, DOZEDODUR_PORTS=f"COM1={quiet.path}")
        # script(1) gives the check a terminal for its output.
        on_terminal = subprocess.run(["script", "-qec", f"{CHECK} --timeout 0.5", "/dev/null"], env=env,
                                     capture_output=True, timeout=WAIT)
        screen = on_terminal.stdout.decode()  # carriage returns kept
        self.assertEqual(on_terminal.returncode, 6, screen)
        self.assertRegex(screen, r"\r\x1b\[K[|/\\-] waiting for the receiver's power-up line")
        piped = subprocess.run([CHECK, "--timeout", "0.5"], env=env, capture_output=True, text=True, timeout=WAIT)
        self.assertEqual(piped.returncode, 6, piped.stderr)
        self.assertNotIn("\x1b", piped.stderr)
        self.assertNotIn("waiting for", piped.stderr)

        # --live: the line follows the rate listened at.
        sim = self.simulator("--running", "38400")
        env = dict(os.environ, DOZEDODUR_PORTS=f"COM1={sim.path}")
        live = subprocess.run(["script", "-qec", f"{CHECK} --live", "/dev/null"], env=env, capture_output=True,
                              timeout=WAIT)
        screen = live.stdout.decode()
        self.assertEqual(live.returncode, 0, screen)
        shown = re.findall(r"\r\x1b\[K[|/\\-] listening at (\d+) baud", screen)
        self.assertEqual(list(dict.fromkeys(shown)), ["4800", "38400"], screen)

    def test_list_names_each_port_with_its_device_and_opens_none(self):
        one, two = self.pty(), self.pty()
        # Held by another program: listed all the same.
        held = os.open(two.path, os.O_RDWR | os.O_NOCTTY)
        self.cleanups.append(lambda: os.close(held))
        folder = tempfile.mkdtemp()
        self.keep(folder, lambda: shutil.rmtree(folder))
        plain_file = os.path.join(folder, "COM7")
        open(plain_file, "w").close()
        ports = f"COM2={one.path},COM5={two.path},COM7={plain_file},COM9=/dev/no-such-tty"
        watch = OpenWatch([one.path, two.path])
        self.keep(watch, watch.close)
        text = self.check("--list", ports=ports)
        self.assertEqual(text.end(), 0)
        self.assertEqual(text.out, [f"COM2  {one.path}", f"COM5  {two.path}"])
        as_json = self.check("--list", "--json", ports=ports)
        self.assertEqual(as_json.end(), 0)
        self.assertEqual([json.loads(line) for line in as_json.out],
                         [{"port": "COM2", "device": one.path}, {"port": "COM5", "device": two.path}])
        self.assertEqual(watch.openings(), {one.path: 0, two.path: 0})

    def garbage(self):
        g = Garbage()
        return self.keep(g, g.close)

    def test_live_names_the_rate_of_running_receivers(self):
        for rate in (4800, 38400, 115200):
            with self.subTest(rate=rate):
                sim = self.simulator("--running", str(rate))
                check = self.check("--live", ports=f"COM1={sim.path}")
                self.assertEqual(check.end(), 0, check.stderr_text())
                self.assertEqual(len(check.out), 1, check.out)
                port, device, baud, types, count = LIVE_VERDICT.match(check.out[0]).groups()
                self.assertEqual((port, device, int(baud)), ("COM1", sim.path, rate))
                self.assertGreaterEqual(int(count), 2)
                self.assertTrue(set(types.split(", ")) <= {"!AIVDM", "$GPRMC"}, types)
                self.assertIn("nothing is sent", check.stderr_text())
                self.assertTrue(port_is_free(sim.path))
                sim.stop()

        sim = self.simulator("--running", "38400")
        as_json = self.check("--live", "--json", "--rates", "4800,38400", ports=f"COM1={sim.path}")
        self.assertEqual(as_json.end(), 0, as_json.stderr_text())
        verdict = json.loads(as_json.out[0])
        self.assertEqual(set(verdict), {"port", "device", "baud", "sentences", "types", "ms"})
        self.assertEqual((verdict["port"], verdict["device"], verdict["baud"]), ("COM1", sim.path, 38400))
        self.assertTrue(set(verdict["types"]) <= {"AIVDM", "GPRMC"} and verdict["types"], verdict)
        self.assertGreater(verdict["ms"], 0)

    def test_live_proves_no_rate_with_a_backlog_from_before(self):
        """Whole sentences written at 38400 while the port was closed come
        at once when the check opens it at 4800: far more than a 4800 line
        carries in that time, so they prove nothing there."""
        receiver = Receiver38400(backlog=b"".join(Receiver38400.SENTENCES * 4))
        self.keep(receiver, receiver.close)
        check = self.check("--live", "--json", ports=f"COM1={receiver.path}")
        self.assertEqual(check.end(), 0, check.stderr_text())
        self.assertEqual(json.loads(check.out[0])["baud"], 38400, check.out)

    def test_live_through_a_burst_of_noise_on_the_right_rate(self):
        """Every rate reads garbage while the burst lasts: the rates are
        tried again until it has passed, far sooner than the check gives up
        on a line of noise alone."""
        noisy = Receiver38400(noise_seconds=3)
        self.keep(noisy, noisy.close)
        check = self.check("--live", "--json", ports=f"COM1={noisy.path}")
        self.assertEqual(check.end(), 0, check.stderr_text())
        self.assertEqual(json.loads(check.out[0])["baud"], 38400, check.out)
        self.assertTrue(sent_nothing(noisy), "the check wrote to the line")

    def test_live_outcomes_without_nmea_and_nothing_sent(self):
        with self.subTest("a silent line"):
            quiet = self.pty()
            check = self.check("--live", ports=f"COM1={quiet.path}")
            self.assertEqual(check.end(), 8, check.stderr_text())
            self.assertIn("COM1 is silent: no byte came for 5 s at 4800 baud", check.stderr_text())
            self.assertEqual(check.out, [])
            self.assertTrue(sent_nothing(quiet), "the check wrote to the line")

        with self.subTest("a silent line until the timeout"):
            check = self.check("--live", "--timeout", "0.5", ports=f"COM1={quiet.path}")
            self.assertEqual(check.end(), 8, check.stderr_text())
            self.assertIn("stayed silent", check.stderr_text())

        with self.subTest("garbage only"):
            noise = self.garbage()
            check = self.check("--live", ports=f"COM1={noise.path}")
            self.assertEqual(check.end(), 9, check.stderr_text())
            self.assertIn("bytes but no NMEA at any rate tried (4800, 38400, 9600, 19200, 57600, 115200 baud); "
                          "are data and ground swapped, an RS-422 pair reversed", check.stderr_text())
            self.assertEqual(check.out, [])
            self.assertTrue(sent_nothing(noise), "the check wrote to the line")

        with self.subTest("Ctrl+C in the middle"):
            noise = self.garbage()
            check = self.check("--live", ports=f"COM1={noise.path}")
            check.wait_listening()
            check.process.send_signal(signal.SIGINT)
            self.assertEqual(check.end(), 130, check.stderr_text())
            self.assertTrue(port_is_free(noise.path))

    def test_live_on_all_ports(self):
        quiet = self.pty()
        sim = self.simulator("--running", "38400")
        with self.subTest("the receiver on the second of two ports"):
            check = self.check("--live", "--port", "all", ports=f"COM1={quiet.path},COM2={sim.path}")
            self.assertEqual(check.end(), 0, check.stderr_text())
            self.assertEqual(len(check.out), 1, check.out)
            self.assertEqual(LIVE_VERDICT.match(check.out[0]).group(1, 3), ("COM2", "38400"))
            self.assertIn("COM1 is silent", check.stderr_text())

        with self.subTest("a held port skipped"):
            holder = self.check("--watch", ports=f"COM1={quiet.path}")
            holder.wait_listening()
            check = self.check("--live", "--port", "all", "--json", ports=f"COM1={quiet.path},COM2={sim.path}")
            self.assertEqual(check.end(), 0, check.stderr_text())
            self.assertIn(f"cannot open COM1: {quiet.path}: held by process {holder.process.pid} (dozedodur-check)",
                          check.stderr_text())
            self.assertEqual([json.loads(line)["port"] for line in check.out], ["COM2"])

        with self.subTest("several ports found: --port all is named"):
            check = self.check(ports=f"COM1={quiet.path},COM2={sim.path}")
            self.assertEqual(check.end(), 2)
            self.assertIn("--port all", check.stderr_text())

    def test_power_up_on_all_ports(self):
        quiet = self.pty()
        sim = self.simulator("--on-time", "1")
        holder = self.check("--watch", ports=f"COM3={quiet.path}")
        holder.wait_listening()
        check = self.check("--port", "all", ports=f"COM1={self.pty().path},COM2={sim.path},COM3={quiet.path}")
        wait_for("both free ports to listen", lambda: check.stderr_text().count("Listening on") == 2)
        sim.key("4")
        self.assertEqual(check.end(), 0, check.stderr_text())
        self.assertEqual(check.out, ["COM2: " + V4800])
        self.assertIn(f"cannot open COM3: {quiet.path}: held by process {holder.process.pid}", check.stderr_text())

    def test_live_command_line(self):
        cases = [
            (["--live", "--rates", "4800,300"], "--rates takes rates from 4800"),
            (["--live", "--rates", "4800,4800"], "--rates names 4800 twice"),
            (["--rates", "4800"], "--rates goes with --live"),
            (["--live", "--watch"], "--watch goes without --live"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                check = self.check(*args)
                self.assertEqual(check.end(), 2)
                self.assertIn(message, check.stderr_text())


if __name__ == "__main__":
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    CHECK, SIMULATOR = sys.argv[1:3]
    pwd.getpwnam("nobody")  # the permission case needs this user
    unittest.main(argv=[sys.argv[0], *sys.argv[3:]], verbosity=2)
