#!/usr/bin/env python3
"""The examples of the README, the reference pages under doc/, the manual page and the
zip's README.txt, run as their reader would run them.

    doc_examples_test.py UTILITY CLOCK_LIBRARY SOURCE_FOLDER

Each example runs in a scratch folder of its own that holds a copy of the example data,
with `accredate` on the search path as the built utility, today's date set by the clock
library, and a deadline: a command that hangs is killed with its process group and the
test fails naming it. Run as root, the examples run as user 65534, since none of them is
written for root. What is an example, by the block it is in:

- a transcript (lines after `$ ` are commands, the lines below each its output on both
  streams): every command is run with /bin/sh, in order, and its output must be the one
  shown (a placeholder folder, below, in the output is the folder's path from the root);
  today is the first --as-of date of the block, else 2026-04-10;
- a shell block (```sh, or a manual page block that calls accredate): run with /bin/sh,
  where it must end with status 0; a folder written /path/to/the/books or
  /path/to/the/data is the scratch folder's data;
- a crontab line: its command, run as cron runs it (/bin/sh, HOME, the search path
  /usr/bin:/bin, where the utility stands in for /usr/bin/accredate), with the data in
  $HOME/books, must end with status 0;
- a Python block: run with python3, to status 0;
- a batch file or a task's arguments: every option it gives is one that --help lists
  (the Windows phase runs the program itself).

Every example runs twice: on the day above (2026-04-10 for all but a transcript) and
on the machine's own clock, since a reader runs it on the day she reads it; an example
that needs a date must carry it. Blocks of output alone are not examples. A block after a marker, `<!-- example: skip
REASON -->` in Markdown or `.\\" example: skip REASON` in the manual page, is skipped with
that reason.
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

UTILITY, CLOCK, SOURCES = sys.argv[1:4]
DEADLINE = 10
DEFAULT_DAY = "2026-04-10"
PLACEHOLDERS = ("/path/to/the/books", "/path/to/the/data")
UNPRIVILEGED = 65534 if os.geteuid() == 0 else None


class Example:
    def __init__(self, where, kind, text, skip=None):
        self.where, self.kind, self.text, self.skip = where, kind, text, skip


def read_text(path):
    with open(path, encoding="utf-8") as page:
        return page.read()


def blocks(path, marker, opening, closing):
    """Each block of a page between a line matching `opening` and the next line that is
    `closing`: its first line's number, the match of its opening, its lines, and the skip
    reason of a line matching `marker` before it (None without one)."""
    lines = read_text(path).split("\n")
    skip, i = None, 0
    while i < len(lines):
        marked = re.match(marker, lines[i])
        if marked:
            skip = marked.group(1)
        opened = re.match(opening, lines[i])
        if opened:
            start = i + 1
            i = start
            while lines[i] != closing:
                i += 1
            yield start, opened, lines[start:i], skip
            skip = None
        i += 1


def markdown_examples(path, name):
    """The fenced blocks of a Markdown page."""
    examples = []
    for start, fence, lines, skip in blocks(path, r"<!-- example: skip (.*) -->",
                                            r"```(\w*)$", "```"):
        body = "\n".join(lines)
        kind = {"sh": "shell", "crontab": "crontab", "python": "python",
                "bat": "batch"}.get(fence.group(1))
        if kind is None and body.startswith("$ "):
            kind = "transcript"
        if kind:
            examples.append(Example(f"{name}:{start}", kind, body, skip))
    return examples


def roff_text(line):
    for escape, text in (("\\-", "-"), ("\\(aq", "'"), ("\\(dq", '"'), ("\\&", ""),
                         ("\\e", "\\")):
        line = line.replace(escape, text)
    return line


CRON_LINE = re.compile(r"^\s*(\S+\s+){5}(?P<command>.*accredate.*)$")


def manual_examples(path, name):
    """The .EX blocks of the manual page."""
    examples = []
    for start, _, lines, skip in blocks(path, r'\.\\" example: skip (.*)', r"\.EX$", ".EE"):
        body = "\n".join(roff_text(line) for line in lines)
        if body.startswith("$ "):
            kind = "transcript"
        elif body.startswith("@echo off"):
            kind = "batch"
        elif CRON_LINE.match(body) and "\n" not in body:
            kind = "crontab"
        elif re.search(r"^\s*(\S+\) )?accredate ", body, re.M):
            kind = "shell"
        else:
            kind = None  # a block of output
        if kind:
            examples.append(Example(f"{name}:{start}", kind, body, skip))
    return examples


def readme_txt_examples(path, name):
    """The zip's README.txt: its batch file (the indented block from @echo off) and the
    task's arguments."""
    text = read_text(path)
    examples = []
    batch = re.search(r"^    @echo off\n(    .*\n)+", text, re.M)
    if batch:
        examples.append(Example(f"{name}: the batch file", "batch", batch.group(0)))
    for number, line in enumerate(text.split("\n"), 1):
        arguments = re.match(r"\s*Add arguments:\s*(.*)", line)
        if arguments:
            examples.append(Example(f"{name}:{number}", "batch",
                                    "accredate.exe " + arguments.group(1)))
    return examples


def all_examples():
    examples = []
    for page in ["README.md"] + [f"doc/{p}" for p in sorted(os.listdir(f"{SOURCES}/doc"))
                                 if p.endswith(".md")]:
        examples += markdown_examples(f"{SOURCES}/{page}", page)
    examples += manual_examples(f"{SOURCES}/doc/accredate.1", "doc/accredate.1")
    examples += readme_txt_examples(f"{SOURCES}/packaging/windows/README.txt",
                                    "packaging/windows/README.txt")
    return examples


