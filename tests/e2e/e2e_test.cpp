// End-to-end tests: the built utility, run as a user runs it, in a scratch directory of
// its own, with today's date set by a preloaded clock library. Each test looks only at
// what a user can see: ACCAUTO.DAT byte for byte, the report on the standard error
// stream, the standard output (always redirected to a file, which must stay empty) and
// the exit status.

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

constexpr char kUtility[] = ACCREDATE_UTILITY;
constexpr char kClockLibrary[] = ACCREDATE_FAKETIME_LIB;
constexpr std::size_t kRecordLength = 60;

// ---------------------------------------------------------------------------------------
// The data files
// ---------------------------------------------------------------------------------------

// An ACCMST.DAT holding the 25 master values, with DOS line ends, whose seventh value (the
// count of automatic entries) is `count` and whose first value is `first_value`.
std::string master_file(std::string_view count, std::string_view first_value = "3") {
  return std::string(first_value) + ",2026,1,12,0,0," + std::string(count) + "\r\n" +
         "0,12500.75,0,1,48210.4,1\r\n"
         "0,0,0,0,0,0,0,0,0,0\r\n"
         "\"HARBOUR LANE JOINERY\",\"MARCH 2026\"\r\n";
}

// An automatic entry for day `day` of the month (two characters), last dated in February
// 2025, with a description that tells the records apart.
std::string entry(std::string_view day, std::string_view description) {
  std::string record = "02-" + std::string(day) + "-2025";  // entry_date
  record += "0042";                                          // field_2
  record += std::string(day) + " FEB 25";                    // entry_date_text
  record += "DR";                                            // field_4
  record += "410";                                           // field_5
  record += description;                                     // field_6
  record.resize(52, ' ');
  record += "  850.00";  // field_7
  return record;
}

// `record` as a run leaves it: the new entry_date at offset 0 and the new
// entry_date_text at offset 14; every other byte as it was.
std::string stamped(std::string record, std::string_view entry_date,
                    std::string_view entry_date_text) {
  record.replace(0, 10, entry_date);
  record.replace(14, 9, entry_date_text);
  return record;
}

// A record that lay beyond the end of the file (60 zero bytes) after a run on April 10,
// 2026: its day is the two zero bytes, which sort before every digit, so the current
// month is chosen.
std::string zero_record_stamped_in_april() {
  return stamped(std::string(kRecordLength, '\0'), "04-\0\0-2026"s, "\0\0 APR 26"s);
}

// ---------------------------------------------------------------------------------------
// Running the utility
// ---------------------------------------------------------------------------------------

struct Outcome {
  int status = -1;     // the exit status; -1 when the utility did not exit by itself
  std::string output;  // everything written on the standard output stream
  std::string report;  // everything written on the standard error stream
};

struct RunSettings {
  std::string today = "2026-04-10";        // the clock's date, YYYY-MM-DD
  std::vector<std::string> arguments;      // the command line after the utility's name
  std::vector<std::string> environment;    // NAME=value, added to the utility's environment
  std::optional<rlim_t> file_size_limit;   // the size no file may grow beyond
  bool without_privileges = false;         // run as a user that file permissions bind
};

RunSettings on(std::string today) {
  RunSettings settings;
  settings.today = std::move(today);
  return settings;
}

std::optional<std::string> slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool starts_with_any(std::string_view entry, std::initializer_list<std::string_view> names) {
  for (std::string_view name : names) {
    if (entry.starts_with(name)) return true;
  }
  return false;
}

