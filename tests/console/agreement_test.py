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

# The health check's silence threshold and the causes of "not working", in
# every text's exit codes; and the findings every text names.
HEALTH_RULES = {
    "11": ["7 minutes", "stopped sending", "cannot be read"],
    "12": ["7 minutes"],
}
HEALTH_FINDINGS = ["receiver-stopped", "ais-unreadable", "line-noise", "duplicates"]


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
        cls.raw = {"--help": output(CHECK, "--help"), "--help in Windows' words": output(WINDOWS_HELP),
                   "README.md": read("README.md"),
                   "dozedodur-check.1": read("packaging", "man", "dozedodur-check.1").replace("\\-", "-"),
                   "README.txt": read("packaging", "windows", "README.txt.in")}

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

    def test_each_exit_code_means_the_same_everywhere(self):
        wrong = []
        for text in [self.linux, self.windows, self.readme, self.manual, self.readme_txt]:
            for code, meaning in text.codes.items():
                words = GIST.get(code)
                if words and not any(w in meaning.lower() for w in words):
                    wrong.append(f"{text.name}: {code} means \"{meaning}\", not {' or '.join(words)}")
        if wrong:
            self.fail("exit codes told with another meaning:\n  " + "\n  ".join(wrong))

    def test_the_health_verdicts_rest_on_the_same_rules(self):
        wrong = []
        for text in [self.linux, self.windows, self.readme, self.manual, self.readme_txt]:
            for code, words in HEALTH_RULES.items():
                meaning = " ".join(text.codes.get(code, "").lower().split())
                wrong += [f"{text.name}: {code} does not say \"{w}\"" for w in words if w not in meaning]
        for name, raw in self.raw.items():
            wrong += [f"{name}: no finding {code}" for code in HEALTH_FINDINGS if code not in raw]
        if wrong:
            self.fail("the health check's rules told apart:\n  " + "\n  ".join(wrong))


if __name__ == "__main__":
    if len(sys.argv) < 4:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    CHECK, WINDOWS_HELP, SOURCE = sys.argv[1:4]
    unittest.main(argv=[sys.argv[0], *sys.argv[4:]], verbosity=2)
