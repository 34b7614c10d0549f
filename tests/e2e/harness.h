// The end-to-end harness: the built utility, run as a user runs it, in a scratch directory
// of its own, with today's date set by a preloaded clock library. A test looks only at
// what a user can see: the data files, the report on the standard error stream, the
// standard output (always redirected to a file, which must stay empty) and the exit
// status. A run can be put under the conditions that make real faults: limits on file
// size and open files, an unprivileged user, a removed current folder, or a system call
// made to fail by strace. Every run has a deadline: past it the run is killed with its
// whole process group and the test fails, naming the command that hung.
#ifndef ACCREDATE_TESTS_E2E_HARNESS_H_
#define ACCREDATE_TESTS_E2E_HARNESS_H_

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "files/auto_entry_record.h"

namespace accredate::e2e {

namespace fs = std::filesystem;

inline constexpr char kUtility[] = ACCREDATE_UTILITY;
inline constexpr char kClockLibrary[] = ACCREDATE_FAKETIME_LIB;
inline constexpr std::size_t kRecordLength = files::AutoEntryRecord::kRecordLength;

// Whether the utility and the tests are built with the sanitizers, whose runtime needs
// descriptors and address space of its own.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitizedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitizedBuild = true;
#else
inline constexpr bool kSanitizedBuild = false;
#endif
#else
inline constexpr bool kSanitizedBuild = false;
#endif

// ---------------------------------------------------------------------------------------
// The data files
// ---------------------------------------------------------------------------------------

// An ACCMST.DAT holding the 25 master values, with DOS line ends, whose seventh value (the
// count of automatic entries) is `count` and whose first value is `first_value`.
std::string master_file(std::string_view count, std::string_view first_value = "3");

// An automatic entry for day `day` of the month (two characters), last dated in February
// 2025, with a description that tells the records apart.
std::string entry(std::string_view day, std::string_view description);

// `record` as a run leaves it: the new entry_date at offset 0 and the new
// entry_date_text at offset 14; every other byte as it was.
std::string stamped(std::string record, std::string_view entry_date,
                    std::string_view entry_date_text);

// Record `index` (from 0) of an ACCAUTO.DAT image, completed with zero bytes as a record
// beyond the end of the file reads.
std::string record_of(std::string_view file, std::size_t index);

// A record's entry_date, its entry_date_text, and its day of the month (the first two
// bytes of its entry_date_text).
std::string date_of(std::string_view record);
std::string date_text_of(std::string_view record);
std::string day_of(std::string_view record);

// A record that lay beyond the end of the file (60 zero bytes) after a run on April 10,
// 2026: its day is the two zero bytes, which sort before every digit, so the current
// month is chosen.
std::string zero_record_stamped_in_april();

// The run-time error report for error `number` at site `site`.
std::string report(int number, int site);

// ---------------------------------------------------------------------------------------
// Running the utility
// ---------------------------------------------------------------------------------------

struct Outcome {
  int status = -1;     // the exit status; -1 when the utility did not exit by itself
  int signal = 0;      // the signal that ended it, when one did; 0 when the harness
                       // killed it past its deadline
  std::string output;  // everything written on the standard output stream
  std::string report;  // everything written on the standard error stream
};

// A system call of the utility made to fail or held: the utility runs under strace, which
// counts only the calls on `file` (a name in the working folder, "." the folder as the
// utility names it; every call when empty) and answers the one that `rule` names (strace's
// inject expression, e.g. "pwrite64:error=EIO:when=2") itself; no call when `rule` is
// empty.
struct Injection {
  std::string file;
  std::string rule;
};

struct RunSettings {
  std::string today = "2026-04-10";       // the clock's date, YYYY-MM-DD
  std::vector<std::string> arguments;     // the command line after the utility's name
  std::vector<std::string> environment;   // NAME=value, added to the utility's environment
  std::optional<rlim_t> file_size_limit;  // the size no file may grow beyond
  std::optional<rlim_t> open_file_limit;  // one more than the highest descriptor allowed
  bool without_privileges = false;        // run as a user that file permissions bind
  // With without_privileges, as root: only the effective user is that user, the real one
  // stays root (as after a set-user-ID start).
  bool effective_user_only = false;
  bool remove_working_folder = false;  // the folder is removed once the run is in it
  bool console_unread = false;         // standard error is a pipe that nobody reads
  // Standard error is a pseudo-terminal, read into Outcome::report as the utility wrote it
  // (no line end is turned into CR LF).
  bool console_terminal = false;
  // A file the standard output is written to in place of the file beside `work/` (for
  // example /dev/full); Outcome::output is then empty.
  std::optional<std::string> output_device;
  std::optional<Injection> injection;
  // With `injection`: the file strace writes its trace into, and the calls it writes
  // there (its trace expression; every call when empty).
  std::string trace = "/dev/null";
  std::string traced_calls;
  // With `injection`: a second inject rule, on the same calls, after its own; none when empty.
  std::string second_rule;
  // Standard streams (0, 1, 2) closed when the utility starts.
  std::vector<int> closed_streams;
  // The standard output is the standard error stream's file (as after 2>&1), so that
  // Outcome::report holds both in the order they were written.
  bool output_on_report_stream = false;
  // A descriptor of the test's (such as a pipe's write end) that the standard output is
  // in place of the file; Outcome::output is then empty.
  int output_descriptor = -1;
  // The same for the standard error stream; Outcome::report is then empty.
  int report_descriptor = -1;
  std::optional<rlim_t> address_space_limit;  // bytes (ulimit -v is in KiB)
  std::optional<mode_t> umask;
  bool real_clock = false;  // no clock library (also under strace): the utility alone takes memory
  // A program that starts the utility in its own process, with its arguments (such as
  // unshare and its options), found on the PATH; not under strace. The clock library goes
  // into the utility alone, through env.
  std::vector<std::string> started_by;
  // The name the utility is given as argv[0] (not under strace); its path by default.
  std::optional<std::string> invoked_as;
  // How long the run may take; past it, it counts as hung.
  std::chrono::seconds deadline{10};
};

RunSettings on(std::string today);

// Runs the program `argv[0]` (found on the search path) with the arguments after it, its
// output thrown away, and returns its exit status; -1 when it could not be started or did
// not exit. Killed after `deadline`, which fails the test, naming the command.
int run_program(const std::vector<std::string>& argv,
                std::chrono::seconds deadline = std::chrono::seconds(30));

// Why strace cannot answer the utility's system calls here; none when it can.
const std::optional<std::string>& strace_refusal();

// Why no run can be made as the unprivileged user here (the scratch folders cannot be
// reached by that user); none when it can.
const std::optional<std::string>& unprivileged_refusal();

// The bytes of a file; none when it cannot be read.
std::optional<std::string> slurp(const fs::path& path);

// One name in a folder (or the folder itself) as a user can see it.
struct EntryState {
  fs::file_type type = fs::file_type::none;
  fs::perms permissions = fs::perms::none;
  std::uintmax_t size = 0;  // regular files only
  std::string bytes;        // regular files only
  fs::file_time_type modified;
  std::int64_t changed_ns = 0;  // the status change time (ctime), in nanoseconds

