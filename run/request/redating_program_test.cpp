/*
 * Runs the utility on a fake platform and judges it by exit status, console text and the bytes
 * left in its files. Most tests fill the fake's files, call run_utility and compare ACCAUTO.DAT
 * with records built by the same fixtures. The account test instead starts the program objects
 * itself with rt::start_run, because it reads account() after the run. Tests that set no date lean
 * on the fake's own, under which day 05 is stamped 04-05-2026. Failure tests also pin the number
 * and place in the console's error line, which show how far the run came.
 */
#include "run/request/redating_program.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "rt/error_number.h"
#include "run/preview/preview.h"
#include "testing/fake_platform.h"
#include "testing/fake_run.h"
#include "testing/fixtures.h"

namespace accredate::run {
namespace {

namespace error = rt::error;

using fixtures::kRecordLength;
using fixtures::master_file;
using fixtures::stamped;
using platform::FakePlatform;

// The tests pass the day as two characters and a letter; different letters let a byte comparison
// tell apart records that share a day.
constexpr auto record = fixtures::record_for_day;

// The utility's run on `fake`, which closes every file and prints nothing.
fixtures::FakeRunOutcome run_utility(FakePlatform& fake) {
  fixtures::FakeRunOutcome run = fixtures::run_on_fake(fake);
  // These checks also hold for runs that end in an error, so each failure test that calls this
  // proves as well that no handle was left open.
  EXPECT_EQ(run.open_handles, 0u) << "every file is closed at the end of the run";
  EXPECT_EQ(run.output, "");
  return run;
}

TEST(RedatingProgram, StampsEveryEntryUpToTheCountAndLeavesTheRest) {
  FakePlatform fake;
  fake.date = {2026, 4, 10};
  fake.files["ACCMST.DAT"] = master_file("2");
  // Today is the 10th: day 05 has been reached and stays in April, while 15 has not and goes back
  // to March. Day 20 lies past the count of 2, so that record must keep its bytes.
  const std::string r1 = record("05", 'a'), r2 = record("15", 'b'), r3 = record("20", 'c');
  fake.files["ACCAUTO.DAT"] = r1 + r2 + r3;

  const fixtures::FakeRunOutcome run = run_utility(fake);

  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.console, "");
  EXPECT_EQ(fake.files["ACCAUTO.DAT"],
            stamped(r1, "04-05-2026", "05 APR 26") + stamped(r2, "03-15-2026", "15 MAR 26") + r3);
  EXPECT_EQ(fake.files["ACCMST.DAT"], master_file("2")) << "the master file is only read";
}

// A clock whose year four digits cannot hold ends the run as it takes today's date,
// before any record is read or written.
// A run's account counts each record as a dry run on the same day judges it: days that
// their month has or lacks (in a leap year, a common one, and January's December), days
// that are not two digits, a record that already holds its stamp, a short last record and
// records beyond the end of the file; a run with a log also counts the dates earlier than
// held and the months skipped, which a run without one leaves at none.
TEST(RedatingProgram, AccountCountsAsADryRunJudges) {
  for (const platform::Date today : {platform::Date{2026, 4, 10}, platform::Date{2024, 2, 29},
                                     platform::Date{2026, 3, 1}, platform::Date{2026, 1, 5}}) {
    SCOPED_TRACE(std::to_string(today.year) + "-" + std::to_string(today.month) + "-" +
                 std::to_string(today.day));
    FakePlatform run_fake;
    run_fake.date = today;
    // Eleven against nine records in the file, the ninth cut to 40 of its 60 bytes: the pass has
    // to complete the short one and go two records beyond the end.
    run_fake.files["ACCMST.DAT"] = master_file("11");
    run_fake.files["ACCAUTO.DAT"] =
        record("05", 'a') + record("31", 'b') + record("29", 'c') + record("30", 'd') +
        record("  ", 'e') + record("1x", 'f') + record("00", 'g') +
        stamped(record("05", 'h'), "04-05-2026", "05 APR 26") + record("28", 'i').substr(0, 40);
    // Copied before anything runs, so that the preview and the runs below judge the same files on
    // the same day.
    FakePlatform preview_fake = run_fake;
    PreviewProgram preview(PreviewRequest{PreviewMode::dry_run, std::nullopt}, ".");
    ASSERT_EQ(rt::start_run(preview_fake, preview), 0);
    const PassCounts& judged = preview.account().tally.counts();
    // Guards the comparison below: if no record skipped a month on this date, a logged run that
    // failed to count them would still match.
    EXPECT_GT(judged.skipping_months, 0u);

    for (const bool logged : {false, true}) {
      SCOPED_TRACE(logged ? "with a log" : "without a log");
      // A fresh copy for each turn, since a run writes its stamps into the file and a second run
      // over it would find the records already changed.
      FakePlatform fake = run_fake;
      RedatingProgram run(RunAccounting{false, logged, "."});
      ASSERT_EQ(rt::start_run(fake, run), 0);

      const PassCounts& counted = run.account().tally.counts();
      EXPECT_EQ(counted.records, 11u);
      EXPECT_EQ(counted.records, judged.records);
      EXPECT_EQ(counted.changed, judged.changed);
      EXPECT_EQ(counted.added, judged.added);
      EXPECT_EQ(counted.days_not_in_month, judged.days_not_in_month);
      EXPECT_EQ(counted.past_the_count, judged.past_the_count);
      EXPECT_EQ(counted.count_text, judged.count_text);
      EXPECT_EQ(counted.earlier_than_held, logged ? judged.earlier_than_held : 0u);
      EXPECT_EQ(counted.skipping_months, logged ? judged.skipping_months : 0u);
      EXPECT_EQ(run.account().date_taken, preview.account().date_taken);
    }
  }
}

TEST(RedatingProgram, AYearFourDigitsCannotHoldEndsTheRunBeforeAnyRecord) {
  for (const int year : {0, 10000}) {
    SCOPED_TRACE(year);
    FakePlatform fake;
    fake.date = {year, 1, 5};
    fake.files["ACCMST.DAT"] = master_file("2");
    const std::string records = record("05", 'a') + record("20", 'b');
    fake.files["ACCAUTO.DAT"] = records;

    const fixtures::FakeRunOutcome run = run_utility(fake);
    EXPECT_EQ(run.status, error::does_not_fit);
    EXPECT_EQ(run.console, "\nError 6  at pgm-ctr: 60 ");
    EXPECT_EQ(fake.files["ACCAUTO.DAT"], records);
    // Unchanged bytes alone would not rule out a read; the absence of read_at calls does.
    EXPECT_EQ(fake.count(FakePlatform::Call::read_at), 0u);
  }
}

// One row of the count table. The count is text, as it stands in the master file, so a row can
// hold a sign or a fraction; the size is in bytes, at 60 a record.
struct CountCase {
  const char* name;
  std::string count;
  std::size_t records_in_file;
  std::size_t records_stamped;
  std::size_t file_size_after;
};

// GoogleTest finds this by its name and shows the row's name in messages; without it the struct
// would be printed as raw bytes.
void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

class RedatingProgramCount : public testing::TestWithParam<CountCase> {};

TEST_P(RedatingProgramCount, ProcessesRecordsOneToTheLimit) {
  const CountCase& c = GetParam();
  FakePlatform fake;
  fake.files["ACCMST.DAT"] = master_file(c.count);
  std::string before;
  for (std::size_t i = 0; i < c.records_in_file; ++i) before += record("05", 'x');
  fake.files["ACCAUTO.DAT"] = before;

  ASSERT_EQ(run_utility(fake).status, 0);

  const std::string& after = fake.files["ACCAUTO.DAT"];
  ASSERT_EQ(after.size(), c.file_size_after);
  // Walks the file as the run left it, so records added past the old end are checked too.
  for (std::size_t i = 0; i * kRecordLength < after.size(); ++i) {
    SCOPED_TRACE(i + 1);
    const std::string got = after.substr(i * kRecordLength, kRecordLength);
    // Tested first, for records past the limit. In rows where the file grows, the limit reaches
    // the new end, so this substr never starts beyond the old content.
    if (i >= c.records_stamped) {
      EXPECT_EQ(got, before.substr(i * kRecordLength, kRecordLength));
    } else if (i < c.records_in_file) {
      EXPECT_EQ(got, stamped(record("05", 'x'), "04-05-2026", "05 APR 26"));
    } else {
      // Beyond the old end: zero bytes, the day two zero bytes, stamped all the same.
      std::string zeros(kRecordLength, '\0');
      // The lengths 10 and 9 are needed: built from the literal alone, each string would stop at
      // its first zero byte.
      EXPECT_EQ(got,
                stamped(zeros, std::string("04-\0\0-2026", 10), std::string("\0\0 APR 26", 9)));
    }
  }
}

// A record is processed while its number is not above the count: 0.4 admits none, and 2.5 admits
// records 1 and 2 but not 3. BeyondTheEnd turns 2 records into 5, hence 5 * 60 = 300 bytes.
INSTANTIATE_TEST_SUITE_P(Counts, RedatingProgramCount,
                         testing::Values(CountCase{"Zero", "0", 3, 0, 180},
                                         CountCase{"Negative", "-1", 3, 0, 180},
                                         CountCase{"BelowOne", "0.4", 3, 0, 180},
                                         CountCase{"FractionStopsBelow", "2.5", 3, 2, 180},
                                         CountCase{"TheWholeFile", "3", 3, 3, 180},
                                         CountCase{"BeyondTheEnd", "5", 2, 5, 300},
                                         CountCase{"EmptyFileGrows", "2", 0, 2, 120}),
                         [](const testing::TestParamInfo<CountCase>& row) {
                           // Becomes part of the test's name, so each row's name must be unique
                           // and made of letters and digits.
                           return std::string(row.param.name);
                         });

TEST(RedatingProgram, MissingEntryFileIsCreatedEvenWhenNothingIsProcessed) {
  FakePlatform fake;
  fake.files["ACCMST.DAT"] = master_file("0");
  EXPECT_EQ(run_utility(fake).status, 0);
  // Asked before the file is indexed, because operator[] would itself add an empty entry and hide
  // a missing file.
  ASSERT_TRUE(fake.files.contains("ACCAUTO.DAT"));
  EXPECT_EQ(fake.files["ACCAUTO.DAT"], "");
}

TEST(RedatingProgram, MissingMasterFileEndsTheRunAfterTheEntryFileWasCreatedAndRemovesIt) {
  FakePlatform fake;
  const fixtures::FakeRunOutcome run = run_utility(fake);
  EXPECT_EQ(run.status, error::file_not_found);
  EXPECT_EQ(run.console, "\nError 53  at pgm-ctr: 30 ");
  // The file is gone by the end, so only the record of calls can show that it was made at all.
  EXPECT_EQ(fake.count(FakePlatform::Call::create_new), 1u) << "created before the master file";
  EXPECT_FALSE(fake.files.contains("ACCAUTO.DAT")) << "the empty file it made is gone";
  EXPECT_FALSE(fake.files.contains("ACCMST.DAT"));
}

TEST(RedatingProgram, ErrorWhileBothFilesAreOpenClosesThemInTheOrderOfOpening) {
  FakePlatform fake;
  fake.files["ACCMST.DAT"] = "1,2,3\r\n";  // ends long before the 25th value
  fake.files["ACCAUTO.DAT"] = record("05", 'x');

  const fixtures::FakeRunOutcome run = run_utility(fake);

  EXPECT_EQ(run.status, error::end_of_data);
  EXPECT_EQ(run.console, "\nError 62  at pgm-ctr: 40 ");
  // Keeps the close calls alone, in the order they were made; the entry file comes first because
  // it is opened before the master file.
  std::vector<std::string> closed;
  for (const auto& call : fake.calls) {
    if (call.call == FakePlatform::Call::close) closed.push_back(call.name);
  }
  EXPECT_EQ(closed, (std::vector<std::string>{"ACCAUTO.DAT", "ACCMST.DAT"}));
  EXPECT_EQ(fake.files["ACCAUTO.DAT"], record("05", 'x'));
}

TEST(RedatingProgram, OverflowingMasterValueIsReportedAtTheEndOfTheRead) {
  FakePlatform fake;
  std::string master = master_file("2");
  // Only the first character gives way to the large number. The error carries place 41, not the 40
  // of a file that runs out of values, so the two failures stay distinct.
  master.replace(0, 1, "40000");
  fake.files["ACCMST.DAT"] = master;
  const fixtures::FakeRunOutcome run = run_utility(fake);
  EXPECT_EQ(run.status, error::does_not_fit);
  EXPECT_EQ(run.console, "\nError 6  at pgm-ctr: 41 ");
}

TEST(RedatingProgram, FullMediumKeepsTheRecordsWrittenBefore) {
  FakePlatform fake;
  fake.files["ACCMST.DAT"] = master_file("3");
  const std::string r1 = record("05", 'a'), r2 = record("05", 'b'), r3 = record("05", 'c');
  fake.files["ACCAUTO.DAT"] = r1 + r2 + r3;
  // 60 bytes of the first record and 30 of the second fit. The second is therefore left half new
  // and half old, the third is untouched, and nothing is rolled back.
  fake.file_size_limit = 90;  // the second record's write stores only half of it

  const fixtures::FakeRunOutcome run = run_utility(fake);

  EXPECT_EQ(run.status, error::medium_full);
  EXPECT_EQ(run.console, "\nError 61  at pgm-ctr: 170 ");
  const std::string s2 = stamped(r2, "04-05-2026", "05 APR 26");
  EXPECT_EQ(fake.files["ACCAUTO.DAT"],
            stamped(r1, "04-05-2026", "05 APR 26") + s2.substr(0, 30) + r2.substr(30) + r3);
}

TEST(RedatingProgram, DeviceFailureOnReadEndsTheRunBeforeAnythingIsWritten) {
  FakePlatform fake;
  fake.files["ACCMST.DAT"] = master_file("3");
  const std::string r1 = record("05", 'a');
  fake.files["ACCAUTO.DAT"] = r1 + r1 + r1;
  // Strikes the next read_at, which is the read of the first record, so no stamp has been written
  // yet.
  fake.fail_next(FakePlatform::Call::read_at,
                 platform::Failure::device(platform::DeviceFailure::read_fault));
  const fixtures::FakeRunOutcome run = run_utility(fake);
  EXPECT_EQ(run.status, error::medium_failure);
  EXPECT_EQ(run.console, "\nError 72  at pgm-ctr: 90 ");
  EXPECT_EQ(fake.files["ACCAUTO.DAT"], r1 + r1 + r1);
}

}  // namespace
}  // namespace accredate::run
