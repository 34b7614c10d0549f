// End-to-end tests: the built utility, run as a user runs it, in a scratch directory of
// its own, with today's date set by a preloaded clock library. Each test looks only at
// what a user can see: ACCAUTO.DAT byte for byte, the report on the standard error
// stream, the standard output (always redirected to a file, which must stay empty) and
// the exit status. The faults of the operating system, the medium and the process are in
// real_faults_test.cpp.

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "harness.h"

namespace accredate::e2e {
namespace {

// ---------------------------------------------------------------------------------------
// Normal runs: which records are stamped, and with which dates
// ---------------------------------------------------------------------------------------

struct NewDates {
  const char* entry_date;
  const char* entry_date_text;
};

struct StampCase {
  const char* name;
  const char* today;              // YYYY-MM-DD
  const char* count;              // the count of automatic entries, as ACCMST.DAT writes it
  std::vector<std::string> days;  // the entries of ACCAUTO.DAT, in order, by their day
  std::vector<NewDates> stamped;  // the new dates of the first entries; the rest stay
};

void PrintTo(const StampCase& c, std::ostream* os) { *os << c.name; }

class Stamping : public EndToEnd, public ::testing::WithParamInterface<StampCase> {};

TEST_P(Stamping, RewritesTheTwoDatesOfEachEntryWithinTheCount) {
  const StampCase& c = GetParam();
  std::string before;
  std::string expected;
  for (std::size_t i = 0; i < c.days.size(); ++i) {
    const std::string record = entry(c.days[i], "ENTRY " + std::to_string(i + 1));
    before += record;
    expected += i < c.stamped.size()
                    ? stamped(record, c.stamped[i].entry_date, c.stamped[i].entry_date_text)
                    : record;
  }
  write("ACCMST.DAT", master_file(c.count));
  write("ACCAUTO.DAT", before);

  expect_normal_end(run(on(c.today)));
  EXPECT_EQ(read("ACCAUTO.DAT"), expected);
  EXPECT_EQ(read("ACCMST.DAT"), master_file(c.count)) << "the master file is only read";
}

INSTANTIATE_TEST_SUITE_P(
    EndToEnd, Stamping,
    ::testing::Values(StampCase{"AprilDayReachedGivesAprilAndNotYetReachedGivesMarch",
                                "2026-04-10",
                                "3",
                                {"05", "10", "15"},
                                {{"04-05-2026", "05 APR 26"},
                                 {"04-10-2026", "10 APR 26"},
                                 {"03-15-2026", "15 MAR 26"}}},
                      StampCase{"JanuaryEntryNotYetDueGoesToDecemberOfTheYearBefore",
                                "2026-01-05",
                                "2",
                                {"20", "03"},
                                {{"12-20-2025", "20 DEC 25"}, {"01-03-2026", "03 JAN 26"}}},
                      StampCase{"JanuaryEntryDueStaysInJanuary",
                                "2026-01-25",
                                "1",
                                {"20"},
                                {{"01-20-2026", "20 JAN 26"}}},
                      StampCase{"DecemberOfTheYearBeforeAcrossACentury",
                                "2000-01-05",
                                "1",
                                {"20"},
                                {{"12-20-1999", "20 DEC 99"}}},
                      StampCase{"PreviousMonthKeepsItsLeadingZero",
                                "2026-10-09",
                                "1",
                                {"10"},
                                {{"09-10-2026", "10 SEP 26"}}},
                      StampCase{"NoCalendarCheckThe31stOfApril",
                                "2026-05-10",
                                "1",
                                {"31"},
                                {{"04-31-2026", "31 APR 26"}}},
                      StampCase{"NoCalendarCheckThe30thOfFebruary",
                                "2026-03-05",
                                "1",
                                {"30"},
                                {{"02-30-2026", "30 FEB 26"}}},
                      StampCase{"LastDayOfTheYear",
                                "2026-12-31",
                                "2",
                                {"31", "01"},
                                {{"12-31-2026", "31 DEC 26"}, {"12-01-2026", "01 DEC 26"}}},
                      StampCase{"DayWithALeadingBlankSortsFirst",
                                "2026-04-10",
                                "1",
                                {" 5"},
                                {{"04- 5-2026", " 5 APR 26"}}},
                      StampCase{"FractionalCountStopsAtTheWholeNumberBelow",
                                "2026-04-10",
                                "2.5",
                                {"05", "15", "20"},
                                {{"04-05-2026", "05 APR 26"}, {"03-15-2026", "15 MAR 26"}}},
                      StampCase{"CountSmallerThanTheFileLeavesTheRestAlone",
                                "2026-04-10",
                                "4",
                                {"01", "05", "15", "28", "31", "20"},
                                {{"04-01-2026", "01 APR 26"},
                                 {"04-05-2026", "05 APR 26"},
                                 {"03-15-2026", "15 MAR 26"},
                                 {"03-28-2026", "28 MAR 26"}}}),
    [](const ::testing::TestParamInfo<StampCase>& row) { return std::string(row.param.name); });

// A count below 1 processes no record, yet both files are opened: a missing ACCAUTO.DAT is
// created empty.
struct CountBelowOne {
  const char* name;
  const char* count;  // as ACCMST.DAT writes it
};

void PrintTo(const CountBelowOne& c, std::ostream* os) { *os << c.name; }

class NoRecordCount : public EndToEnd, public ::testing::WithParamInterface<CountBelowOne> {};

TEST_P(NoRecordCount, TouchesNoRecord) {
  write("ACCMST.DAT", master_file(GetParam().count));
  expect_normal_end(run());
  EXPECT_EQ(read("ACCAUTO.DAT"), "") << "a missing ACCAUTO.DAT is created, 0 bytes long";

  const std::string records = entry("05", "ENTRY 1") + entry("15", "ENTRY 2");
  write("ACCAUTO.DAT", records);
  expect_normal_end(run());
  EXPECT_EQ(read("ACCAUTO.DAT"), records);
}

INSTANTIATE_TEST_SUITE_P(EndToEnd, NoRecordCount,
                         ::testing::Values(CountBelowOne{"Zero", "0"},
                                           CountBelowOne{"Negative", "-1"},
                                           CountBelowOne{"Half", "0.5"}),
                         [](const ::testing::TestParamInfo<CountBelowOne>& row) {
                           return std::string(row.param.name);
                         });

// ---------------------------------------------------------------------------------------
// Records beyond the end of ACCAUTO.DAT read as zero bytes, are stamped and written
// ---------------------------------------------------------------------------------------

TEST_F(EndToEnd, MissingEntryFileGrowsToTheCount) {
  write("ACCMST.DAT", master_file("2"));
  expect_normal_end(run());
  EXPECT_EQ(read("ACCAUTO.DAT"), zero_record_stamped_in_april() + zero_record_stamped_in_april());
}

TEST_F(EndToEnd, CountLargerThanTheFileExtendsIt) {
  const std::string first = entry("05", "ENTRY 1");
  const std::string second = entry("15", "ENTRY 2");
  write("ACCMST.DAT", master_file("4"));
  write("ACCAUTO.DAT", first + second);

  expect_normal_end(run());
  EXPECT_EQ(read("ACCAUTO.DAT"),
            stamped(first, "04-05-2026", "05 APR 26") + stamped(second, "03-15-2026", "15 MAR 26") +
                zero_record_stamped_in_april() + zero_record_stamped_in_april());
}

// What the rules do with a damaged count or a count past the file's end is said on
// standard error, unasked, in one line; the status stays 0, and a check's summary says it.
TEST_F(EndToEnd, DamagedCountAndAddedRecordsAreToldUnasked) {
  struct Case {
    const char* count;
    std::size_t records;
    const char* told;
    const char* summary_says;
  };
  const Case cases[] = {
      {"x5", 6,
       "accredate: the count of entries in ACCMST.DAT is written \"x5\", not as a plain "
       "number, and was read as 0\n",
       ", records past the count: 6, the count in ACCMST.DAT, \"x5\", reads as 0\n"},
      {"50", 6,
       "accredate: ACCMST.DAT counts 50 entries but ACCAUTO.DAT held 6: 44 new entries, blank "
       "but for their dates, were added at its end\n",
       ", would be added: 44,"},
      {"6", 6, "", ", would be added: 0,"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    std::string records;
    for (std::size_t n = 1; n <= c.records; ++n) records += entry("05", "ENTRY");
    write("ACCMST.DAT", master_file(c.count));
    write("ACCAUTO.DAT", records);
    RunSettings checking;
    checking.arguments = {"--check"};
    const Outcome check = run(checking);
    EXPECT_NE(check.output.find(c.summary_says), std::string::npos) << check.output;
    EXPECT_EQ(check.report, "");
    const Outcome outcome = run();
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.report, c.told);
    EXPECT_EQ(outcome.output, "");
  }
}

TEST_F(EndToEnd, ShortLastRecordIsCompletedWithZeroBytes) {
  const std::string first = entry("05", "ENTRY 1");
  const std::string third = entry("15", "ENTRY 3");
  // The file ends 20 bytes into its second record, past that record's day.
  write("ACCMST.DAT", master_file("2"));
  write("ACCAUTO.DAT", first + third.substr(0, 20));

  expect_normal_end(run());
  std::string completed = third.substr(0, 20);
  completed.resize(kRecordLength, '\0');
  EXPECT_EQ(read("ACCAUTO.DAT"), stamped(first, "04-05-2026", "05 APR 26") +
                                     stamped(completed, "03-15-2026", "15 MAR 26"));
}

// ---------------------------------------------------------------------------------------
// Run-time errors
// ---------------------------------------------------------------------------------------

struct MasterFailure {
  const char* name;
  const char* file_name;  // the name the master data is written under; none: no file
  std::string content;
  int number;
  const char* report;
};

void PrintTo(const MasterFailure& c, std::ostream* os) { *os << c.name; }

class MasterFileFailure : public EndToEnd, public ::testing::WithParamInterface<MasterFailure> {};

// ACCAUTO.DAT is opened first, so it has been created, whatever happens to the master
// file; the run, ending before its first record, removes the empty file it made. An empty
// ACCAUTO.DAT that was there before stays.
TEST_P(MasterFileFailure, EndsTheRunWithItsReport) {
  const MasterFailure& c = GetParam();
  if (c.file_name != nullptr) write(c.file_name, c.content);

  expect_run_error(run(), c.number, c.report);
  EXPECT_EQ(read("ACCAUTO.DAT"), std::nullopt);

  write("ACCAUTO.DAT", "");
  expect_run_error(run(), c.number, c.report);
  EXPECT_EQ(read("ACCAUTO.DAT"), "");
}

const std::string kTwentyValues =
    "3,2026,1,12,0,0,5\r\n"
    "0,12500.75,0,1,48210.4,1\r\n"
    "0,0,0,0,0,0,0\r\n";

INSTANTIATE_TEST_SUITE_P(
    EndToEnd, MasterFileFailure,
    ::testing::Values(
        MasterFailure{"Missing", nullptr, "", 53, "\nError 53  at pgm-ctr: 30 "},
        MasterFailure{"OnlyUnderALowerCaseName", "accmst.dat", master_file("2"), 53,
                      "\nError 53  at pgm-ctr: 30 "},
        MasterFailure{"Empty", "ACCMST.DAT", "", 62, "\nError 62  at pgm-ctr: 40 "},
        MasterFailure{"EndsAfterTwentyValues", "ACCMST.DAT", kTwentyValues, 62,
                      "\nError 62  at pgm-ctr: 40 "},
        MasterFailure{"EndOfDataMarkBeforeTheLastValue", "ACCMST.DAT",
                      "3,2026,1,12,0,0,5\r\n0,12500.75,0,1,48210.4,1\r\n\x1A"
                      "0,0,0,0,0,0,0,0,0,0\r\n\"HARBOUR LANE JOINERY\",\"MARCH 2026\"\r\n",
                      62, "\nError 62  at pgm-ctr: 40 "},
        MasterFailure{"LastTextUnquotedWithoutALineEnd", "ACCMST.DAT",
                      "3,2026,1,12,0,0,5\r\n0,12500.75,0,1,48210.4,1\r\n"
                      "0,0,0,0,0,0,0,0,0,0\r\n\"HARBOUR LANE JOINERY\",MARCH 2026",
                      62, "\nError 62  at pgm-ctr: 40 "},
        MasterFailure{"IntegerValueOverflows", "ACCMST.DAT", master_file("2", "40000"), 6,
                      "\nError 6  at pgm-ctr: 41 "},
        MasterFailure{"SingleValueOverflows", "ACCMST.DAT",
                      "3,1E39,1,12,0,0,2\r\n0,12500.75,0,1,48210.4,1\r\n"
                      "0,0,0,0,0,0,0,0,0,0\r\n\"HARBOUR LANE JOINERY\",\"MARCH 2026\"\r\n",
                      6, "\nError 6  at pgm-ctr: 41 "},
        MasterFailure{"OverflowReportedInPlaceOfTheEarlyEnd", "ACCMST.DAT",
                      "40000" + kTwentyValues.substr(1), 6, "\nError 6  at pgm-ctr: 40 "}),
    [](const ::testing::TestParamInfo<MasterFailure>& row) { return std::string(row.param.name); });

TEST_F(EndToEnd, MasterFileFailureLeavesTheEntriesAsTheyWere) {
  const std::string records = entry("05", "ENTRY 1") + entry("15", "ENTRY 2");
  write("ACCMST.DAT", kTwentyValues);
  write("ACCAUTO.DAT", records);

  expect_run_error(run(), 62, "\nError 62  at pgm-ctr: 40 ");
  EXPECT_EQ(read("ACCAUTO.DAT"), records);
}

// A report that nobody reads does not end the run early: the files are still closed and
// the exit status still tells the error.
TEST_F(EndToEnd, UnreadConsoleStillEndsTheRunWithTheErrorNumber) {
  RunSettings settings;
  settings.console_unread = true;
  const Outcome outcome = run(settings);
  EXPECT_EQ(outcome.signal, 0);
  EXPECT_EQ(outcome.status, 53);
  EXPECT_EQ(read("ACCAUTO.DAT"), std::nullopt);
}

// ---------------------------------------------------------------------------------------
// Start-up
// ---------------------------------------------------------------------------------------

// The two variables that chose a floating-point unit and a display's timing are accepted
// and change nothing.
TEST_F(EndToEnd, EnvironmentVariablesOfStartUpChangeNothing) {
  const std::string records = entry("05", "ENTRY 1") + entry("15", "ENTRY 2");
  const std::string expected = stamped(entry("05", "ENTRY 1"), "04-05-2026", "05 APR 26") +
                               stamped(entry("15", "ENTRY 2"), "03-15-2026", "15 MAR 26");
  for (const auto& variables : std::vector<std::vector<std::string>>{
           {"87=Y", "CGASNOWCHK=Y"}, {"87=F", "CGASNOWCHK=F"}, {"87=", "CGASNOWCHK=junk"}}) {
    SCOPED_TRACE(variables[0] + " " + variables[1]);
    write("ACCMST.DAT", master_file("2"));
    write("ACCAUTO.DAT", records);
    RunSettings settings;
    settings.environment = variables;
    expect_normal_end(run(settings));
    EXPECT_EQ(read("ACCAUTO.DAT"), expected);
  }
}

// --help and --version answer on the standard output instead of running, so that neither
// creates an ACCAUTO.DAT where it is typed. (The previews are in preview_test.cpp.)
TEST_F(EndToEnd, HelpAndVersionAnswerWithoutTouchingAnyFile) {
  const std::pair<const char*, const char*> answers[] = {
      {"--help", "Usage: accredate"}, {"--version", "accredate " ACCREDATE_VERSION "\nCopyright "}};
  for (const auto& [argument, beginning] : answers) {
    SCOPED_TRACE(argument);
    RunSettings settings;
    settings.arguments = {argument};
    const Outcome outcome = run(settings);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.report, "");
    EXPECT_TRUE(outcome.output.starts_with(beginning)) << outcome.output;
    EXPECT_FALSE(fs::exists(work() / "ACCAUTO.DAT"));
  }
}

// The clock library and a sanitizer build's allocator start together in every run, and
// could deadlock before the utility began, depending on the length of the name it was
// started by (what the clock library's start-up allocates grows with it; for a build,
// the name is the path of its folder). Started by names of every length up to 50, the
// utility must start and end each time, within the harness's deadline.
TEST_F(EndToEnd, StartsUnderTheClockLibraryWhateverItsNameIs) {
  RunSettings settings;
  settings.arguments = {"--version"};
  for (std::size_t length = 1; length <= 50 && !HasFailure(); ++length) {
    settings.invoked_as = std::string(length, 'a');
    EXPECT_EQ(run(settings).status, 0) << "started as " << *settings.invoked_as;
  }
}

}  // namespace
}  // namespace accredate::e2e