  friend bool operator==(const EntryState&, const EntryState&) = default;
};

void PrintTo(const EntryState& e, std::ostream* os);

// Every name under a folder, by its path from there, and the folder itself under ".": a
// file created and removed again would still show in its folder's modification time.
using FolderImage = std::map<std::string, EntryState>;

FolderImage image_of(const fs::path& folder);

// Sets the modification time of every name under `folder`, and of the folder itself, to
// long ago, so that any later write shows as a new time, and returns the folder's image.
FolderImage aged_image_of(const fs::path& folder);

// A scratch directory per test: `work/` is the utility's current directory, and its two
// output streams go to files beside it.
class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  fs::path work() const { return scratch_ / "work"; }

  void write(const std::string& name, std::string_view bytes);

  // The bytes of the regular file `name` in the working folder; none when there is no
  // such file.
  std::optional<std::string> read(const std::string& name) const;

  // Runs the utility to its end. A utility that could not be started (exit status 126 or
  // 127) or that was ended by a signal is a test failure.
  Outcome run(const RunSettings& settings = {});

  // Starts the utility in a process group of its own and returns its process id (-1
  // after a failure to start); `finish` waits for it to end, however it ends, and judges
  // nothing, except that a run past its deadline is killed and is a test failure.
  pid_t start(const RunSettings& settings = {});
  Outcome finish(pid_t pid);

  // Starts `runs` runs as `settings` ask, all at once, each with its own two output
  // streams, and waits for every one, with one deadline for all; their outcomes in order.
  std::vector<Outcome> run_together(const RunSettings& settings, int runs);

  fs::path scratch_;

 private:
  // Of the process started last:
  bool traced_ = false;                             // it is strace, with the utility under it
  std::string command_;                             // its command line, for the report of a hang
  std::chrono::seconds allowed_{};                  // how long it may run
  std::chrono::steady_clock::time_point deadline_;  // when it counts as hung
  int terminal_ = -1;  // the pseudo-terminal's master side, while a run's standard error is one

  // The utility copied into the scratch folder, which is made reachable for the
  // unprivileged user (the build folder may not be), and the working folder opened to every
  // user: once a test, so that a test may then take permissions away and no later run
  // changes the folder's times; empty after a failure.
  std::string copy_for_the_unprivileged_user();
  std::string unprivileged_copy_;  // made by the call above
};

// A normal end: exit status 0, nothing on the standard output, and nothing on standard
// error but the line a run tells unasked.
void expect_normal_end(const Outcome& outcome);
// Whether `report` is empty, or the one line that a run which ends well writes unasked
// about a count that is not a plain number or records added at the end of ACCAUTO.DAT
// (the end-to-end tests of that line hold its words).
bool is_quiet_or_told_unasked(std::string_view report);

// A run-time error: its number as the exit status, the report alone on the standard
// error stream, and nothing on the redirected standard output.
void expect_run_error(const Outcome& outcome, int number, std::string_view report);

// A test whose data folder, named with -C, lies beside the working folder: two entries
// that a run on April 10, 2026 changes, and runs with given arguments on that day.
class DataFolderTest : public EndToEnd {
 protected:
  fs::path books() const { return scratch_ / "books"; }

  void make_books() {
    fs::create_directory(books());
    put(books() / "ACCMST.DAT", master_file("2"));
    put(books() / "ACCAUTO.DAT", kEntries);
  }

  // Runs with `arguments` in the working folder on April 10, 2026.
  Outcome run_with(std::vector<std::string> arguments) {
    RunSettings settings = on("2026-04-10");
    settings.arguments = std::move(arguments);
    return run(settings);
  }

  static void put(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }

  const std::string kEntries = entry("05", "ENTRY 1") + entry("15", "ENTRY 2");
  const std::string kStamped = stamped(entry("05", "ENTRY 1"), "04-05-2026", "05 APR 26") +
                               stamped(entry("15", "ENTRY 2"), "03-15-2026", "15 MAR 26");
};

}  // namespace accredate::e2e

#endif  // ACCREDATE_TESTS_E2E_HARNESS_H_