class Scratch:
    """A home folder with the example data in books/ and the utility in bin/, which the
    user the examples run as owns and can reach."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="accredate-examples-")
        os.chmod(self.root, 0o755)
        self.home = os.path.join(self.root, "home")
        self.books = os.path.join(self.home, "books")
        self.bin = os.path.join(self.root, "bin")
        os.makedirs(self.books)
        os.makedirs(self.bin)
        for name in ("ACCMST.DAT", "ACCAUTO.DAT"):
            shutil.copy(f"{SOURCES}/examples/{name}", self.books)
        shutil.copy(UTILITY, os.path.join(self.bin, "accredate"))
        if UNPRIVILEGED is not None:
            for folder, _, files in os.walk(self.home):
                os.chown(folder, UNPRIVILEGED, UNPRIVILEGED)
                for name in files:
                    os.chown(os.path.join(folder, name), UNPRIVILEGED, UNPRIVILEGED)

    def remove(self):
        shutil.rmtree(self.root, ignore_errors=True)

    def run(self, test, argv, day, cron=False):
        """Runs argv in the books folder on `day` (None: the machine's clock); returns
        (status, both streams)."""
        # A sanitizer build needs these with the clock library preloaded, as in the
        # end-to-end harness (harness.cpp says why); other builds ignore them.
        asan = os.environ.get("ASAN_OPTIONS")
        env = {"HOME": self.home, "LANG": "C", "TZ": "UTC",
               "PATH": f"{self.bin}:/usr/bin:/bin",
               "ASAN_OPTIONS": (f"{asan}:" if asan else "") +
               "verify_asan_link_order=0:allocator_release_to_os_interval_ms=-1"}
        if day is not None:
            env.update(LD_PRELOAD=CLOCK, FAKETIME=f"@{day} 12:00:00",
                       FAKETIME_DONT_FAKE_MONOTONIC="1")
        if "UBSAN_OPTIONS" in os.environ:
            env["UBSAN_OPTIONS"] = os.environ["UBSAN_OPTIONS"]
        if cron:
            env.update(SHELL="/bin/sh", LOGNAME="nobody")
        process = subprocess.Popen(argv, cwd=self.home if cron else self.books, env=env,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                   stderr=subprocess.STDOUT, start_new_session=True,
                                   user=UNPRIVILEGED, group=UNPRIVILEGED)
        try:
            output, _ = process.communicate(timeout=DEADLINE)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.communicate()
            test.fail(f"hung past {DEADLINE} s and was killed: {argv}")
        return process.returncode, output.decode("latin-1")


def help_options():
    help_text = subprocess.run([UTILITY, "--help"], capture_output=True, timeout=DEADLINE,
                               check=True).stdout.decode()
    return set(re.findall(r"(?<![\w-])(-[a-zA-Z?]|--[a-z][a-z-]*)", help_text))


class DocExamples(unittest.TestCase):
    def setUp(self):
        self.scratch = Scratch()

    def tearDown(self):
        self.scratch.remove()

    def shell_text(self, text):
        for placeholder in PLACEHOLDERS:
            text = text.replace(placeholder, self.scratch.books)
        return text

    def check(self, example, today):
        """Runs the example on its day, or with `today` on the machine's clock."""
        if example.kind == "transcript":
            dates = re.findall(r"--as-of[ =](\d{4}-\d\d-\d\d)", example.text)
            day = None if today else dates[0] if dates else DEFAULT_DAY
            steps = re.split(r"^\$ ", example.text, flags=re.M)[1:]
            for step in steps:
                command, _, shown = step.partition("\n")
                status, output = self.scratch.run(
                    self, ["/bin/sh", "-c", self.shell_text(command)], day)
                # A placeholder folder in the output is the folder's path from the root.
                for placeholder in PLACEHOLDERS:
                    shown = shown.replace(placeholder, os.path.realpath(self.scratch.books))
                self.assertEqual(output.rstrip("\n"), shown.rstrip("\n"),
                                 f"what `{command}` prints (status {status})")
            return
        day = None if today else DEFAULT_DAY
        if example.kind == "shell":
            status, output = self.scratch.run(
                self, ["/bin/sh", "-ec", self.shell_text(example.text)], day)
            self.assertEqual(status, 0, output)
        elif example.kind == "crontab":
            for line in example.text.split("\n"):
                if line.startswith("#"):
                    continue
                command = CRON_LINE.match(line).group("command")
                status, output = self.scratch.run(self, ["/bin/sh", "-c", command], day,
                                                  cron=True)
                self.assertEqual(status, 0, f"`{command}`: {output}")
        elif example.kind == "python":
            status, output = self.scratch.run(self, ["python3", "-c", example.text], day)
            self.assertEqual(status, 0, output)
        elif example.kind == "batch":
            known = help_options()
            for line in example.text.split("\n"):
                if "accredate.exe" not in line:
                    continue
                given = re.findall(r"(?<![\w\\-])(--?[a-zA-Z][a-z-]*)", line)
                self.assertTrue(given, f"no option in `{line}`")
                for option in given:
                    self.assertIn(option, known, f"`{line}`")

    def test_examples(self):
        examples = all_examples()
        for kind in ("transcript", "shell", "crontab", "batch"):
            self.assertTrue(any(e.kind == kind for e in examples), f"no {kind} found")
        for example in examples:
            if example.skip:
                print(f"skipped {example.where}: {example.skip}")
                continue
            for today in (False, True):
                clock = "the machine's clock" if today else "its day"
                with self.subTest(example.where, kind=example.kind, on=clock):
                    self.tearDown()
                    self.setUp()
                    self.check(example, today)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
