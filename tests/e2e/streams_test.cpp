// The utility under the odd conditions its starter can leave it in: standard streams
// closed, shared or non-blocking, a master file that arrives through a pipe, a restrictive
// umask and a tight limit on memory. Each must end as doc/errors.md says, and leave both
// files exactly as a run under ordinary conditions would.

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "harness.h"

namespace accredate::e2e {
namespace {

using namespace std::string_literals;

// `record` as a run on the real clock's date stamps it, when its day (at most "01") has
// come in every month.
std::string stamped_this_month(const std::string& record) {
  static constexpr const char* kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                            "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  ::gmtime_r(&now, &utc);  // the utility runs with TZ=UTC
  char month[16], year[16];
  std::snprintf(month, sizeof month, "%02d", utc.tm_mon + 1);
  std::snprintf(year, sizeof year, "%04d", utc.tm_year + 1900);
  const std::string day = day_of(record);
  return stamped(record, month + "-"s + day + "-" + year,
                 day + " " + kMonths[utc.tm_mon] + " " + std::string(year + 2));
}

const std::string kFirst = entry("05", "ENTRY 1");
const std::string kSecond = entry("15", "ENTRY 2");
const std::string kFirstStamped = stamped(kFirst, "04-05-2026", "05 APR 26");
const std::string kSecondStamped = stamped(kSecond, "03-15-2026", "15 MAR 26");

// ---------------------------------------------------------------------------------------
// Closed standard streams
// ---------------------------------------------------------------------------------------

struct ClosedCase {
  const char* name;
  bool master = true;                              // ACCMST.DAT is there
  bool entries = true;                             // ACCAUTO.DAT holds the first entry
  std::optional<rlim_t> file_size = std::nullopt;  // a limit that cuts the second record short
  int status;
  int site;
  std::size_t left_bytes;        // how much of a clean run's ACCAUTO.DAT is left
  bool entries_removed = false;  // the run made ACCAUTO.DAT and removed it, still empty
};

void PrintTo(const ClosedCase& c, std::ostream* os) { *os << c.name; }

std::string closed_case_name(const ::testing::TestParamInfo<std::tuple<int, ClosedCase>>& info) {
  static const char* const kStreams[] = {"Input", "Output", "Error"};
  return std::string(kStreams[std::get<0>(info.param)]) + "Closed" + std::get<1>(info.param).name;
}

class ClosedStream : public EndToEnd,
                     public ::testing::WithParamInterface<std::tuple<int, ClosedCase>> {};

// A closed stream is opened on the null device before anything else, so no data file
// takes its number: the report goes where the stream went (nowhere, for a closed
// standard error) and never into ACCAUTO.DAT.
TEST_P(ClosedStream, NoDataFileTakesItsNumber) {
  const auto& [stream, c] = GetParam();
  const std::string first = entry("01", "ENTRY 1");
  if (c.master) write("ACCMST.DAT", master_file("2"));
  if (c.entries) write("ACCAUTO.DAT", first);
  // The clock library would take a closed stream's number for its own first.
  RunSettings settings;
  settings.real_clock = true;
  settings.closed_streams = {stream};
  settings.file_size_limit = c.file_size;

  const Outcome outcome = run(settings);
  EXPECT_EQ(outcome.status, c.status);
  if (stream == 2 || c.status == 0) {
    EXPECT_TRUE(is_quiet_or_told_unasked(outcome.report)) << outcome.report;
  } else {
    EXPECT_EQ(outcome.report, report(c.status, c.site));
  }
  EXPECT_EQ(outcome.output, "");
  std::string left;
  if (c.entries) {
    left = stamped_this_month(first) + stamped_this_month(std::string(kRecordLength, '\0'));
  }
  if (c.entries_removed) {
    EXPECT_EQ(read("ACCAUTO.DAT"), std::nullopt);
  } else {
    EXPECT_EQ(read("ACCAUTO.DAT"), left.substr(0, c.left_bytes));
  }
  if (c.master) {
    EXPECT_EQ(read("ACCMST.DAT"), master_file("2"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    EndToEnd, ClosedStream,
    ::testing::Combine(::testing::Values(0, 1, 2),
                       ::testing::Values(ClosedCase{.name = "NormalRun",
                                                    .status = 0,
                                                    .site = 0,
                                                    .left_bytes = 2 * kRecordLength},
                                         // An empty folder: the file the run made, had
                                         // the report gone into it, would stay.
                                         ClosedCase{.name = "ErrorBeforeThePass",
                                                    .master = false,
                                                    .entries = false,
                                                    .status = 53,
                                                    .site = 30,
                                                    .left_bytes = 0,
                                                    .entries_removed = true},
                                         // The limit falls 40 bytes into record 2.
                                         ClosedCase{.name = "ErrorDuringThePass",
                                                    .file_size = 100,
                                                    .status = 61,
                                                    .site = 170,
                                                    .left_bytes = 100})),
    closed_case_name);

// A preview onto a standard output that was closed fails to print, as it did before the
// stream was opened on the null device.
TEST_F(EndToEnd, PreviewOntoAClosedOutputIsError51) {
  write("ACCMST.DAT", master_file("1"));
  write("ACCAUTO.DAT", kFirst);
  RunSettings settings;
  settings.arguments = {"--check"};
  settings.real_clock = true;  // the clock library would take the closed stream's number
  settings.closed_streams = {1};
  expect_run_error(run(settings), 51, report(51, 190));
  EXPECT_EQ(read("ACCAUTO.DAT"), kFirst);
}

// ---------------------------------------------------------------------------------------
// One stream for the listing and the report
// ---------------------------------------------------------------------------------------

TEST_F(EndToEnd, ListingLinesComeBeforeTheReportOnASharedStream) {
  write("ACCMST.DAT", master_file("3"));
  write("ACCAUTO.DAT", kFirst + kSecond);  // record 3 lies beyond the end
  RunSettings settings;
  settings.arguments = {"--dry-run"};
  settings.output_on_report_stream = true;
  settings.injection = Injection{"ACCAUTO.DAT", "pread64:error=EIO:when=3"};
  if (strace_refusal()) GTEST_SKIP() << *strace_refusal();
  const Outcome outcome = run(settings);
  EXPECT_EQ(outcome.status, 57);
  EXPECT_EQ(outcome.report, R"(record 1: entry_date "02-05-2025" -> "04-05-2026")"
                            R"(, entry_date_text "05 FEB 25" -> "05 APR 26", would change)"
                            R"(, 13 months skipped, description "ENTRY 1")"
                            "\n"
                            R"(record 2: entry_date "02-15-2025" -> "03-15-2026")"
                            R"(, entry_date_text "15 FEB 25" -> "15 MAR 26", would change)"
                            R"(, 12 months skipped, description "ENTRY 2")"
                            "\n" +
                                report(57, 90));
}

// ---------------------------------------------------------------------------------------
// A non-blocking standard output with a slow reader
// ---------------------------------------------------------------------------------------

TEST_F(EndToEnd, NonBlockingOutputIsWaitedForWhileItsReaderIsSlow) {
  constexpr int kRecords = 3000;  // a listing of several pieces, far more than a pipe holds
  std::string before;
  for (int i = 0; i < kRecords; ++i) before += i % 2 == 0 ? kFirst : kSecond;
  write("ACCMST.DAT", master_file(std::to_string(kRecords)));
  write("ACCAUTO.DAT", before);
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  ASSERT_EQ(::fcntl(ends[1], F_SETFL, O_NONBLOCK), 0);
  RunSettings settings;
  settings.arguments = {"--dry-run"};
  settings.output_descriptor = ends[1];
  const pid_t pid = start(settings);
  ::close(ends[1]);

  // The reader waits for the listing no longer than the run may take; finish() then ends
  // a run that is still going.
  std::string listing;
  char chunk[4096];
  const auto give_up = std::chrono::steady_clock::now() + settings.deadline;
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    pollfd readable{ends[0], POLLIN, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        give_up - std::chrono::steady_clock::now());
    if (left.count() <= 0 || ::poll(&readable, 1, static_cast<int>(left.count())) == 0) break;
    const ssize_t n = ::read(ends[0], chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    listing.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(ends[0]);
  const Outcome outcome = finish(pid);
  EXPECT_EQ(outcome.signal, 0);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.report, "");
  EXPECT_TRUE(
      listing.ends_with("records in the pass: 3000, would change: 3000, would be "
                        "added: 0, days not in their month: 0, earlier than held: 0, "
                        "skipping months: 3000\n"))
      << listing.substr(listing.size() > 200 ? listing.size() - 200 : 0);
  EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), kRecords + 1);
}

// ---------------------------------------------------------------------------------------
// A master file that arrives through a pipe, late and in pieces
// ---------------------------------------------------------------------------------------

TEST_F(EndToEnd, MasterFileThroughAPipeIsReadToItsEnd) {
  const std::string master = master_file("2");
  ASSERT_EQ(::mkfifo((work() / "ACCMST.DAT").c_str(), 0666), 0);
  // Held open for writing from the start, so the utility's read waits for the data
  // rather than meeting a pipe without a writer.
  const int writer = ::open((work() / "ACCMST.DAT").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0) << std::strerror(errno);
  write("ACCAUTO.DAT", kFirst + kSecond);

  // The writer is closed and the run finished whatever happens, so that no run is left
  // waiting for the rest of its master file.
  const pid_t pid = start();
  for (const std::string& piece : {master.substr(0, 9), master.substr(9, 40), master.substr(49)}) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const ssize_t written = ::write(writer, piece.data(), piece.size());
    EXPECT_EQ(written, ssize_t(piece.size()));
    if (written != ssize_t(piece.size())) break;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ::close(writer);
  const Outcome outcome = finish(pid);
  EXPECT_EQ(outcome.signal, 0);
  expect_normal_end(outcome);
  EXPECT_EQ(read("ACCAUTO.DAT"), kFirstStamped + kSecondStamped);
}

// ---------------------------------------------------------------------------------------
// A restrictive umask
// ---------------------------------------------------------------------------------------

// Whatever the umask takes away, the owner keeps reading and writing the file created.
TEST_F(EndToEnd, FileCreatedUnderARestrictiveUmaskIsOpenedByTheNextRun) {
  write("ACCMST.DAT", master_file("1"));
  struct Row {
    mode_t umask;
    fs::perms created;
  };
  const Row rows[] = {
      {0222, static_cast<fs::perms>(0644)},
      {0400, static_cast<fs::perms>(0666)},  // only the owner's read bit taken
      {0444, static_cast<fs::perms>(0622)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << "umask 0" << std::oct << row.umask);
    fs::remove(work() / "ACCAUTO.DAT");
    RunSettings settings;
    settings.real_clock = true;  // the clock library complains of the umask
    settings.umask = row.umask;
    settings.without_privileges = true;  // a user whom the file's permissions bind
    expect_normal_end(run(settings));
    EXPECT_EQ(fs::status(work() / "ACCAUTO.DAT").permissions(), row.created);
    const std::string once = stamped_this_month(std::string(kRecordLength, '\0'));
    EXPECT_EQ(read("ACCAUTO.DAT"), once);
    expect_normal_end(run(settings));
    EXPECT_EQ(read("ACCAUTO.DAT"), once);
  }
}

// ---------------------------------------------------------------------------------------
// A tight limit on memory
// ---------------------------------------------------------------------------------------

// Every limit either leaves the utility too little to start (its start-up message and
// status 2, nothing touched) or lets it run; none ends it with a signal. Limits below the
// range cannot load the C library, which the loader reports with status 127.
TEST_F(EndToEnd, NoLimitOnMemoryCrashesIt) {
  if (kSanitizedBuild) GTEST_SKIP() << "the sanitizers' runtime reserves far more address space";
  write("ACCMST.DAT", master_file("1"));
  int started = 0, refused = 0;
  for (rlim_t kib = 2400; kib <= 3000; kib += 8) {
    SCOPED_TRACE(std::to_string(kib) + " KiB");
    fs::remove(work() / "ACCAUTO.DAT");
    RunSettings settings;
    settings.real_clock = true;
    settings.address_space_limit = kib * 1024;
    if (kib % 16 == 0) settings.arguments = {"--check"};  // else a run
    const Outcome outcome = finish(start(settings));
    ASSERT_EQ(outcome.signal, 0) << outcome.report;
    if (outcome.status == 127) continue;  // the loader gave up before the utility began
    if (outcome.status == 2) {
      ++refused;
      EXPECT_EQ(outcome.report, "Program too big to fit in memory");
      EXPECT_FALSE(fs::exists(work() / "ACCAUTO.DAT"));
    } else {
      ++started;
      EXPECT_EQ(outcome.status, kib % 16 == 0 ? 1 : 0) << outcome.report;
    }
  }
  EXPECT_GT(refused, 0) << "no limit in the range was too tight: move the range";
  EXPECT_GT(started, 0) << "no limit in the range let the utility run: move the range";
}

// ---------------------------------------------------------------------------------------
// --help and --version that cannot be printed
// ---------------------------------------------------------------------------------------

TEST_F(EndToEnd, HelpAndVersionThatCannotBePrintedFail) {
  for (const char* argument : {"--help", "--version"}) {
    SCOPED_TRACE(argument);
    RunSettings full;
    full.arguments = {argument};
    full.output_device = "/dev/full";
    expect_run_error(run(full), 61, report(61, 190));
    RunSettings closed;
    closed.arguments = {argument};
    closed.real_clock = true;  // the clock library would take the closed stream's number
    closed.closed_streams = {1};
    expect_run_error(run(closed), 51, report(51, 190));
    EXPECT_FALSE(fs::exists(work() / "ACCAUTO.DAT"));
  }
}

}  // namespace
}  // namespace accredate::e2e