// A scratch directory per test: `work/` is the utility's current directory, and its two
// output streams go to files beside it.
class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(kClockLibrary))
        << "the end-to-end tests set today's date with " << kClockLibrary
        << ", which is missing: install the Debian package faketime (scripts/test does)";
    ASSERT_TRUE(fs::exists(kUtility)) << "the utility was not built: " << kUtility;
    std::string scratch = (fs::temp_directory_path() / "accredate-e2e-XXXXXX").string();
    ASSERT_NE(::mkdtemp(scratch.data()), nullptr) << std::strerror(errno);
    scratch_ = scratch;
    fs::create_directory(work());
  }

  void TearDown() override {
    std::error_code ignored;
    if (!scratch_.empty()) fs::remove_all(scratch_, ignored);
  }

  fs::path work() const { return scratch_ / "work"; }

  void write(const std::string& name, std::string_view bytes) {
    std::ofstream out(work() / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << "writing " << name;
  }

  // The file's bytes; none when it does not exist.
  std::optional<std::string> read(const std::string& name) const {
    if (!fs::is_regular_file(work() / name)) return std::nullopt;
    return slurp(work() / name);
  }

  Outcome run(const RunSettings& settings = {}) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
      if (!starts_with_any(*e, {"LD_PRELOAD=", "FAKETIME", "TZ=", "ASAN_OPTIONS=", "87=",
                                "CGASNOWCHK="})) {
        env.emplace_back(*e);
      }
    }
    // g++ links its AddressSanitizer runtime dynamically, and the clock library is
    // preloaded ahead of it.
    const char* asan = std::getenv("ASAN_OPTIONS");
    env.push_back("ASAN_OPTIONS="s + (asan != nullptr ? asan + ":"s : ""s) +
                  "verify_asan_link_order=0");
    env.push_back("LD_PRELOAD="s + kClockLibrary);
    env.push_back("FAKETIME=@" + settings.today + " 12:00:00");
    env.push_back("FAKETIME_DONT_FAKE_MONOTONIC=1");
    env.push_back("TZ=UTC");
    env.insert(env.end(), settings.environment.begin(), settings.environment.end());

    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string utility = kUtility;
    std::vector<std::string> args = settings.arguments;
    std::vector<char*> argv{utility.data()};
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    const bool drop = settings.without_privileges && ::geteuid() == 0;
    if (drop) {
      fs::permissions(scratch_, fs::perms::owner_all | fs::perms::group_exec |
                                    fs::perms::others_exec);
      fs::permissions(work(), fs::perms::all);
    }
    const std::string dir = work().string();
    const std::string out_path = (scratch_ / "stdout").string();
    const std::string err_path = (scratch_ / "stderr").string();

    const pid_t pid = ::fork();
    if (pid == 0) {
      // The child: only calls that are safe after fork, then the utility.
      const int in = ::open("/dev/null", O_RDONLY);
      const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (in < 0 || out < 0 || err < 0 || ::chdir(dir.c_str()) != 0) ::_exit(126);
      if (::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(126);
      if (settings.file_size_limit) {
        const rlimit limit{*settings.file_size_limit, *settings.file_size_limit};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
      }
      if (drop && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 ||
                   ::setuid(65534) != 0)) {
        ::_exit(126);
      }
      ::execve(utility.c_str(), argv.data(), envp.data());
      ::_exit(127);
    }

    Outcome outcome;
    if (pid < 0) {
      ADD_FAILURE() << "fork: " << std::strerror(errno);
      return outcome;
    }
    int wait_status = 0;
    while (::waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
    }
    outcome.output = slurp(out_path).value_or("");
    outcome.report = slurp(err_path).value_or("");
    if (WIFEXITED(wait_status)) {
      outcome.status = WEXITSTATUS(wait_status);
      if (outcome.status == 126 || outcome.status == 127) {
        ADD_FAILURE() << "the utility could not be started: " << kUtility;
      }
    } else if (WIFSIGNALED(wait_status)) {
      ADD_FAILURE() << "the utility was ended by signal " << WTERMSIG(wait_status);
    }
    return outcome;
  }

  fs::path scratch_;
};

// A normal end: exit status 0 and nothing on either stream.
void expect_normal_end(const Outcome& outcome) {
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.report, "");
  EXPECT_EQ(outcome.output, "");
}

// A run-time error: its number as the exit status, the report alone on the standard
// error stream, and nothing on the redirected standard output.
void expect_run_error(const Outcome& outcome, int number, std::string_view report) {
  EXPECT_EQ(outcome.status, number);
  EXPECT_EQ(outcome.report, report);
  EXPECT_EQ(outcome.output, "");
}

// ---------------------------------------------------------------------------------------
// Normal runs: which records are stamped, and with which dates
// ---------------------------------------------------------------------------------------

struct NewDates {
  const char* entry_date;
  const char* entry_date_text;
};

