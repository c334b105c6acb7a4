"""dozedodur-check's options and exit codes, as every text gives them: the
help of the built program, the help in Windows' words, README.md, the manual
page and the Windows packages' README.txt. Any option or exit code that one
of them gives and another leaves out, and any exit code whose meaning is
told otherwise, is a failure.

The help in Windows' words comes from WINDOWS_HELP, the help's source built
for this machine with the Windows table of words (app/console/win32/): the
same text the Windows program prints, without Wine. The exit codes that end
a stopped check differ between the systems (128+N here, 130 and 143 on
Windows): the Linux help, README.md and the manual page agree on one list,
the Windows help and README.txt on the other.

README.md's tables are found by their heading rows ("Option", "Exit code"),
wherever they stand in the file.

Beside the options and exit codes: the help in Windows' words makes none of
the promises that only the Linux program keeps; every example that pairs a
COM number with a device pairs them as the built-in port map does; and every
finding code of the health check is listed in README.md and the manual page.

Usage: agreement_test.py CHECK WINDOWS_HELP SOURCE_DIR [unittest options]
"""
import os
import re
import subprocess
import sys
import unittest

CHECK = WINDOWS_HELP = SOURCE = None

OPTION = re.compile(r"--[a-z][a-z-]*")

# Words that each text's meaning of an exit code holds, any of them, so that
# two texts cannot give one number two meanings. A code not listed here is
# checked for being given everywhere only.
GIST = {
    "0": ["verdict", "result"],
    "1": ["other failure"],
    "2": ["bad command line"],
    "3": ["no such port"],
    "4": ["busy"],
    "5": ["permission denied"],
    "6": ["--timeout"],
    "7": ["went away"],
    "8": ["silent"],
    "9": ["no nmea"],
    "10": ["with findings"],
    "11": ["not working"],
    "12": ["not enough"],
    "128+N": ["signal n"],
    "130": ["ctrl+c"],
    "143": ["closing the console window"],
}

# What the exit codes' meanings must also say, everywhere.
ALSO = {
    "11": ["silent", "7 minutes", "stopped sending", "cannot be read"],
    "12": ["7 minutes"],
}

# Promises of the Linux help that the Windows program does not keep: it
# names no holder and no group.
LINUX_ONLY = ["holder named", "named on standard error", "names the group"]

# The built-in port map: COM number to device name.
PORT_MAP = {**{n + 1: f"ttyS{n}" for n in range(4)}, 5: "ttyAMA0",
            **{n + 6: f"ttyUSB{n}" for n in range(16)}, **{n + 22: f"ttyACM{n}" for n in range(16)}}

# A COM number before its device ("COM7 (/dev/ttyUSB1)", "cannot open COM6:
# /dev/ttyUSB0", a table's "| COM5 | /dev/ttyAMA0", a JSON object's port and
# device), or a device before its COM number ("/dev/ttyS0 (COM1)",
# "`../../ttyUSB0`: COM6"); the ends of ranges ("COM1–COM4", "ttyS0\\(en3")
# are no pairs.
COM_THEN_DEVICE = re.compile(r'(?<![–\w])COM(\d+)(?:", "device": "|[ `:|(]{1,5})(?:/dev/)?(tty[A-Za-z]+\d+)(?![–\d])')
DEVICE_THEN_COM = re.compile(r'(?<![–\w])(tty[A-Za-z]+\d+)(?![–\d])[`:|()\s]{1,6}COM(\d+)(?![–\d])')

# A finding's code where the health check's advice is written (the reach's
# notes beside the rest).
FINDING_CODE = re.compile(r'\{"([a-z][a-z0-9-]*)",')


class Text:
    """What one text gives: the options of its usage lines, its options and
    its exit codes with their meanings."""

    def __init__(self, name, usage, options, codes):
        self.name, self.usage, self.options, self.codes = name, set(usage), set(options), codes


def section(text, heading, next_heading):
    match = re.search(rf"^{re.escape(heading)}\n(.*?)(?=^{next_heading}|\Z)", text, re.MULTILINE | re.DOTALL)
    assert match, f"no \"{heading}\" section in:\n{text}"
    return match.group(1)


