/*
 * Runs previews on a fake platform and holds them to what a real run does from the same starting
 * files. The fixtures pair a date with a master file and an entry file, and fake_for builds a
 * fresh platform from one of them for each trial. Every preview goes through the preview() helper,
 * which also checks that files, handles and the call log show no change. The tests then compare
 * the listing with the bytes a run wrote, pin exact output for chosen dates, and inject failures
 * to check the status, the report and whatever was printed before them.
 */
#include "run/preview/preview.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "files/auto_entry_record.h"
#include "rt/error_number.h"
#include "rt/shown_bytes.h"
#include "testing/fake_platform.h"
#include "testing/fake_run.h"
#include "testing/fixtures.h"

namespace accredate::run {
namespace {

namespace error = rt::error;

using fixtures::master_file;
using fixtures::record;
using platform::Date;
using platform::DeviceFailure;
using platform::Failure;
using platform::FakePlatform;
using Call = FakePlatform::Call;
using namespace std::string_literals;

// A preview on `fake`, which changes, creates and flushes nothing and closes every file.
fixtures::FakeRunOutcome preview(FakePlatform& fake, PreviewMode mode,
                                 std::optional<Date> as_of = {}) {
  // A copy, because the preview works on fake.files itself and the comparison below needs the
  // earlier state.
  const std::map<std::string, std::string, std::less<>> files_before = fake.files;
  fixtures::FakeRunOutcome run = fixtures::run_on_fake(fake, {.preview = {{mode, as_of}}});
  EXPECT_EQ(run.open_handles, 0u) << "every file is closed";
  EXPECT_EQ(fake.files, files_before) << "a preview changes and creates nothing";
  // Comparing files alone would miss a write that puts the same bytes back, so the log of calls is
  // searched too. The log must therefore hold no calls of an earlier run when a platform is
  // reused.
  for (const auto& call : fake.calls) {
    EXPECT_TRUE(call.call != Call::write_at && call.call != Call::create_new &&
                call.call != Call::flush);
  }
  return run;
}

// The records of the pass, the file ending inside the fourth; the count reaches beyond.
struct Fixture {
  std::string name;
  Date today;
  // The number of automatic entries given to master_file, as text. It may be larger than the
  // number of records in entries; the records beyond are then ones a run would add.
  std::string count;
  // The bytes of ACCAUTO.DAT. Empty means that there is no such file, not a file of no bytes (see
  // fake_for).
  std::string entries;
};

// Tests pick fixtures by position ([0] April, [1] May, [2] January), so a new one belongs at the
// end.
std::vector<Fixture> fixtures() {
  // With today April 10th, day 05 has come and takes April, while days 15 and 31 are still ahead
  // and take March. The count of 6 makes records 4 to 6 additions: the fourth is cut at 30 bytes,
  // and the fifth and sixth lie wholly beyond the end.
  const std::string april = record("04-05-2026", "05 APR 26", 'a') +  // already right
                            record("02-15-2025", "15 FEB 25", 'b') +  // not yet due: March
                            record("01-31-2026", "31 JAN 26", 'c') +  // not yet due: 03-31
                            record("02-10-2025", "10 FEB 25", 'd').substr(0, 30);
  // Day 10 equals today's day and counts as due, so record 2 stays in May; day 31 is ahead and
  // goes to April, which has no such day. In record 3 the two fields disagree about the day: the
  // new date takes the two zero bytes that begin the text field, not the bytes at the day's place
  // in entry_date. The s suffix keeps those zero bytes, which would end a plain literal.
  const std::string may = record("01-31-2026", "31 JAN 26", 'a') +  // 04-31
                          record("05-10-2026", "10 MAY 26", 'b') +  // already right
                          record("x\"\\\0\x1A\xFF-026"s, "\0\0 MAY 26"s, 'c');
  // On January 5th, day 20 is still ahead, so its month is the one before, and the year goes back
  // with it: 12-20-2025. Day 03 has come and stays in January 2026.
  const std::string january = record("11-20-2025", "20 NOV 25", 'a') +  // December 2025
                              record("01-03-2026", "03 JAN 26", 'b');
  return {
      {"april, the file ending inside a record", {2026, 4, 10}, "6", april},
      {"may, the 31st of april and odd bytes", {2026, 5, 10}, "3", may},
      {"january, the year before", {2026, 1, 5}, "2", january},
      {"no records to process", {2026, 4, 10}, "0", april},
      {"no file at all", {2026, 4, 10}, "2", ""},
  };
}

FakePlatform fake_for(const Fixture& f) {
  return fixtures::fake_with(f.today, master_file(f.count),
                             f.entries.empty() ? std::nullopt : std::optional(f.entries));
}

// The bytes of one field of record number `record`, counted from 1 as in the listing. What lies
// beyond the end of `bytes` comes back as zero bytes, so the result has the field's full width.
std::string field(const std::string& bytes, std::size_t record, files::AutoEntryRecord::Field f) {
  const std::size_t at =
      (record - 1) * fixtures::kRecordLength + files::AutoEntryRecord::kOffsets[f];
  // The test on `at` comes first because substr throws when it starts beyond the end.
  std::string out = at < bytes.size() ? bytes.substr(at, files::AutoEntryRecord::kWidths[f]) : "";
  out.resize(files::AutoEntryRecord::kWidths[f], '\0');
  return out;
}

// Splits at line breaks and drops them, so callers that compare whole output add them again. Every
// line, the last included, is expected to end with a break, since the next search starts just
// after the one found. Empty text gives no lines.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// The dry run lists, record by record, exactly what a run then writes: the same new
// bytes, "unchanged" exactly where the run leaves the record as it was, "would be added"
// exactly where the file grows; and once the run is over, a check finds nothing to do.
TEST(Preview, ListsExactlyWhatARunWritesAndChecksAgreeWithIt) {
  using R = files::AutoEntryRecord;
  for (const Fixture& f : fixtures()) {
    SCOPED_TRACE(f.name);
    FakePlatform previewed = fake_for(f);
    const fixtures::FakeRunOutcome dry_run = preview(previewed, PreviewMode::dry_run);
    EXPECT_EQ(dry_run.status, 0);
    EXPECT_EQ(dry_run.console, "");

    FakePlatform ran = fake_for(f);
    // An assertion that stops the test, since everything below is measured against the file this
    // run leaves.
    ASSERT_EQ(fixtures::run_on_fake(ran).status, 0);
    const std::string& after = ran.files["ACCAUTO.DAT"];

    const std::vector<std::string> lines = lines_of(dry_run.output);
    // The last line is the summary; each line before it is a record.
    const std::size_t records = lines.size() - 1;
    // The file grows to hold the records of the pass but is not cut when it is longer: with a
    // count of 0, April's file keeps its three whole records and 30 bytes.
    EXPECT_EQ(after.size(), std::max(f.entries.size(), records * fixtures::kRecordLength));
    std::size_t changed = 0, added = 0;
    for (std::size_t n = 1; n <= records; ++n) {
      SCOPED_TRACE(lines[n - 1]);
      const std::string& line = lines[n - 1];
      EXPECT_TRUE(line.starts_with("record " + std::to_string(n) + ": ")) << line;
      // The new bytes that the line shows are the bytes the run wrote.
      EXPECT_NE(line.find("-> " + rt::shown_bytes(field(after, n, R::entry_date)) + ","),
                std::string::npos);
      EXPECT_NE(line.find("-> " + rt::shown_bytes(field(after, n, R::entry_date_text)) + ","),
                std::string::npos);
      // True when the record's last byte lies beyond the old end, which covers both a record held
      // in part and one not held at all.
      const bool grows = n * fixtures::kRecordLength > f.entries.size();
      // `!grows` is tested first so that substr is not asked to start beyond the end of the old
      // file.
      const bool same =
          !grows &&
          after.substr((n - 1) * fixtures::kRecordLength, fixtures::kRecordLength) ==
              f.entries.substr((n - 1) * fixtures::kRecordLength, fixtures::kRecordLength);
      const std::string change = grows ? "would be added" : same ? "unchanged" : "would change";
      EXPECT_NE(line.find(", " + change), std::string::npos);
      changed += !grows && !same;
      added += grows;
    }
    // For April this expects 6 records, 2 changed (the second and third) and 3 added. The match
    // stops at the comma because the remaining counts are not worked out here.
    EXPECT_TRUE(lines.back().starts_with("records in the pass: " + std::to_string(records) +
                                         ", would change: " + std::to_string(changed) +
                                         ", would be added: " + std::to_string(added) + ","))
        << lines.back();

    FakePlatform checked = fake_for(f);
    const fixtures::FakeRunOutcome check = preview(checked, PreviewMode::check);
    EXPECT_EQ(check.output, lines.back() + "\n") << "a check prints the summary alone";
    // A check's status answers whether a run would do anything: 1 when at least one record would
    // change or be added, otherwise 0.
    EXPECT_EQ(check.status, changed + added > 0 ? 1 : 0);

    // After the run, nothing is left to do.
    FakePlatform rechecked = ran;
    // The copy brings along the run's own calls, whose writes preview() would take for the
    // preview's.
    rechecked.calls.clear();
    rechecked.output.clear();
    EXPECT_EQ(preview(rechecked, PreviewMode::check).status, 0);
    FakePlatform relisted = ran;
    relisted.calls.clear();
    relisted.output.clear();
    for (const std::string& line : lines_of(preview(relisted, PreviewMode::dry_run).output)) {
      // Passes over the summary line, which names no single record.
      if (line.starts_with("record ")) {
        EXPECT_NE(line.find(", unchanged"), std::string::npos) << line;
      }
    }
  }
}

TEST(Preview, TheMonthAndYearOfTheDatesAndTheirMarks) {
  FakePlatform fake = fake_for(fixtures()[1]);
  // Record 1 goes from January to April, leaving out February and March, hence 2 months skipped.
  // Record 3 would change though its text field stays the same, because one differing date field
  // is enough. Its held date cannot be read, so it gets no warning about months, but its new day
  // is not two digits and is counted with the 31st of April.
  EXPECT_EQ(
      preview(fake, PreviewMode::dry_run).output,
      R"(record 1: entry_date "01-31-2026" -> "04-31-2026", entry_date_text "31 JAN 26" -> "31 APR 26", would change, no such day, 2 months skipped, description "aaaaaaaaaaaaaaaaaaaaaaaa"
record 2: entry_date "05-10-2026" -> "05-10-2026", entry_date_text "10 MAY 26" -> "10 MAY 26", unchanged, description "bbbbbbbbbbbbbbbbbbbbbbbb"
record 3: entry_date "x\"\\\x00\x1a\xff-026" -> "05-\x00\x00-2026", entry_date_text "\x00\x00 MAY 26" -> "\x00\x00 MAY 26", would change, no such day, description "cccccccccccccccccccccccc"
records in the pass: 3, would change: 2, would be added: 0, days not in their month: 2, earlier than held: 0, skipping months: 1
)");
}

TEST(Preview, AGivenDateTakesThePlaceOfTheClock) {
  FakePlatform fake = fake_for(fixtures()[2]);  // the clock says January 5th, 2026
  const fixtures::FakeRunOutcome outcome = preview(fake, PreviewMode::dry_run, Date{2027, 1, 25});
  EXPECT_EQ(fake.count(Call::local_time), 0u);
  // Both days have come by the 25th, so both records take January 2027. November 2025 is 14 months
  // before that, which leaves 13 between; January 2026 is 12 before, which leaves 11.
  EXPECT_EQ(
      outcome.output,
      R"(record 1: entry_date "11-20-2025" -> "01-20-2027", entry_date_text "20 NOV 25" -> "20 JAN 27", would change, 13 months skipped, description "aaaaaaaaaaaaaaaaaaaaaaaa"
record 2: entry_date "01-03-2026" -> "01-03-2027", entry_date_text "03 JAN 26" -> "03 JAN 27", would change, 11 months skipped, description "bbbbbbbbbbbbbbbbbbbbbbbb"
records in the pass: 2, would change: 2, would be added: 0, days not in their month: 0, earlier than held: 0, skipping months: 2
)");
  // A date before the one a record holds is a warning; the run would still write it.
  FakePlatform earlier = fake_for(fixtures()[2]);
  // On December 2nd, days 20 and 03 are both ahead, so both take November 2025. Record 1 already
  // holds that date; record 2 would go back from January 2026.
  EXPECT_EQ(
      preview(earlier, PreviewMode::dry_run, Date{2025, 12, 2}).output,
      R"(record 1: entry_date "11-20-2025" -> "11-20-2025", entry_date_text "20 NOV 25" -> "20 NOV 25", unchanged, description "aaaaaaaaaaaaaaaaaaaaaaaa"
record 2: entry_date "01-03-2026" -> "11-03-2025", entry_date_text "03 JAN 26" -> "03 NOV 25", would change, earlier than held, description "bbbbbbbbbbbbbbbbbbbbbbbb"
records in the pass: 2, would change: 1, would be added: 0, days not in their month: 0, earlier than held: 1, skipping months: 0
)");
}

TEST(Preview, FailsAsARunFailsAndKeepsTheLinesPrintedBeforeIt) {
  {
    FakePlatform fake = fake_for(fixtures()[0]);
    fake.files.erase("ACCMST.DAT");
    const fixtures::FakeRunOutcome outcome = preview(fake, PreviewMode::dry_run);
    EXPECT_EQ(outcome.status, error::file_not_found);
    EXPECT_EQ(outcome.console,
              rt::run_error_report(error::file_not_found, rt::Site::open_master_file));
    EXPECT_EQ(outcome.output, "");
  }
  {
    // The third record cannot be read: the first two are listed, the summary is not.
    FakePlatform listed = fake_for(fixtures()[0]);
    // An undisturbed preview of the same fixture supplies both the expected lines and the place of
    // the call to fail.
    const std::vector<std::string> all = lines_of(preview(listed, PreviewMode::dry_run).output);
    // n is the place, from 1, of the third read_at among the file-service calls. Other calls are
    // passed over, because fail_file_call below is given a place among file services only.
    std::size_t n = 0, reads = 0;
    for (const auto& call : listed.calls) {
      if (!FakePlatform::is_file_service(call.call)) continue;
      ++n;
      if (call.call == Call::read_at && ++reads == 3) break;
    }
    FakePlatform fake = fake_for(fixtures()[0]);
    fake.fail_file_call(n, Failure::device(DeviceFailure::general_failure));
    const fixtures::FakeRunOutcome outcome = preview(fake, PreviewMode::dry_run);
    EXPECT_EQ(outcome.status, error::device_failure);
    EXPECT_EQ(outcome.console, rt::run_error_report(error::device_failure, rt::Site::read_entry));
    EXPECT_EQ(outcome.output, all[0] + "\n" + all[1] + "\n");
    // On one shared stream, the lines come before the report.
    std::vector<Call> printing;
    for (const auto& call : fake.calls) {
      if (call.call == Call::write_output || call.call == Call::write_console) {
        printing.push_back(call.call);
      }
    }
    // Exactly one write of output: both finished lines go out together, before the report.
    EXPECT_EQ(printing, (std::vector<Call>{Call::write_output, Call::write_console}));
  }
  {
    // Printing fails.
    FakePlatform fake = fake_for(fixtures()[0]);
    fake.fail_next(Call::write_output, Failure::device(DeviceFailure::general_failure));
    const fixtures::FakeRunOutcome outcome = preview(fake, PreviewMode::check);
    EXPECT_EQ(outcome.status, error::device_failure);
    EXPECT_EQ(outcome.console, rt::run_error_report(error::device_failure, rt::Site::print_output));
    FakePlatform full = fake_for(fixtures()[0]);
    // Room for exactly the 10 characters of "record 1: ", so the first line is cut there and what
    // fitted stays printed.
    full.output_limit = 10;
    const fixtures::FakeRunOutcome cut = preview(full, PreviewMode::dry_run);
    EXPECT_EQ(cut.status, error::medium_full);
    EXPECT_EQ(cut.console, rt::run_error_report(error::medium_full, rt::Site::print_output));
    EXPECT_EQ(cut.output, "record 1: ");
  }
}

// Where a run would be refused the file, or could not create it, each preview ends with
// the run's report and status, and prints nothing.
TEST(Preview, EndsWithTheErrorOfARunThatCouldNotWriteOrCreateTheFile) {
  struct Case {
    const char* name;
    bool entries_there;
    bool read_only;
    // Left empty for the read-only file, which is there and need not be created.
    std::optional<Failure> create_failure;
  };
  const std::vector<Case> cases = {
      {"read-only file", true, true, std::nullopt},
      {"folder without permission", false, false,
       Failure::system(platform::SystemFailure::access_denied)},
      {"read-only medium", false, false, Failure::device(DeviceFailure::write_protected)},
      {"no room for a file", false, false, Failure::device(DeviceFailure::write_fault)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Builds a new platform for each trial, so the run and both previews start from the same
    // state.
    const auto set_up = [&] {
      FakePlatform fake = fake_for(fixtures()[2]);
      // Without the file a run has to create it, which is where create_failure applies.
      if (!c.entries_there) fake.files.erase("ACCAUTO.DAT");
      if (c.read_only) fake.read_only.insert("ACCAUTO.DAT");
      fake.create_failure = c.create_failure;
      return fake;
    };
    FakePlatform for_the_run = set_up();
    const fixtures::FakeRunOutcome run = fixtures::run_on_fake(for_the_run);
    ASSERT_NE(run.status, 0);
    EXPECT_EQ(run.console, rt::run_error_report(run.status, rt::Site::open_entry_file));
    // The expected status and report come from the run above, not from fixed numbers. A preview
    // must arrive at the same failure without calling create_new, which preview() does not allow,
    // and a check must give the error's status in place of its usual 0 or 1.
    for (const PreviewMode mode : {PreviewMode::dry_run, PreviewMode::check}) {
      FakePlatform fake = set_up();
      const fixtures::FakeRunOutcome outcome = preview(fake, mode);
      EXPECT_EQ(outcome.status, run.status);
      EXPECT_EQ(outcome.console, run.console);
      EXPECT_EQ(outcome.output, "");
    }
  }
}

}  // namespace
}  // namespace accredate::run
