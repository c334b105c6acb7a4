"""dozedodur-check --health as an installer runs it, against the receiver
simulator's installations on pseudo-terminals. The installations of one
test run side by side.

  verdicts          working (0), a finding (10), too short to judge (12), a
                    silent line (8, its advice in the report); --json gives
                    one object and nothing else
  silence judged    a dead antenna (11), over the 7 minutes that silence needs
                    (SilenceJudgedTest: 7 minutes, so run in one build only)
  stopped early     Ctrl+C while listening: the report of what was heard,
                    saying how long that was; the same when the device goes
  on a terminal     the report drawn from the first second and again in
                    place; into a pipe only the final report
  a recording       a real receiver's AIS lines replayed at 38400 baud: the
                    counts that its README gives, and its reach from a
                    position given
  command line      --for's range, --position's and --antenna-height's
                    values, and what --health goes with
  the reach         a fleet at known distances and bearings: its reach by
                    kind and sector; a blocked sector and a short reach
                    give their notes, a wild position never makes it, no
                    GPS: not measured
  record and read   --record then --from give the same figures; a
                    recording's time from tag blocks, GPS times or none; a
                    file that cannot be written or read fails (1), nothing
                    left behind
  the picture       --picture writes SVG that parses and renders
  finding the port  with several ports and none chosen, or --port all: the
                    report on the one port where a rate is proven; none
                    proven: what each port gave; several: asked on a
                    terminal (Ctrl+C there ends it), listed for --port
                    otherwise

Usage: health_test.py CHECK SIMULATOR [unittest options]
"""
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import xml.etree.ElementTree

import check_test
from check_test import WAIT, Check, Garbage, Pty, Simulator, nmea, wait_for

RECORDING = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "sentences", "captures",
                         "ais-raw-messages.log")
HEADING = re.compile(r"^COM1 \((/dev/\S+)\): listened (\d+) s of (\d+) s")


def nmea_body(body):
    """body with its checksum, without CR LF."""
    return nmea(body).decode().rstrip()


def tag_block(body):
    """A tag block with its checksum: \\body*hh\\."""
    return "\\" + nmea_body("$" + body)[1:] + "\\"


def drain(terminal):
    """Reads what a pseudo-terminal shows until the program on it has gone."""
    try:
        while os.read(terminal, 4096):
            pass
    except OSError:  # EIO: nothing holds the terminal's other end any more
        pass


def report_heading(check):
    """The final report's first line, parsed; the report is all of stdout."""
    match = HEADING.match(check.out[0]) if check.out else None
    if not match:
        raise AssertionError(f"no report heading on standard output: {check.out}")
    return match


class HealthFixture(unittest.TestCase):
    """Simulated installations and checks on them, all ended after each test."""

    def setUp(self):
        self.cleanups = []

    def tearDown(self):
        for cleanup in reversed(self.cleanups):
            cleanup()

    def installation(self, *faults, own_ship=False, ships=None):
        options = ["--running", "38400", "--traffic"] + (["--ships", str(ships)] if ships else [])
        for fault in faults:
            options += ["--fault", fault]
        if own_ship:
            options.append("--own-ship")
        sim = Simulator(*options)
        self.cleanups.append(sim.stop)
        return sim

    def check(self, sim_path, *args):
        check = Check("--health", *args, ports=f"COM1={sim_path}")
        self.cleanups.append(check.kill)
        return check