def help_text(name, words):
    """--help: the usage lines up to the first blank line, the options
    section, the exit codes section (a meaning goes on over indented lines)."""
    usage = words.split("\n\n", 1)[0]
    options = [OPTION.match(line.strip()).group(0)
               for line in section(words, "Options:", r"\S").splitlines() if re.match(r"^  --", line)]
    codes = indented_codes(section(words, "Exit codes:", r"\S"), r"\d+(?:\+N)?")
    return Text(name, OPTION.findall(usage), options, codes)


def indented_codes(text, code_pattern):
    """Exit codes listed two spaces in, each with its meaning, which goes on
    over the indented lines below it."""
    codes = {}
    code = None
    for line in text.splitlines():
        start = re.match(rf"^  ({code_pattern})\s+(.*)", line)
        if start:
            code = start.group(1)
            codes[code] = start.group(2)
        elif code and line.strip():
            codes[code] += " " + line.strip()
    return codes


def table(markdown, heading):
    """The rows of the Markdown table whose first heading cell is heading:
    each row's cells, the separator row left out."""
    lines = markdown.splitlines()
    for i, line in enumerate(lines):
        cells = [c.strip() for c in re.split(r"(?<!\\)\|", line.strip())[1:-1]]
        if cells and cells[0] == heading:
            rows = []
            for row in lines[i + 2:]:
                if not row.startswith("|"):
                    break
                rows.append([c.strip().replace("\\|", "|") for c in re.split(r"(?<!\\)\|", row.strip())[1:-1]])
            return rows
    raise AssertionError(f"README.md has no table headed \"{heading}\"")


def readme_md(markdown):
    usage = " ".join(line for line in markdown.splitlines() if re.match(r"^ {4}dozedodur-check (\[|--)", line))
    assert usage, "README.md shows no usage lines (indented, \"dozedodur-check [--...\")"
    options = [o for row in table(markdown, "Option") for o in OPTION.findall(row[0])]
    codes = {row[0].strip("`"): row[1] for row in table(markdown, "Exit code")}
    return Text("README.md", OPTION.findall(usage), options, codes)


def roff_words(lines):
    """The words of manual page lines, without the requests and escapes."""
    words = []
    for line in lines:
        line = re.sub(r"^\.(B|BR|BI|RB|IR|I)\s+", "", line)
        if line.startswith("."):
            continue
        words.append(re.sub(r"\\f[BIRP]", "", line.replace("\\-", "-")).replace('"', ""))
    return " ".join(words)


def manual_page(roff):
    sections = {}
    name = None
    for line in roff.splitlines():
        if line.startswith(".SH "):
            name = line[4:].strip()
            sections[name] = []
        elif name:
            sections[name].append(line)

    def entries(lines):
        """.TP items: the tag line and the lines after it."""
        items = []
        for line in lines:
            if line == ".TP":
                items.append([])
            elif items:
                items[-1].append(line)
        return items

    usage = OPTION.findall(roff_words(sections["SYNOPSIS"]))
    options = [OPTION.match(roff_words(item[:1])).group(0) for item in entries(sections["OPTIONS"])]
    codes = {roff_words(item[:1]).strip(): roff_words(item[1:]) for item in entries(sections["EXIT STATUS"])}
    return Text("dozedodur-check.1", usage, options, codes)


def readme_txt(text):
    """The Windows README: its list of commands and its exit codes."""
    commands = section(text, "THE CONSOLE CHECK: dozedodur-check.exe", r"[A-Z][A-Z ]+\n")
    options = [o for line in commands.splitlines() if re.match(r"^  dozedodur-check --", line)
               for o in OPTION.findall(re.split(r"\s{2,}", line.strip())[0])]
    codes = indented_codes(section(text, "EXIT CODES OF dozedodur-check", r"[A-Z][A-Z ]+\n"), r"\d+")
    return Text("README.txt", [], options, codes)


def read(*path):
    with open(os.path.join(SOURCE, *path), encoding="utf-8") as f:
        return f.read()


def output(*command):
    done = subprocess.run(command, capture_output=True, text=True, timeout=60)
    assert done.returncode == 0, f"{' '.join(command)} ended with {done.returncode}: {done.stderr}"
    return done.stdout


class AgreementTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.linux = help_text("--help", output(CHECK, "--help"))
        cls.windows = help_text("--help in Windows' words", output(WINDOWS_HELP))
        cls.readme = readme_md(read("README.md"))
        cls.manual = manual_page(read("packaging", "man", "dozedodur-check.1"))
        cls.readme_txt = readme_txt(read("packaging", "windows", "README.txt.in"))

    def assertSameSets(self, what, texts, of):
        given = {t.name: of(t) for t in texts}
        every = set().union(*given.values())
        differences = [f"{item}: given by {', '.join(n for n in given if item in given[n])}; "
                       f"missing from {', '.join(n for n in given if item not in given[n])}"
                       for item in sorted(every) if not all(item in g for g in given.values())]
        if differences:
            self.fail(f"{what} differ:\n  " + "\n  ".join(differences))

    def test_usage_lines_name_the_same_options(self):
        self.assertSameSets("the usage lines' options", [self.linux, self.windows, self.readme, self.manual],
                            lambda t: t.usage)

    def test_every_text_gives_the_same_options(self):
        self.assertSameSets("the options",
                            [self.linux, self.windows, self.readme, self.manual, self.readme_txt], lambda t: t.options)

    def test_every_text_gives_the_same_exit_codes(self):
        self.assertSameSets("the exit codes on Linux", [self.linux, self.readme, self.manual], lambda t: t.codes.keys())
        self.assertSameSets("the exit codes on Windows", [self.windows, self.readme_txt], lambda t: t.codes.keys())

    def test_windows_help_promises_only_what_windows_does(self):
        for promise in LINUX_ONLY:
            self.assertIn(promise, output(CHECK, "--help"), "the Linux help no longer says it: update LINUX_ONLY")
            for name, text in [("--help in Windows' words", output(WINDOWS_HELP)),
                               ("README.txt", read("packaging", "windows", "README.txt.in"))]:
                self.assertNotIn(promise, text, f"{name} promises what only Linux does")

    def test_every_example_pairs_a_com_number_with_its_device(self):
        texts = {"--help": output(CHECK, "--help"), "README.md": read("README.md")}
        for page in ("dozedodur-check.1", "Tarnel_DozeDodur.1"):
            texts[page] = read("packaging", "man", page)
        for doc in sorted(os.listdir(os.path.join(SOURCE, "docs"))):
            if doc.endswith(".md"):
                texts["docs/" + doc] = read("docs", doc)
        wrong = []
        for name, text in texts.items():
            pairs = [(int(m.group(1)), m.group(2)) for m in COM_THEN_DEVICE.finditer(text)]
            pairs += [(int(m.group(2)), m.group(1)) for m in DEVICE_THEN_COM.finditer(text)]
            wrong += [f"{name}: COM{n} with {device}, not {PORT_MAP.get(n, 'unmapped')}"
                      for n, device in pairs if PORT_MAP.get(n) != device]
        self.assertFalse(wrong, "examples that pair a port with another device than the map does:\n  "
                         + "\n  ".join(wrong))

    def test_every_finding_code_is_listed(self):
        codes = sorted(set(FINDING_CODE.findall(read("app", "health", "Assessment.cpp"))
                           + FINDING_CODE.findall(read("app", "health", "ReachNotes.cpp"))))
        self.assertTrue(codes, "no finding codes found in app/health/Assessment.cpp")
        # As each text marks a code: in backquotes, with roff's hyphens, plain.
        for name, text, shown in [("README.md", read("README.md"), lambda c: f"`{c}`"),
                                  ("dozedodur-check.1", read("packaging", "man", "dozedodur-check.1"),
                                   lambda c: c.replace("-", "\\-")),
                                  ("README.txt", read("packaging", "windows", "README.txt.in"), lambda c: c)]:
            missing = [c for c in codes if shown(c) not in text]
            self.assertFalse(missing, f"{name} does not list the finding codes {', '.join(missing)}")

    def test_each_exit_code_means_the_same_everywhere(self):
        wrong = []
        for text in [self.linux, self.windows, self.readme, self.manual, self.readme_txt]:
            for code, meaning in text.codes.items():
                words = GIST.get(code)
                if words and not any(w in meaning.lower() for w in words):
                    wrong.append(f"{text.name}: {code} means \"{meaning}\", not {' or '.join(words)}")
                for word in ALSO.get(code, []):
                    if word not in meaning.lower():
                        wrong.append(f"{text.name}: {code} means \"{meaning}\", without \"{word}\"")
        if wrong:
            self.fail("exit codes told with another meaning:\n  " + "\n  ".join(wrong))


if __name__ == "__main__":
    if len(sys.argv) < 4:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    CHECK, WINDOWS_HELP, SOURCE = sys.argv[1:4]
    unittest.main(argv=[sys.argv[0], *sys.argv[4:]], verbosity=2)