struct StampCase {
  const char* name;
  const char* today;             // YYYY-MM-DD
  const char* count;             // the count of automatic entries, as ACCMST.DAT writes it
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
    ::testing::Values(
        StampCase{"AprilDayReachedGivesAprilAndNotYetReachedGivesMarch", "2026-04-10", "3",
                  {"05", "10", "15"},
                  {{"04-05-2026", "05 APR 26"},
                   {"04-10-2026", "10 APR 26"},
                   {"03-15-2026", "15 MAR 26"}}},
        StampCase{"JanuaryEntryNotYetDueGoesToDecemberOfTheYearBefore", "2026-01-05", "2",
                  {"20", "03"},
                  {{"12-20-2025", "20 DEC 25"}, {"01-03-2026", "03 JAN 26"}}},
        StampCase{"JanuaryEntryDueStaysInJanuary", "2026-01-25", "1", {"20"},
                  {{"01-20-2026", "20 JAN 26"}}},
        StampCase{"DecemberOfTheYearBeforeAcrossACentury", "2000-01-05", "1", {"20"},
                  {{"12-20-1999", "20 DEC 99"}}},
        StampCase{"PreviousMonthKeepsItsLeadingZero", "2026-10-09", "1", {"10"},
                  {{"09-10-2026", "10 SEP 26"}}},
        StampCase{"NoCalendarCheckThe31stOfApril", "2026-05-10", "1", {"31"},
                  {{"04-31-2026", "31 APR 26"}}},
        StampCase{"NoCalendarCheckThe30thOfFebruary", "2026-03-05", "1", {"30"},
                  {{"02-30-2026", "30 FEB 26"}}},
        StampCase{"LastDayOfTheYear", "2026-12-31", "2", {"31", "01"},
                  {{"12-31-2026", "31 DEC 26"}, {"12-01-2026", "01 DEC 26"}}},
        StampCase{"DayWithALeadingBlankSortsFirst", "2026-04-10", "1", {" 5"},
                  {{"04- 5-2026", " 5 APR 26"}}},
        StampCase{"FractionalCountStopsAtTheWholeNumberBelow", "2026-04-10", "2.5",
                  {"05", "15", "20"},
                  {{"04-05-2026", "05 APR 26"}, {"03-15-2026", "15 MAR 26"}}},
        StampCase{"CountSmallerThanTheFileLeavesTheRestAlone", "2026-04-10", "4",
                  {"01", "05", "15", "28", "31", "20"},
                  {{"04-01-2026", "01 APR 26"},
                   {"04-05-2026", "05 APR 26"},
                   {"03-15-2026", "15 MAR 26"},
                   {"03-28-2026", "28 MAR 26"}}}),
    [](const ::testing::TestParamInfo<StampCase>& info) { return std::string(info.param.name); });

// A count below 1 processes no record, yet both files are opened: a missing ACCAUTO.DAT is
// created empty.
class NoRecordCount : public EndToEnd, public ::testing::WithParamInterface<const char*> {};

TEST_P(NoRecordCount, TouchesNoRecord) {
  write("ACCMST.DAT", master_file(GetParam()));
  expect_normal_end(run());
  EXPECT_EQ(read("ACCAUTO.DAT"), "") << "a missing ACCAUTO.DAT is created, 0 bytes long";

  const std::string records = entry("05", "ENTRY 1") + entry("15", "ENTRY 2");
  write("ACCAUTO.DAT", records);
  expect_normal_end(run());
  EXPECT_EQ(read("ACCAUTO.DAT"), records);
}

INSTANTIATE_TEST_SUITE_P(EndToEnd, NoRecordCount, ::testing::Values("0", "-1", "0.5"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.index == 0   ? "Zero"
                                              : info.index == 1 ? "Negative"
                                                                : "Half");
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
  EXPECT_EQ(read("ACCAUTO.DAT"), stamped(first, "04-05-2026", "05 APR 26") +
                                     stamped(second, "03-15-2026", "15 MAR 26") +
                                     zero_record_stamped_in_april() +
                                     zero_record_stamped_in_april());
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
  bool directory;         // a directory of that name instead of a file
  std::string content;
  int number;
  const char* report;
};

void PrintTo(const MasterFailure& c, std::ostream* os) { *os << c.name; }

class MasterFileFailure : public EndToEnd,
                          public ::testing::WithParamInterface<MasterFailure> {};

