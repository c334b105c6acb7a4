"""The host's side of the guest tests: a QEMU guest running a Debian kernel
with its real serial drivers, the guest agent (agent.sh) on its console, the
simulated receivers on pseudo-terminals that QEMU opens as the far ends of
the guest's serial devices, and QMP for plugging the USB adapter."""
import json
import os
import queue
import re
import socket
import subprocess
import tempfile
import threading
import time


class Failure(Exception):
    """A scenario's expectation that did not hold."""


def check(condition, message):
    if not condition:
        raise Failure(message)


class Simulator:
    """receiver_sim on a new pseudo-terminal whose far end a guest device
    holds; keys go to its standard input."""

    def __init__(self, program, *options):
        # A file, not a pipe: a simulator with much to say never waits for us.
        self.stderr_file = tempfile.TemporaryFile("w+")
        self.proc = subprocess.Popen([program, *options], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=self.stderr_file, text=True, bufsize=1)
        self.path = self.proc.stdout.readline().strip()
        if not self.path.startswith("/dev/pts/"):
            raise Failure(f"receiver_sim gave no pseudo-terminal: {self.path!r} {self._stderr()}")
        self.stderr = ""
        threading.Thread(target=self._drain, daemon=True).start()

    def _drain(self):
        for _ in self.proc.stdout:
            pass

    def key(self, keys):
        self.proc.stdin.write(keys)
        self.proc.stdin.flush()

    def quit(self):
        """Ends it and returns its standard error."""
        if self.proc.poll() is None:
            self.key("q")
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.stderr = self._stderr()
        return self.stderr

    def _stderr(self):
        self.stderr_file.seek(0)
        return self.stderr_file.read()


class Job:
    """A command running in the guest; its lines come as they are written."""

    def __init__(self, guest, ident, command):
        self.guest = guest
        self.id = ident
        self.command = command
        self.out = []
        self.err = []
        self.status = None
        self.changed = threading.Condition(guest.lock)

    def _wait_for(self, predicate, timeout, what):
        deadline = time.monotonic() + timeout
        with self.changed:
            while not predicate():
                left = deadline - time.monotonic()
                if left <= 0 or self.guest.gone:
                    raise Failure(f"{what}: not within {timeout} s (command: {self.command}; "
                                  f"stdout {self.out}; stderr {self.err})")
                self.changed.wait(min(left, 0.5))

    def wait_err(self, pattern, timeout=60):
        self._wait_for(lambda: any(re.search(pattern, line) for line in self.err), timeout,
                       f"standard error showing /{pattern}/")

    def wait_out_lines(self, count, timeout=60):
        self._wait_for(lambda: len(self.out) >= count, timeout, f"{count} line(s) on standard output")
        return list(self.out)

    def wait(self, timeout=60):
        self._wait_for(lambda: self.status is not None, timeout, "the command's end")
        return self


