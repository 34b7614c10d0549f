#!/usr/bin/env python3
"""End-to-end tests of the JSON previews: `accredate --dry-run --format=json` and
`accredate --check --format=json`, read with Python's own JSON parser.

    json_preview_test.py UTILITY CLOCK_LIBRARY

Each test makes its files in a scratch folder and runs the built utility there. The
previews take their date from --as-of; the runs they are held against take it from the
clock library (faketime), preloaded as in the other end-to-end tests. Every child process
has a deadline: past it the test fails, naming the command.
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

UTILITY = ""
CLOCK_LIBRARY = ""
DEADLINE_SECONDS = 20

RECORD = 60
# (offset, width) of the fields of a record.
ENTRY_DATE = (0, 10)
ENTRY_DATE_TEXT = (14, 9)
DESCRIPTION = (28, 24)
AMOUNT = (52, 8)


def field(record, where):
    offset, width = where
    return record[offset:offset + width]


def master_file(count):
    """An ACCMST.DAT whose seventh value, the count of entries, is `count`."""
    values = ["3", "2026", "1", "12", "0", "0", count] + ["0"] * 16
    return (",".join(values) + ',"HARBOUR LANE JOINERY","MARCH 2026"\r\n').encode()


def entry(entry_date, entry_date_text, description, amount=b"  850.00"):
    """A record whose date fields hold `entry_date` and `entry_date_text`: its day is the
    first two bytes of `entry_date_text`."""
    record = (entry_date + b"0042" + entry_date_text + b"DR" + b"410" +
              description.ljust(24) + amount)
    assert len(record) == RECORD
    return record


def bytes_of(text):
    """A JSON string as the bytes it stands for: each character one byte."""
    return text.encode("latin-1")


class Folder:
    """A scratch folder that the utility runs in."""

    def __init__(self, test):
        self.path = tempfile.mkdtemp(prefix="accredate-json-")
        test.addCleanup(shutil.rmtree, self.path)

    def write(self, name, data):
        with open(os.path.join(self.path, name), "wb") as f:
            f.write(data)

    def read(self, name):
        try:
            with open(os.path.join(self.path, name), "rb") as f:
                return f.read()
        except FileNotFoundError:
            return None

    def snapshot(self):
        """Every name in the folder with its bytes and modification time."""
        state = {}
        for name in sorted(os.listdir(self.path)):
            status = os.lstat(os.path.join(self.path, name))
            state[name] = (self.read(name), status.st_mtime_ns, status.st_mode)
        return state

    def run(self, test, arguments, today=None, prefix=()):
        """Runs the utility here; with `today` (YYYY-MM-DD) on that date of the clock."""
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("LD_PRELOAD", "FAKETIME", "TZ"))}
        if prefix:
            # The leak checker of a sanitized build cannot work under strace.
            env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
        if today is not None:
            env["LD_PRELOAD"] = CLOCK_LIBRARY
            env["FAKETIME"] = "@" + today + " 12:00:00"
            env["FAKETIME_DONT_FAKE_MONOTONIC"] = "1"
            env["TZ"] = "UTC"
            # As the other end-to-end tests run a sanitized build under the clock library.
            env["ASAN_OPTIONS"] = (env.get("ASAN_OPTIONS", "") +
                                   ":verify_asan_link_order=0"
                                   ":allocator_release_to_os_interval_ms=-1")
        command = list(prefix) + [UTILITY] + list(arguments)
        try:
            done = subprocess.run(command, cwd=self.path, env=env, capture_output=True,
                                  timeout=DEADLINE_SECONDS, check=False)
        except subprocess.TimeoutExpired:
            test.fail("hung past its deadline: " + " ".join(command))
        return done


def preview(test, folder, mode, as_of, expected_status=None):
    """Runs a JSON preview and returns its document, parsed."""
    done = folder.run(test, [mode, "--format=json", "--as-of", as_of])
    if expected_status is not None:
        test.assertEqual(done.returncode, expected_status, done.stderr)
    test.assertEqual(done.stderr, b"")
    test.assertTrue(all(b < 0x80 for b in done.stdout), "the document is ASCII")
    return json.loads(done.stdout.decode("ascii"))


class JsonPreview(unittest.TestCase):

    def test_every_byte_value_comes_back_from_every_field(self):
        # The fields a document shows carry every byte value from 0 to 255 in turn. The
        # description's last byte is never a blank, which a preview leaves off.
        values = iter(range(1000))
        records = []
        while True:
            record = bytearray(b"x" * RECORD)
            for where in (ENTRY_DATE, ENTRY_DATE_TEXT, DESCRIPTION, AMOUNT):
                offset, width = where
                for i in range(width):
                    record[offset + i] = next(values) % 256
            if record[DESCRIPTION[0] + DESCRIPTION[1] - 1] == 0x20:
                record[DESCRIPTION[0] + DESCRIPTION[1] - 1] = ord("!")
            records.append(bytes(record))
            if len(records) * 51 >= 256 + 51:
                break
        shown = set()
        for record in records:
            for where in (ENTRY_DATE, ENTRY_DATE_TEXT, DESCRIPTION, AMOUNT):
                shown.update(field(record, where))
        self.assertEqual(shown, set(range(256)), "the fixture shows every byte value")

        folder = Folder(self)
        folder.write("ACCMST.DAT", master_file(str(len(records))))
        folder.write("ACCAUTO.DAT", b"".join(records))
        before = folder.snapshot()
        document = preview(self, folder, "--dry-run", "2026-04-10", expected_status=0)
        self.assertEqual(folder.snapshot(), before, "a preview changes nothing")

        # A run on the same day writes exactly the bytes the document shows as "after".
        done = folder.run(self, [], today="2026-04-10")
        self.assertEqual((done.returncode, done.stdout, done.stderr), (0, b"", b""))
        written = folder.read("ACCAUTO.DAT")

        self.assertEqual(len(document["records"]), len(records))
        for n, (record, shown_record) in enumerate(zip(records, document["records"]), 1):
            with self.subTest(record=n):
                after = written[(n - 1) * RECORD:n * RECORD]
                self.assertEqual(shown_record["record"], n)
                self.assertEqual(bytes_of(shown_record["entry_date"]["before"]),
                                 field(record, ENTRY_DATE))
                self.assertEqual(bytes_of(shown_record["entry_date_text"]["before"]),
                                 field(record, ENTRY_DATE_TEXT))
                self.assertEqual(bytes_of(shown_record["entry_date"]["after"]),
                                 field(after, ENTRY_DATE))
                self.assertEqual(bytes_of(shown_record["entry_date_text"]["after"]),
                                 field(after, ENTRY_DATE_TEXT))
                self.assertEqual(bytes_of(shown_record["description"]),
                                 field(record, DESCRIPTION))
                self.assertEqual(bytes_of(shown_record["amount"]), field(record, AMOUNT))

    def test_records_warnings_and_summary_agree_with_a_run(self):
        folder = Folder(self)
        entries = (
            # Already right.
            entry(b"04-05-2026", b"05 APR 26", b"WORKSHOP RENT", b"  850.00") +
            entry(b"03-20-2026", b"20 MAR 26", b"VAN LEASE   ", b"  312.40") +
            # Dated May by a clock that was ahead: March is earlier.
            entry(b"05-20-2026", b"20 MAY 26", b"LOAN INTEREST", b"  120.00") +
            # 03-31: February is skipped.
            entry(b"01-31-2026", b"31 JAN 26", b"  \"QUOTED\\\"", b"   24.99") +
            # 04-10-2026: 13 months skipped; a description of blanks alone.
            entry(b"02-10-2025", b"10 FEB 25", b"", b"    0.00") +
            # Cut short two bytes into its description.
            entry(b"01-31-2026", b"31 JAN 26", b"NO DAY", b"    1.00")[:30])
        folder.write("ACCMST.DAT", master_file("7"))  # record 7 lies beyond the end
        folder.write("ACCAUTO.DAT", entries)
        before = folder.snapshot()

        # Today 2026-04-10; a day after the 10th is not yet due and goes to March.
        document = preview(self, folder, "--dry-run", "2026-04-10", expected_status=0)
        checked = preview(self, folder, "--check", "2026-04-10", expected_status=1)
        self.assertEqual(checked["summary"].pop("ran"), "check")
        self.assertEqual(document["summary"].pop("ran"), "dry run")
        self.assertEqual(checked, document, "a check prints the same document but for ran")
        self.assertEqual(folder.snapshot(), before, "a preview changes nothing")

        zeros24 = "\u0000" * 24
        expected = [
            # description, change, no_such_day, earlier_than_held, months_skipped
            ("WORKSHOP RENT", "unchanged", False, False, 0),
            ("VAN LEASE", "unchanged", False, False, 0),
            ("LOAN INTEREST", "would change", False, True, 0),
            ("  \"QUOTED\\\"", "would change", False, False, 1),
            ("", "would change", False, False, 13),
            # Cut short inside its description: the rest reads as zero bytes.
            ("NO" + "\u0000" * 22, "would be added", False, False, 1),
            (zeros24, "would be added", True, False, 0),
        ]
        self.assertEqual([
            (r["description"], r["change"], r["no_such_day"], r["earlier_than_held"],
             r["months_skipped"]) for r in document["records"]], expected)
        self.assertEqual([r["record"] for r in document["records"]], list(range(1, 8)))
        self.assertEqual([r["amount"] for r in document["records"]],
                         ["  850.00", "  312.40", "  120.00", "   24.99", "    0.00",
                          "\u0000" * 8, "\u0000" * 8])
        about = {"records_past_the_count": 0, "count_text": "7",
                 "folder": os.path.realpath(folder.path), "date_taken": "2026-04-10",
                 "format_version": 1}
        self.assertEqual(document["summary"], {
            "records_in_the_pass": 7, "would_change": 3, "would_be_added": 2,
            "days_not_in_their_month": 1, "earlier_than_held": 1, "skipping_months": 3,
            "file_would_be_created": False, **about})

        # What the document says a run would do is what the run does; the run says that it
        # added a record at the end (the short sixth one is completed, not added).
        done = folder.run(self, [], today="2026-04-10")
        self.assertEqual((done.returncode, done.stderr), (0, (
            b"accredate: ACCMST.DAT counts 7 entries but ACCAUTO.DAT held 6: 1 new entry, "
            b"blank but for its dates, was added at its end\n")))
        written = folder.read("ACCAUTO.DAT")
        self.assertEqual(len(written), 7 * RECORD)
        for n, shown_record in enumerate(document["records"], 1):
            with self.subTest(record=n):
                old = entries[(n - 1) * RECORD:n * RECORD]
                new = written[(n - 1) * RECORD:n * RECORD]
                change = ("would be added" if len(old) < RECORD else
                          "unchanged" if old == new else "would change")
                self.assertEqual(shown_record["change"], change)
                self.assertEqual(bytes_of(shown_record["entry_date"]["after"]),
                                 field(new, ENTRY_DATE))
                self.assertEqual(bytes_of(shown_record["entry_date_text"]["after"]),
                                 field(new, ENTRY_DATE_TEXT))

        # After the run nothing is left to do, and the dates held warn of nothing.
        after_run = preview(self, folder, "--check", "2026-04-10", expected_status=0)
        self.assertEqual(after_run["summary"], {
            "records_in_the_pass": 7, "would_change": 0, "would_be_added": 0,
            "days_not_in_their_month": 1, "earlier_than_held": 0, "skipping_months": 0,
            "file_would_be_created": False, "ran": "check", **about})

    def test_the_summary_names_what_ran_where_and_when_and_what_lies_past_the_count(self):
        # A folder whose name needs escapes, in UTF-8 with letters beyond ASCII and beyond
        # U+FFFF, a control and bytes that are not UTF-8; and a damaged count: no record is
        # in the pass, and the six in the file lie past it.
        folder = Folder(self)  # removed with the folder made in it
        name = b'B\xc3\xbccher "o\\ks\x01 \xf0\x9f\x93\x9a \xe9\xe2\x80'
        os.mkdir(os.path.join(os.fsencode(folder.path), name))
        folder.path = os.path.join(folder.path, os.fsdecode(name))
        folder.write("ACCMST.DAT", master_file("x5"))
        folder.write("ACCAUTO.DAT", b"".join(
            entry(b"02-05-2025", b"%02d FEB 25" % n, b"ENTRY %d" % n) for n in range(1, 7)))
        for mode, ran in (("--dry-run", "dry run"), ("--check", "check")):
            with self.subTest(mode=mode):
                done = folder.run(self, [mode, "--format=json", "--as-of", "2027-01-31"])
                self.assertEqual((done.returncode, done.stderr), (0, b""))
                summary = json.loads(done.stdout.decode("ascii"))["summary"]
                self.assertEqual(summary["records_in_the_pass"], 0)
                self.assertEqual(summary["records_past_the_count"], 6)
                self.assertEqual(summary["count_text"], "x5")
                self.assertEqual(summary["ran"], ran)
                # The folder is a name: its characters, and U+FFFD for each stretch of bytes
                # that is not UTF-8.
                self.assertEqual(summary["folder"], os.path.realpath(
                    os.fsencode(folder.path)).decode("utf-8", errors="replace"))
                self.assertTrue(summary["folder"].endswith(
                    "B\u00fccher \"o\\ks\x01 \U0001f4da \ufffd\ufffd"), summary["folder"])
                self.assertEqual(summary["date_taken"], "2027-01-31")
                self.assertEqual(summary["format_version"], 1)
                # The members of the summary before these are still the first, in their order.
                self.assertEqual(list(summary)[:7], [
                    "records_in_the_pass", "would_change", "would_be_added",
                    "days_not_in_their_month", "earlier_than_held", "skipping_months",
                    "file_would_be_created"])

    def test_a_missing_entry_file_would_be_created(self):
        for count, records in (("2", 2), ("0", 0)):
            with self.subTest(count=count):
                folder = Folder(self)
                folder.write("ACCMST.DAT", master_file(count))
                before = folder.snapshot()
                for mode, status in (("--dry-run", 0), ("--check", 1)):
                    document = preview(self, folder, mode, "2026-04-10", status)
                    self.assertEqual(len(document["records"]), records)
                    self.assertTrue(all(r["change"] == "would be added"
                                        for r in document["records"]))
                    self.assertEqual(document["summary"]["records_in_the_pass"], records)
                    self.assertIs(document["summary"]["file_would_be_created"], True)
                self.assertEqual(folder.snapshot(), before, "nothing is created")

    def test_a_failure_mid_pass_leaves_a_document_no_parser_accepts(self):
        strace = shutil.which("strace")
        if strace is None:
            self.skipTest("strace is not installed (scripts/test installs it)")
        try:
            probe = subprocess.run([strace, "-f", "-o", os.devnull, "true"],
                                   capture_output=True, timeout=DEADLINE_SECONDS, check=False)
        except subprocess.TimeoutExpired:
            self.fail("hung past its deadline: strace true")
        if probe.returncode != 0:
            self.skipTest("strace cannot trace a program here")

        folder = Folder(self)
        records = 3000  # the document runs to several pieces before the failure
        folder.write("ACCMST.DAT", master_file(str(records)))
        folder.write("ACCAUTO.DAT", b"".join(
            entry(b"02-05-2025", b"%02d FEB 25" % (n % 28 + 1), b"ENTRY %d" % n)
            for n in range(records)))
        whole = folder.run(self, ["--dry-run", "--format=json", "--as-of", "2026-04-10"])
        self.assertEqual(whole.returncode, 0)
        json.loads(whole.stdout)

        # The 2000th read of ACCAUTO.DAT fails: error 57 at site 90 (reading a record).
        prefix = [strace, "-f", "-o", os.devnull, "-P", os.path.join(folder.path, "ACCAUTO.DAT"),
                  "-e", "inject=pread64:error=EIO:when=2000", "--"]
        for mode in ("--dry-run", "--check"):
            with self.subTest(mode=mode):
                failed = folder.run(self, [mode, "--format=json", "--as-of", "2026-04-10"],
                                    prefix=prefix)
                self.assertEqual(failed.returncode, 57, failed.stderr)
                self.assertEqual(failed.stderr, b"\nError 57  at pgm-ctr: 90 ")
                self.assertTrue(whole.stdout.startswith(failed.stdout))
                self.assertGreater(len(failed.stdout), 64 * 1024)
                with self.assertRaises(ValueError):
                    json.loads(failed.stdout)


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit("usage: json_preview_test.py UTILITY CLOCK_LIBRARY [unittest arguments]")
    UTILITY, CLOCK_LIBRARY = os.path.abspath(sys.argv[1]), sys.argv[2]
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:], verbosity=2)