// ACCAUTO.DAT is opened first, so it has been created, and is left empty, whatever
// happens to the master file.
TEST_P(MasterFileFailure, EndsTheRunWithItsReport) {
  const MasterFailure& c = GetParam();
  if (c.file_name != nullptr && c.directory) {
    fs::create_directory(work() / c.file_name);
  } else if (c.file_name != nullptr) {
    write(c.file_name, c.content);
  }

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
        MasterFailure{"Missing", nullptr, false, "", 53, "\nError 53  at pgm-ctr: 30 "},
        MasterFailure{"OnlyUnderALowerCaseName", "accmst.dat", false, master_file("2"), 53,
                      "\nError 53  at pgm-ctr: 30 "},
        MasterFailure{"IsADirectory", "ACCMST.DAT", true, "", 75,
                      "\nError 75  at pgm-ctr: 30 "},
        MasterFailure{"Empty", "ACCMST.DAT", false, "", 62, "\nError 62  at pgm-ctr: 40 "},
        MasterFailure{"EndsAfterTwentyValues", "ACCMST.DAT", false, kTwentyValues, 62,
                      "\nError 62  at pgm-ctr: 40 "},
        MasterFailure{"EndOfDataMarkBeforeTheLastValue", "ACCMST.DAT", false,
                      "3,2026,1,12,0,0,5\r\n0,12500.75,0,1,48210.4,1\r\n\x1A"
                      "0,0,0,0,0,0,0,0,0,0\r\n\"HARBOUR LANE JOINERY\",\"MARCH 2026\"\r\n",
                      62, "\nError 62  at pgm-ctr: 40 "},
        MasterFailure{"LastTextUnquotedWithoutALineEnd", "ACCMST.DAT", false,
                      "3,2026,1,12,0,0,5\r\n0,12500.75,0,1,48210.4,1\r\n"
                      "0,0,0,0,0,0,0,0,0,0\r\n\"HARBOUR LANE JOINERY\",MARCH 2026",
                      62, "\nError 62  at pgm-ctr: 40 "},
        MasterFailure{"IntegerValueOverflows", "ACCMST.DAT", false, master_file("2", "40000"),
                      6, "\nError 6  at pgm-ctr: 41 "},
        MasterFailure{"SingleValueOverflows", "ACCMST.DAT", false,
                      "3,1E39,1,12,0,0,2\r\n0,12500.75,0,1,48210.4,1\r\n"
                      "0,0,0,0,0,0,0,0,0,0\r\n\"HARBOUR LANE JOINERY\",\"MARCH 2026\"\r\n",
                      6, "\nError 6  at pgm-ctr: 41 "},
        MasterFailure{"OverflowReportedInPlaceOfTheEarlyEnd", "ACCMST.DAT", false,
                      "40000" + kTwentyValues.substr(1), 6, "\nError 6  at pgm-ctr: 40 "}),
    [](const ::testing::TestParamInfo<MasterFailure>& info) {
      return std::string(info.param.name);
    });

TEST_F(EndToEnd, MasterFileFailureLeavesTheEntriesAsTheyWere) {
  const std::string records = entry("05", "ENTRY 1") + entry("15", "ENTRY 2");
  write("ACCMST.DAT", kTwentyValues);
  write("ACCAUTO.DAT", records);

  expect_run_error(run(), 62, "\nError 62  at pgm-ctr: 40 ");
  EXPECT_EQ(read("ACCAUTO.DAT"), records);
}

// The entry file is opened before the master file is looked at: its failure is the one
// reported even when ACCMST.DAT is missing too.
TEST_F(EndToEnd, EntryFileThatIsADirectoryIsRefusedFirst) {
  fs::create_directory(work() / "ACCAUTO.DAT");
  expect_run_error(run(), 75, "\nError 75  at pgm-ctr: 10 ");

  write("ACCMST.DAT", master_file("2"));
  expect_run_error(run(), 75, "\nError 75  at pgm-ctr: 10 ");
}

TEST_F(EndToEnd, ReadOnlyEntryFileIsRefusedAndLeftAlone) {
  const std::string records = entry("05", "ENTRY 1") + entry("15", "ENTRY 2");
  write("ACCMST.DAT", master_file("2"));
  write("ACCAUTO.DAT", records);
  fs::permissions(work() / "ACCAUTO.DAT",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

  RunSettings settings;
  settings.without_privileges = true;
  expect_run_error(run(settings), 75, "\nError 75  at pgm-ctr: 10 ");
  EXPECT_EQ(read("ACCAUTO.DAT"), records);
}

// A medium that fills up during the pass: the records written before stay written, and
// the write that met the full medium has stored what fitted.
TEST_F(EndToEnd, FullMediumEndsThePassWithTheRecordsBeforeWritten) {
  const std::string first = entry("05", "ENTRY 1");
  write("ACCMST.DAT", master_file("3"));
  write("ACCAUTO.DAT", first);

  RunSettings settings;
  settings.file_size_limit = 100;
  expect_run_error(run(settings), 61, "\nError 61  at pgm-ctr: 170 ");
  EXPECT_EQ(read("ACCAUTO.DAT"), stamped(first, "04-05-2026", "05 APR 26") +
                                     zero_record_stamped_in_april().substr(0, 40));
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

// Arguments are ignored, except that --help and --version answer on the standard output
// instead of running, so that neither creates an ACCAUTO.DAT where it is typed.
TEST_F(EndToEnd, HelpAndVersionAnswerWithoutTouchingAnyFile) {
  const std::pair<const char*, const char*> answers[] = {{"--help", "Usage: accredate"},
                                                         {"--version", "accredate "}};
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

TEST_F(EndToEnd, OtherArgumentsAreIgnored) {
  const std::string record = entry("05", "ENTRY 1");
  write("ACCMST.DAT", master_file("1"));
  write("ACCAUTO.DAT", record);
  RunSettings settings;
  settings.arguments = {"ACCMST.DAT", "-x"};
  expect_normal_end(run(settings));
  EXPECT_EQ(read("ACCAUTO.DAT"), stamped(record, "04-05-2026", "05 APR 26"));
}

}  // namespace