class Guest:
    """A QEMU guest whose console carries the agent's lines."""

    def __init__(self, name, command, qmp_path, log_path):
        self.name = name
        self.qmp_path = qmp_path
        self.lock = threading.Lock()
        self.jobs = {}
        self.next_id = 0
        self.ready = threading.Event()
        self.gone = False
        self.stopping = False
        self.log = open(log_path, "w", encoding="utf-8", errors="replace")
        self.started = time.monotonic()
        self.proc = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.STDOUT)
        threading.Thread(target=self._read, daemon=True).start()
        self.qmp = None

    def _read(self):
        for raw in self.proc.stdout:
            line = raw.decode("utf-8", "replace").rstrip("\r\n").replace("\r", "")
            self.log.write(f"{time.monotonic() - self.started:8.3f} {line}\n")
            self.log.flush()
            m = re.search(r"@@(ready|[oex]) ?(\S*) ?(.*)$", line)
            if not m:
                continue
            kind, ident, rest = m.groups()
            if kind == "ready":
                self.ready.set()
                continue
            with self.lock:
                job = self.jobs.get(ident)
                if job is None:
                    continue
                if kind == "o":
                    job.out.append(rest)
                elif kind == "e":
                    job.err.append(rest)
                else:
                    job.status = int(rest) if rest.strip().lstrip("-").isdigit() else -1
                job.changed.notify_all()
        status = self.proc.wait()
        self.log.write(f"{time.monotonic() - self.started:8.3f} QEMU ended with exit status {status}\n")
        self.log.flush()
        if not self.stopping:
            print(f"{self.name}: the guest ended by itself (QEMU exit status {status}); see its console log",
                  flush=True)
        with self.lock:
            self.gone = True
            for job in self.jobs.values():
                job.changed.notify_all()

    def wait_ready(self, timeout=120):
        if not self.ready.wait(timeout):
            raise Failure(f"{self.name}: the guest's agent did not start within {timeout} s (see its console log)")
        return time.monotonic() - self.started

    def start(self, command):
        with self.lock:
            self.next_id += 1
            job = Job(self, f"j{self.next_id}", command)
            self.jobs[job.id] = job
        if "\n" in command:
            raise ValueError("one line a command")
        self.proc.stdin.write(f"{job.id} {command}\n".encode())
        self.proc.stdin.flush()
        return job

    def run(self, command, timeout=60):
        return self.start(command).wait(timeout)

    def qmp_call(self, execute, **arguments):
        if self.qmp is None:
            sock = socket.socket(socket.AF_UNIX)
            sock.connect(self.qmp_path)
            self.qmp = sock.makefile("rw")
            self.qmp.readline()  # greeting
            self._qmp_send("qmp_capabilities")
        return self._qmp_send(execute, **arguments)

    def _qmp_send(self, execute, **arguments):
        message = {"execute": execute}
        if arguments:
            message["arguments"] = arguments
        self.qmp.write(json.dumps(message) + "\n")
        self.qmp.flush()
        while True:
            answer = json.loads(self.qmp.readline())
            if "return" in answer:
                return answer["return"]
            if "error" in answer:
                raise Failure(f"QMP {execute}: {answer['error']}")
            # an event: not an answer

    def stop(self):
        self.stopping = True
        if self.proc.poll() is None:
            try:
                self.proc.stdin.write(b"halt poweroff -f\n")
                self.proc.stdin.flush()
                self.proc.wait(30)
            except (BrokenPipeError, subprocess.TimeoutExpired):
                self.proc.kill()
                self.proc.wait()
        self.log.close()


class Scenarios:
    """Runs named scenarios, each on its own, and tells what failed and why.
    Scenarios named in expected-failures.txt fail at times for a cause the
    program cannot mend (the file says which): their failure is told but
    does not fail the run; their success is told as such."""

    def __init__(self, guest_name, expected_path):
        self.guest_name = guest_name
        self.expected = set()
        if os.path.exists(expected_path):
            with open(expected_path, encoding="utf-8") as f:
                self.expected = {line.split("#")[0].strip() for line in f} - {""}
        self.passed = self.failed = self.expected_failed = 0
        self.unexpected_passes = []

    def run(self, name, function, *args):
        full = f"{self.guest_name}:{name}"
        began = time.monotonic()
        try:
            function(*args)
        except Failure as e:
            took = time.monotonic() - began
            if full in self.expected:
                self.expected_failed += 1
                print(f"XFAIL {full} ({took:.1f} s, a known failure, see expected-failures.txt): {e}",
                      flush=True)
            else:
                self.failed += 1
                print(f"FAIL {full} ({took:.1f} s): {e}", flush=True)
            return
        took = time.monotonic() - began
        if full in self.expected:
            self.unexpected_passes.append(full)
            print(f"XPASS {full} ({took:.1f} s): passed, though listed in expected-failures.txt",
                  flush=True)
        else:
            print(f"PASS {full} ({took:.1f} s)", flush=True)
        self.passed += 1