class HealthCheckTest(HealthFixture):
    def test_verdicts_of_installations(self):
        # (name, faults, --for, --json, exit code, verdict, finding codes)
        cases = [
            ("working", [], 10, True, 0, "working", set()),
            # Without a fix the reach cannot be measured: a note, no fault.
            ("GPS without a fix", ["no-gps-fix"], 10, False, 10, "working, with findings",
             {"gps-no-fix", "reach-not-measured"}),
            ("too short to judge", ["dead-antenna"], 10, False, 12, "not enough heard yet to judge",
             {"not-enough-yet"}),
            ("noise before every other line", ["noise"], 10, True, 10, "working, with findings", {"line-noise"}),
            ("long range on channels C and D", ["long-range"], 10, True, 0, "working", set()),
            ("every line twice", ["twice"], 10, True, 0, "working", set()),
            ("GPS only in VDO", ["gps-in-vdo"], 10, True, 0, "working", set()),
            ("GNS, GLL and GSA only", ["gns-gll-gsa"], 10, True, 0, "working", set()),
            ("AIS that cannot be read", ["unreadable-ais"], 10, True, 11, "not working", {"ais-unreadable"}),
            # It sends for 12 s; 10 s of silence after that is the shortest the rule allows.
            ("the receiver stops sending", ["stops-sending"], 25, True, 11, "not working", {"receiver-stopped"}),
        ]
        runs = []
        for name, faults, seconds, as_json, *expected in cases:
            sim = self.installation(*faults, own_ship=name == "working")
            args = ["--for", str(seconds)] + (["--json"] if as_json else [])
            runs.append((name, sim, seconds, as_json, expected, self.check(sim.path, *args)))
        quiet = Pty()
        self.cleanups.append(quiet.close)
        silent = self.check(quiet.path)

        with self.subTest("a silent line"):
            self.assertEqual(silent.end(), 8, silent.stderr_text())
            self.assertIn("Not a byte came: check that the receiver is on", "\n".join(silent.out))
            self.assertIn("Verdict: not working", silent.out)

        for name, sim, seconds, as_json, (code, verdict, findings), check in runs:
            with self.subTest(name):
                self.assertEqual(check.end(timeout=seconds + 2 * WAIT), code, check.stderr_text())
                if as_json:
                    self.assertEqual(len(check.out), 1, check.out)  # one object, nothing else
                    report = json.loads(check.out[0])
                    self.assertEqual((report["port"], report["device"], report["baud"]), ("COM1", sim.path, 38400))
                    self.assertEqual((report["ended"], report["for_ms"]), ("time-up", seconds * 1000))
                    self.assertGreaterEqual(report["listened_ms"], seconds * 1000)
                    self.assertEqual(report["verdict_text"], verdict)
                    self.assertEqual({f["code"] for f in report["findings"] if f["fault"]}, findings)
                    self.assertTrue(all(f["advice"] for f in report["findings"]))
                    got = report
                else:
                    heading = report_heading(check)
                    self.assertEqual(heading.group(1, 3), (sim.path, str(seconds)))
                    self.assertIn(f"Verdict: {verdict}", check.out)
                    advice = [line for line in check.out if line.startswith("  - ")]
                    self.assertEqual(len(advice), len(findings), check.out)
                self.assertIn(f"NMEA at 38400 baud; listening for {seconds} s.", check.stderr_text())
                if name == "working":
                    self.assertGreater(got["ais"]["messages"], 0)
                    self.assertIsNotNone(got["ais"]["own_ship"]["mmsi"])
                    self.assertEqual(got["gps"]["rmc_status"], "A")
                    # Every byte after the proof is counted from a whole line on.
                    self.assertEqual((got["line"]["bytes_outside_sentences"], got["ais"]["incomplete"]), (0, 0))
                if name == "long range on channels C and D":
                    self.assertGreater(got["ais"]["channel_other"], 0)
                if name == "every line twice":
                    self.assertGreater(got["ais"]["duplicates"], 0)
                    self.assertEqual(got["ais"]["incomplete"], 0)
                if name in ("GPS only in VDO", "GNS, GLL and GSA only"):
                    self.assertTrue(got["gps"]["fix"])

    def test_ctrl_c_while_listening_reports_what_was_heard(self):
        sim = self.installation()
        for as_json in (False, True):
            with self.subTest(json=as_json):
                check = self.check(sim.path, "--for", "600", *(["--json"] if as_json else []))
                wait_for("the rate to be found", lambda: "listening for 600 s" in check.stderr_text())
                time.sleep(3)  # some ships heard: a verdict, not "not enough yet"
                check.process.send_signal(signal.SIGINT)
                self.assertEqual(check.end(), 0, check.stderr_text())
                if as_json:
                    report = json.loads(check.out[0])
                    self.assertEqual(report["ended"], "stopped")
                    self.assertLess(report["listened_ms"], 600000)
                else:
                    self.assertRegex(check.out[0], r"listened \d+ s of 600 s, stopped early$")
                self.assertTrue(check_test.port_is_free(sim.path))

    def test_device_gone_while_listening_reports_what_came_before(self):
        sim = self.installation()
        check = self.check(sim.path, "--for", "600")
        wait_for("the rate to be found", lambda: "listening for 600 s" in check.stderr_text())
        time.sleep(2)  # something heard
        sim.stop()  # its pseudo-terminal goes, as an adapter unplugged
        self.assertEqual(check.end(), 7, check.stderr_text())
        self.assertRegex(check.out[0], r"listened \d+ s of 600 s, then the device went away$")
        self.assertIn("Verdict: working", check.out)
        self.assertIn("COM1 went away after", check.stderr_text())

    def test_on_a_terminal_the_report_is_drawn_again_in_place(self):
        sim = self.installation()
        env = dict(os.environ, DOZEDODUR_PORTS=f"COM1={sim.path}")
        # script(1) gives the check a terminal for both its outputs.
        run = subprocess.run(["script", "-qec", f"{check_test.CHECK} --health --for 10", "/dev/null"], env=env,
                             capture_output=True, timeout=10 + 2 * WAIT)
        screen = run.stdout.decode()
        self.assertEqual(run.returncode, 0, screen)
        drawn = re.findall(r"listening, (\d+) s of 10 s; Ctrl\+C ends early", screen)
        self.assertGreaterEqual(len(drawn), 5, screen)  # about one a second
        self.assertEqual(drawn[0], "0")
        # Each drawing after the first goes back up over the last and erases it.
        rows = screen.split("listening, ")[1].count("\n")
        self.assertIn(f"\x1b[{rows}A\x1b[J", screen)
        self.assertIn("listened 10 s of 10 s", screen)

        piped = self.check(sim.path, "--for", "10")
        self.assertEqual(piped.end(timeout=10 + 2 * WAIT), 0, piped.stderr_text())
        report_heading(piped)
        self.assertEqual(sum("listened" in line for line in piped.out), 1)
        self.assertFalse(any("\x1b" in line for line in piped.out + piped.err))

    def test_a_real_receivers_recording_gives_its_counts(self):
        line = Pty()
        self.cleanups.append(line.close)
        # Its position given: the RMC below, far away, is not taken.
        check = self.check(line.path, "--rates", "38400", "--for", "10", "--json", "--position", "37.94,23.62")
        # GPS sentences prove the rate; the recording comes once listening has begun.
        wait_for("the check to open the port", lambda: check_test.port_is_free(line.path) is False)
        rmc = "GPRMC,120000,A,5130.000,N,00010.000,W,0.0,0.0,010126,,,A"
        checksum = 0
        for c in rmc:
            checksum ^= ord(c)
        time.sleep(0.5)  # bytes at once after opening could be an adapter's old ones: no evidence
        for _ in range(3):
            os.write(line.master, f"${rmc}*{checksum:02X}\r\n".encode())
            time.sleep(0.2)
        wait_for("the rate to be found", lambda: "listening for 10 s" in check.stderr_text())
        with open(RECORDING, encoding="ascii") as recording:
            sentences = [text.strip() for text in recording if text.startswith("!")]
        for sentence in sentences:  # paced as the line carries them
            os.write(line.master, f"{sentence}\r\n".encode())
            time.sleep((len(sentence) + 2) * 10 / 38400)
        self.assertEqual(check.end(timeout=10 + 2 * WAIT), 0, check.stderr_text())
        report = json.loads(check.out[0])
        ais = report["ais"]
        self.assertEqual((report["baud"], report["line"]["bad_checksums"]), (38400, 0))
        self.assertEqual((ais["sentences"], ais["channel_a"], ais["channel_b"]), (114, 50, 64))
        self.assertEqual((ais["messages"], ais["multi_part"], ais["incomplete"]), (109, 5, 0))
        self.assertEqual(ais["by_type"], {"1": 75, "3": 12, "4": 5, "5": 5, "18": 4, "21": 6, "24": 2})
        kinds = {kind: ais["mmsis"][kind]["count"] for kind in ("class_a", "class_b", "base_stations", "aids")}
        self.assertEqual(kinds, {"class_a": 39, "class_b": 4, "base_stations": 1, "aids": 6})
        reach = report["reach"]
        self.assertEqual(reach["own_position"], {"latitude": 37.94, "longitude": 23.62, "given": True})
        self.assertEqual(reach["kinds"]["class_a"]["stations"], 22)
        self.assertEqual(reach["kinds"]["class_a"]["farthest"], {"distance_nm": 26.7, "bearing": 267, "mmsi": "241417000"})
        self.assertEqual([sector["ships"] for sector in reach["sectors"]], [0, 0, 4, 5, 0, 1, 2, 1, 0, 8, 2, 0])
        self.assertEqual(report["minutes"]["messages"], [109])

    def test_command_line(self):
        cases = [
            (["--health", "--for", "9"], '--for takes whole seconds from 10 to 86400, not "9"'),
            (["--health", "--for", "86401"], "--for takes whole seconds from 10 to 86400"),
            (["--health", "--for", "1.5"], "--for takes whole seconds"),
            (["--for", "60"], "--for goes with --health"),
            (["--health", "--live"], "--live and --health are two checks"),
            (["--health", "--watch"], "--watch goes without --health"),
            (["--list", "--health"], "--list goes with --json only"),
            (["--health", "--position", "91,0"], '--position takes decimal degrees'),
            (["--health", "--position", "51.5"], '--position takes decimal degrees'),
            (["--health", "--position", "51.5,-0.5x"], '--position takes decimal degrees'),
            (["--health", "--position", "51.5,180.01"], '--position takes decimal degrees'),
            (["--health", "--antenna-height", "0"], "--antenna-height takes"),
            (["--health", "--antenna-height", "nan"], "--antenna-height takes"),
            (["--live", "--position", "51.5,-0.5"], "--position and --antenna-height go with --health"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                check = Check(*args)
                self.cleanups.append(check.kill)
                self.assertEqual(check.end(), 2)
                self.assertIn(message, check.stderr_text())
                self.assertEqual(check.out, [])

        listed = Check("--help")
        self.cleanups.append(listed.kill)
        self.assertEqual(listed.end(), 0)
        codes = {int(m) for m in re.findall(r"^  (\d+) ", "\n".join(listed.out), re.MULTILINE)}
        self.assertTrue({8, 9, 10, 11, 12} <= codes, f"--help lists {sorted(codes)}")

    def test_reach_of_a_fleet_by_kind_and_sector_and_its_faults(self):
        # 60 ships: in each sector three within 2.5 nm, then 10 and 16 nm;
        # sectors 090, 210 and 330 hold class B ships only. 25 s: every
        # class A ship reports twice.
        seconds = 25
        runs = {}
        for fault in ("", "blocked-sector", "short-reach", "wild-position", "no-gps"):
            sim = self.installation(*([fault] if fault else []), ships=60)
            runs[fault] = self.check(sim.path, "--for", str(seconds), "--json", "--antenna-height", "15")
        reports = {}
        for fault, check in runs.items():
            self.assertIn(check.end(timeout=seconds + 2 * WAIT), (0, 10), check.stderr_text())
            reports[fault] = json.loads(check.out[0])
        class_a_sectors = [sector for sector in range(12) if sector % 4 != 3]

        def farthest_a(report, sector):
            return report["reach"]["sectors"][sector]["class_a"]["distance_nm"]

        def notes(report):
            return {f["code"]: f["advice"] for f in report["findings"] if not f["fault"]}

        whole = reports[""]
        self.assertEqual(whole["reach"]["horizon_nm"], 18.6)
        self.assertGreaterEqual(whole["reach"]["kinds"]["class_a"]["stations"], 40)
        self.assertTrue(15.5 <= whole["reach"]["kinds"]["class_a"]["farthest"]["distance_nm"] <= 16.6)
        for sector in class_a_sectors:
            self.assertTrue(15.5 <= farthest_a(whole, sector) <= 16.6, (sector, whole["reach"]["sectors"][sector]))
        self.assertEqual(notes(whole), {})

        blocked = reports["blocked-sector"]
        self.assertLessEqual(farthest_a(blocked, 4), 3.0)
        self.assertEqual(blocked["reach"]["sectors"][4]["ships"], 3)
        for sector in (s for s in class_a_sectors if s != 4):
            self.assertGreaterEqual(farthest_a(blocked, sector), 15.5, sector)
        self.assertIn("towards 120", notes(blocked).get("sector-short", ""))
        self.assertNotIn("reach-short", notes(blocked))

        short = reports["short-reach"]
        self.assertLessEqual(short["reach"]["kinds"]["class_a"]["farthest"]["distance_nm"], 5.0)
        self.assertIn("reach-short", notes(short))
        self.assertNotIn("sector-short", notes(short))  # short all round: no sector stands out

        wild = reports["wild-position"]  # one report 60 nm off: never the reach
        self.assertGreaterEqual(wild["reach"]["disagreeing_positions"], 1)
        self.assertLessEqual(wild["reach"]["kinds"]["class_a"]["farthest"]["distance_nm"], 16.6)

        no_gps = reports["no-gps"]
        self.assertIsNone(no_gps["reach"]["own_position"])
        self.assertIn("reach-not-measured", notes(no_gps))

    def test_record_then_from_give_the_same_figures(self):
        with tempfile.TemporaryDirectory() as folder:
            recording = os.path.join(folder, "receiver.nmea")
            sim = self.installation()
            live = self.check(sim.path, "--for", "10", "--json", "--record", recording)
            self.assertEqual(live.end(timeout=10 + 2 * WAIT), 0, live.stderr_text())
            self.assertEqual(os.listdir(folder), ["receiver.nmea"])  # the .part renamed
            with open(recording, encoding="ascii") as lines:
                self.assertTrue(all(re.match(r"^\\c:\d{10}\*[0-9A-F]{2}\\[$!]", line) for line in lines))
            again = Check("--health", "--from", recording, "--json")
            self.cleanups.append(again.kill)
            self.assertEqual(again.end(), 0, again.stderr_text())
            heard, read = json.loads(live.out[0]), json.loads(again.out[0])
            self.assertEqual(read["recording_time"], "tag-blocks")
            self.assertIsNone(read["baud"])
            for figure in ("messages", "by_type", "mmsis", "channel_a", "channel_b", "multi_part"):
                self.assertEqual(read["ais"][figure], heard["ais"][figure], figure)
            self.assertEqual(read["line"]["sentences"], heard["line"]["sentences"])
            self.assertEqual(read["reach"]["kinds"], heard["reach"]["kinds"])
            self.assertEqual(read["reach"]["sectors"], heard["reach"]["sectors"])
            self.assertEqual(read["minutes"]["messages"], heard["minutes"]["messages"])
            self.assertGreater(heard["reach"]["kinds"]["class_a"]["stations"], 0)

    def test_a_file_that_cannot_be_written_or_read_fails_and_leaves_nothing(self):
        with tempfile.TemporaryDirectory() as folder:
            missing = os.path.join(folder, "no-such-folder", "receiver.nmea")
            check = self.check("/dev/null", "--record", missing)
            self.assertEqual(check.end(), 1)
            self.assertIn("cannot write " + missing + ".part", check.stderr_text())
            check = Check("--health", "--from", missing)
            self.cleanups.append(check.kill)
            self.assertEqual(check.end(), 1)
            self.assertIn("cannot read " + missing, check.stderr_text())
            picture = os.path.join(folder, "no-such-folder", "health.svg")
            for check in (self.check("/dev/null", "--picture", picture),
                          Check("--health", "--from", RECORDING, "--picture", picture)):
                self.cleanups.append(check.kill)
                self.assertEqual(check.end(), 1)
                self.assertIn("cannot write " + picture + ".part", check.stderr_text())
            self.assertEqual(os.listdir(folder), [])

    def test_the_picture_is_svg_that_renders(self):
        renderer = shutil.which("rsvg-convert")
        self.assertIsNotNone(renderer, "rsvg-convert (Debian's librsvg2-bin) renders the picture")
        with tempfile.TemporaryDirectory() as folder:
            picture = os.path.join(folder, "health.svg")
            sim = self.installation(ships=60)
            check = self.check(sim.path, "--for", "10", "--antenna-height", "15", "--picture", picture)
            self.assertEqual(check.end(timeout=10 + 2 * WAIT), 0, check.stderr_text())
            self.assertEqual(os.listdir(folder), ["health.svg"])  # the .part renamed
            svg = xml.etree.ElementTree.parse(picture).getroot()
            texts = {element.text for element in svg.iter("{http://www.w3.org/2000/svg}text")}
            self.assertTrue({"Reach by direction", "Traffic minute by minute", "N", "E", "S", "W"} <= texts, texts)
            self.assertIn("radio horizon, 18.6 nm", texts)
            png = os.path.join(folder, "health.png")
            rendered = subprocess.run([renderer, "-o", png, picture], capture_output=True, text=True)
            self.assertEqual(rendered.returncode, 0, rendered.stderr)
            with open(png, "rb") as image:
                self.assertEqual(image.read(8), b"\x89PNG\r\n\x1a\n")

    def test_recordings_give_their_time_from_tag_blocks_gps_or_none(self):
        # Three ships' reports: the same sentence again within a second would
        # count once.
        reports = [nmea_body(f"!AIVDM,1,1,,A,{payload},0") for payload in
                   ("13U4vF0P001d<UnEeSmQ>gv`04hd", "13U79k?P00Qah;tEdTH>4?vV2<0I", "33fI1>0001QacOHEdQD1<6vl04g3")]
        rmc = "$GPRMC,{},A,3756.400,N,02337.200,E,0.0,0.0,010126,,,A"
        recordings = {
            # Three minutes by tag blocks.
            "tag-blocks": [tag_block(f"c:{t}") + report
                           for t, report in zip((1766041200, 1766041290, 1766041380), reports)],
            # GPS times only, past midnight: 90 s.
            "gps": [nmea_body(rmc.format("235930")), reports[0], nmea_body(rmc.format("000100")), reports[1]],
            "none": reports,
        }
        expected = {"tag-blocks": (180000, [1, 1, 0, 1]), "gps": (90000, [1, 1]), "none": (0, [])}
        with tempfile.TemporaryDirectory() as folder:
            for time_kind, lines in recordings.items():
                with self.subTest(time_kind):
                    path = os.path.join(folder, time_kind + ".nmea")
                    with open(path, "w", encoding="ascii", newline="") as out:
                        out.write("".join(line + "\r\n" for line in lines))
                    check = Check("--health", "--from", path, "--json", "--position", "37.94,23.62")
                    self.cleanups.append(check.kill)
                    self.assertEqual(check.end(), 0, check.stderr_text())
                    report = json.loads(check.out[0])
                    self.assertEqual(report["recording_time"], time_kind)
                    self.assertEqual((report["listened_ms"], report["minutes"]["messages"]), expected[time_kind])
                    self.assertEqual(report["ais"]["messages"], len([line for line in lines if "AIVDM" in line]))
                    text = Check("--health", "--from", path)
                    self.cleanups.append(text.kill)
                    self.assertEqual(text.end(), 0, text.stderr_text())
                    self.assertEqual(time_kind == "none", any("rates and the minute lines are left out" in line
                                                               for line in text.out), text.out)


class FindReceiverTest(HealthFixture):
    def quiet(self):
        pty = Pty()
        self.cleanups.append(pty.close)
        return pty

    def checks_on(self, ports, *args):
        check = Check("--health", "--for", "10", *args, ports=ports)
        self.cleanups.append(check.kill)
        return check

    def test_the_report_comes_from_the_one_port_with_a_rate(self):
        # (name, port map, arguments, the port found), each on its own installation
        sims = [self.installation(), self.installation()]
        cases = [
            ("two ports, the receiver on the second", f"COM1={self.quiet().path},COM2={sims[0].path}", [], "COM2"),
            ("--port all, one port found", f"COM1={sims[1].path}", ["--port", "all"], "COM1"),
        ]
        runs = [(name, found, self.checks_on(ports, *args)) for name, ports, args, found in cases]
        for (name, found, check), sim in zip(runs, sims):
            with self.subTest(name):
                self.assertEqual(check.end(timeout=10 + 3 * WAIT), 0, check.stderr_text())
                self.assertIn(f"Found the receiver on {found} ({sim.path}): NMEA at 38400 baud.", check.err)
                self.assertRegex(check.out[0], rf"^{found} \({sim.path}\): listened 10 s of 10 s")
                self.assertIn("Verdict: working", check.out)
                self.assertTrue(check_test.port_is_free(sim.path))

    def test_no_rate_anywhere_tells_what_each_port_gave(self):
        silent, held = self.quiet(), self.quiet()
        noise = Garbage()
        self.cleanups.append(noise.close)
        holder = Check("--watch", ports=f"COM3={held.path}")
        self.cleanups.append(holder.kill)
        holder.wait_listening()
        # (name, port map, exit code, lines on standard error)
        cases = [
            ("silent, no NMEA, held", f"COM1={silent.path},COM2={noise.path},COM3={held.path}", 9,
             ["dozedodur-check: COM1 is silent: no byte came for 5 s at 4800 baud; is the receiver on, and its data "
              "output wired to this port?",
              "dozedodur-check: COM2: bytes but no NMEA at any rate tried (4800, 38400, 9600, 19200, 57600, 115200 "
              "baud); are data and ground swapped, an RS-422 pair reversed, or does the receiver send at a rate not "
              "tried?",
              f"dozedodur-check: cannot open COM3: {held.path}: held by process {holder.process.pid} "
              "(dozedodur-check)",
              "dozedodur-check: no running receiver found on the 3 ports tried (COM1, COM2, COM3)"]),
            ("all silent", f"COM1={self.quiet().path},COM2={self.quiet().path}", 8,
             ["dozedodur-check: no running receiver found on the 2 ports tried (COM1, COM2)"]),
        ]
        runs = [(name, code, lines, self.checks_on(ports)) for name, ports, code, lines in cases]
        for name, code, lines, check in runs:
            with self.subTest(name):
                self.assertEqual(check.end(timeout=3 * WAIT), code, check.stderr_text())
                for line in lines:
                    self.assertTrue(any(text.startswith(line) for text in check.err), f"{line}: {check.err}")
                self.assertEqual(check.out, [])

    def test_several_receivers(self):
        fast, slow = self.installation(), Simulator("--running", "4800", "--traffic")
        self.cleanups.append(slow.stop)
        ports = f"COM1={fast.path},COM2={slow.path}"
        listed = [f"  1  COM1 ({fast.path}): NMEA at 38400 baud", f"  2  COM2 ({slow.path}): NMEA at 4800 baud"]

        with self.subTest("not on a terminal: listed for --port"):
            check = self.checks_on(ports)
            self.assertEqual(check.end(timeout=3 * WAIT), 2, check.stderr_text())
            for line in listed:
                self.assertTrue(any(text.startswith(line) for text in check.err), check.err)
            self.assertIn("dozedodur-check: choose the port to report on with --port", check.err)
            self.assertEqual(check.out, [])

        with self.subTest("on a terminal: asked which, answered by its number"):
            process, master, screen = self.asked(ports)
            for line in listed:
                self.assertIn(line, screen)
            os.write(master, b"2\n")
            report, _ = process.communicate(timeout=10 + 3 * WAIT)
            self.assertEqual(process.returncode, 0)
            report = json.loads(report)
            self.assertEqual((report["port"], report["device"], report["baud"]), ("COM2", slow.path, 4800))

        with self.subTest("on a terminal: Ctrl+C at the question"):
            process, _, _ = self.asked(ports)
            process.send_signal(signal.SIGINT)
            self.assertEqual(process.wait(WAIT), 130)
            self.assertTrue(check_test.port_is_free(fast.path) and check_test.port_is_free(slow.path))

    def asked(self, ports):
        """The check with a terminal for its input and standard error, once
        it asks which port: the process, the terminal's master and what the
        terminal showed up to the question."""
        master, terminal = os.openpty()
        process = subprocess.Popen([check_test.CHECK, "--health", "--for", "10", "--json"], stdin=terminal,
                                   stderr=terminal, stdout=subprocess.PIPE, env=dict(os.environ, DOZEDODUR_PORTS=ports),
                                   text=True)
        os.close(terminal)
        self.cleanups.append(lambda: (process.kill(), process.wait(), process.stdout.close(), os.close(master)))
        screen = b""
        deadline = time.monotonic() + 3 * WAIT
        while b"Which port's receiver to report on?" not in screen:
            self.assertLess(time.monotonic(), deadline, screen)
            screen += os.read(master, 4096)
        threading.Thread(target=drain, args=(master,), daemon=True).start()
        return process, master, screen.decode()


class SilenceJudgedTest(HealthFixture):
    """A dead antenna is judged only after the 7 minutes that silence needs:
    a test of its own, run in one build only (it alone takes 7 minutes)."""

    def test_dead_antenna_is_not_working(self):
        sim = self.installation("dead-antenna")
        check = self.check(sim.path, "--for", "420", "--json")
        self.assertEqual(check.end(timeout=420 + 2 * WAIT), 11, check.stderr_text())
        self.assertEqual(len(check.out), 1, check.out)
        report = json.loads(check.out[0])
        self.assertEqual(report["verdict_text"], "not working")
        self.assertEqual({f["code"] for f in report["findings"] if f["fault"]}, {"no-ais"})
        self.assertEqual(report["ais"]["messages"], 0)
        self.assertGreater(report["line"]["sentences"], 0)  # the GPS still speaks


if __name__ == "__main__":
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    check_test.CHECK, check_test.SIMULATOR = sys.argv[1:3]
    unittest.main(argv=[sys.argv[0], *sys.argv[3:]], verbosity=2)
