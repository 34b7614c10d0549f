// End-to-end tests of what an unattended run leaves: the line that --verbose prints and
// the line that --log appends. Each looks at the data files' bytes too: the log is
// opened before anything else and written after everything else, and neither it nor the
// verbose line ever changes what a run does to the data.

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "harness.h"

namespace accredate::e2e {
namespace {

class EndToEndRunTrace : public DataFolderTest {
 protected:
  // A folder's path from the root as an account shows it, quoted (the scratch folders'
  // names need no escapes).
  static std::string shown(const fs::path& folder) {
    return "\"" + fs::canonical(folder).string() + "\"";
  }

  // The lines of the log at `path`, each checked to begin with the local date and time of
  // the run (the harness's clock starts at noon) and given without them.
  static std::vector<std::string> log_lines(const fs::path& path) {
    const std::optional<std::string> bytes = slurp(path);
    EXPECT_TRUE(bytes) << path << " is missing";
    std::vector<std::string> lines;
    constexpr std::string_view kNoon = "2026-04-10 12:00:0";  // and a digit, and a space
    std::size_t from = 0;
    while (bytes && from < bytes->size()) {
      const std::size_t end = bytes->find('\n', from);
      EXPECT_NE(end, std::string::npos) << "the log ends in a whole line: " << *bytes;
      std::string line = bytes->substr(from, end - from);
      EXPECT_TRUE(line.size() > 20 && line.starts_with(kNoon) && line[18] >= '0' &&
                  line[18] <= '9' && line[19] == ' ')
          << line;
      lines.push_back(line.substr(std::min<std::size_t>(20, line.size())));
      from = end == std::string::npos ? bytes->size() : end + 1;
    }
    return lines;
  }

  // The plain words of a 53 at site 30 in `folder`.
  static std::string missing_master(const fs::path& folder) {
    return "accredate: \"" + (fs::canonical(folder) / "ACCMST.DAT").string() +
           "\": No such file or directory; what to do: run from the folder that holds the "
           "files, or name that folder with -C\n";
  }

  // A folder of books `parts` folders deep, each name `length` letters long, holding the
  // data files of make_books.
  fs::path make_deep_books(int parts, std::size_t length) {
    fs::path deep = scratch_;
    for (int part = 0; part < parts; ++part)
      deep /= std::string(length, static_cast<char>('a' + part));
    fs::create_directories(deep);
    put(deep / "ACCMST.DAT", master_file("2"));
    put(deep / "ACCAUTO.DAT", kEntries);
    return deep;
  }
};

// Runs and previews of several folders append to one log, a line each, in order: a run's
// counts, a preview's summary, a folder that cannot be entered, and a failing run's error
// and site. A relative log is taken from where the user stands, not from the folder of -C.
TEST_F(EndToEndRunTrace, RunsAppendTheirLinesToOneLog) {
  make_books();
  write("ACCMST.DAT", master_file("1"));
  write("ACCAUTO.DAT", entry("20", "HERE"));
  const std::string here = *read("ACCAUTO.DAT");

  expect_normal_end(run_with({"-C", "../books", "--log", "trace.log"}));
  EXPECT_EQ(slurp(books() / "ACCAUTO.DAT"), kStamped);
  const Outcome check = run_with({"--check", "--log=trace.log", "-C", "../books"});
  EXPECT_EQ(check.status, 0);
  EXPECT_EQ(check.output,
            "records in the pass: 2, would change: 0, would be added: 0, days not in their "
            "month: 0, earlier than held: 0, skipping months: 0\n");
  const Outcome dry_run = run_with({"--dry-run", "--as-of", "2026-05-20", "--log", "trace.log"});
  EXPECT_EQ(dry_run.status, 0);
  EXPECT_EQ(run_with({"-C", "../gone", "--log", "trace.log"}).status, 2);
  fs::remove(books() / "ACCMST.DAT");
  expect_run_error(run_with({"--log", "trace.log", "-C", "../books"}), 53, report(53, 30));

  EXPECT_FALSE(fs::exists(books() / "trace.log"));
  EXPECT_EQ(read("ACCAUTO.DAT"), here) << "a preview changes nothing";
  // Each line is long, and written in pieces that the compiler joins.
  // NOLINTBEGIN(bugprone-suspicious-missing-comma)
  // Each names the folder it ran in by its path from the root.
  const std::vector<std::string> expected = {
      "run in " + shown(books()) +
          ", date taken 2026-04-10: records in the pass: 2, changed: 2, "
          "added: 0, days not in their month: 0, skipping months: 2; exit status 0",
      "check in " + shown(books()) +
          ", date taken 2026-04-10: records in the pass: 2, would change: 0, "
          "would be added: 0, days not in their month: 0, earlier than held: 0, skipping "
          "months: 0; exit status 0",
      "dry run in " + shown(work()) +
          ", date taken 2026-05-20: records in the pass: 1, would change: 1, "
          "would be added: 0, days not in their month: 0, earlier than held: 0, skipping "
          "months: 1; exit status 0",
      "run in " + shown(work()) +
          ": not run: cannot enter the folder \"../gone\": there is no such "
          "folder; exit status 2",
      "run in " + shown(books()) +
          ", date taken none: records in the pass: 0, changed: 0, added: 0, "
          "days not in their month: 0, skipping months: 0; exit status 53, error 53 at site 30",
  };
  // NOLINTEND(bugprone-suspicious-missing-comma)
  EXPECT_EQ(log_lines(work() / "trace.log"), expected);
}

// A run's line in the log says how many records skip months against the date they held,
// in the words and by the judgement of the dry run's summary; its --verbose line does not.
TEST_F(EndToEndRunTrace, LogLineOfARunSaysHowManyRecordsSkipMonths) {
  make_books();
  // Held three months back, a record dated today skips February and March; held a month
  // back, one skips none.
  const std::string entries = stamped(entry("05", "THREE BACK"), "01-05-2026", "05 JAN 26") +
                              stamped(entry("15", "ONE BACK"), "02-15-2026", "15 FEB 26");
  put(books() / "ACCAUTO.DAT", entries);

  const Outcome dry_run = run_with({"--check", "-C", "../books"});
  EXPECT_EQ(dry_run.status, 1);
  EXPECT_TRUE(dry_run.output.ends_with(", skipping months: 1\n")) << dry_run.output;

  const Outcome logged = run_with({"-v", "--log", "trace.log", "-C", "../books"});
  EXPECT_EQ(logged.status, 0);
  EXPECT_EQ(logged.report, "");
  const std::string counts = "run in " + shown(books()) +
                             ", date taken 2026-04-10: records in the pass: 2, changed: 2, "
                             "added: 0, days not in their month: 0";
  EXPECT_EQ(logged.output, "accredate: " + counts + "\n");
  EXPECT_EQ(slurp(books() / "ACCAUTO.DAT"),
            stamped(entries.substr(0, 60), "04-05-2026", "05 APR 26") +
                stamped(entries.substr(60), "03-15-2026", "15 MAR 26"));

  // Run again: every record already holds its date, and none skips a month.
  expect_normal_end(run_with({"--log", "trace.log", "-C", "../books"}));
  EXPECT_EQ(log_lines(work() / "trace.log"),
            (std::vector<std::string>{
                counts + ", skipping months: 1; exit status 0",
                "run in " + shown(books()) +
                    ", date taken 2026-04-10: records in the pass: 2, changed: 0, added: 0, "
                    "days not in their month: 0, skipping months: 0; exit status 0"}));
}

// A log that cannot be opened, or that is a data file (by its name, or by being one),
// refuses the run before anything else: nothing is created, read or written, in the
// working folder, in the folder of -C or in the folder the log names.
TEST_F(EndToEndRunTrace, LogThatCannotBeOpenedRefusesTheRunAndTouchesNothing) {
  make_books();
  fs::create_directory(work() / "a-folder");
  ASSERT_EQ(::mkfifo((work() / "unread.fifo").c_str(), 0600), 0);  // nobody reads it
  // A link that another user planted: followed, it would make the run write into the file
  // that user chose.
  write("chosen", "not a log\n");
  fs::create_symlink("chosen", work() / "link.log");
  const bool planted = ::lchown((work() / "link.log").c_str(), 65534, 65534) == 0;
  // Other names of the data files: a hard link and a link of the user's own.
  fs::create_hard_link(books() / "ACCAUTO.DAT", work() / "hard.log");
  fs::create_symlink("../books/ACCMST.DAT", work() / "master.log");
  // The folder the user stands in has a master file of its own, and a second name for it.
  write("ACCMST.DAT", master_file("1"));
  fs::create_hard_link(work() / "ACCMST.DAT", work() / "here.log");
  // The books first: a link in the working folder shows its target's time. Their image is
  // taken last: aging the hard link changes the status time of the file it shares.
  aged_image_of(books());
  const FolderImage before = aged_image_of(work());
  const FolderImage books_before = image_of(books());
  struct Case {
    std::vector<std::string> args;
    std::string why;
  };
  std::vector<Case> cases = {
      {{"--log", "missing/trace.log"},
       "cannot open the log \"missing/trace.log\": there is no such folder"},
      {{"--check", "-C", "../books", "--log=a-folder"},
       "cannot open the log \"a-folder\": it is a folder"},
      {{"--log", "a-folder/"}, "cannot open the log \"a-folder/\": it is a folder"},
      {{"--log", "unread.fifo"},
       "cannot open the log \"unread.fifo\": it is a pipe that nobody reads, or a device "
       "that is not there"},
      // A relative log is taken from where the user stands: there is no books folder here.
      {{"--log", "books/trace.log", "-C", "../books"},
       "cannot open the log \"books/trace.log\": there is no such folder"},
      // A log that is a data file would get a line in its records: even a check would
      // write into it. Its name refuses it in any folder and any letter case, whether the
      // file is there or not, and before -C is tried.
      {{"--check", "-C", "../books", "--log", "../books/ACCAUTO.DAT"},
       "the log \"../books/ACCAUTO.DAT\" has the name of the data file ACCAUTO.DAT"},
      {{"-C", "../books", "--log", "../books/ACCMST.DAT"},
       "the log \"../books/ACCMST.DAT\" has the name of the data file ACCMST.DAT"},
      {{"--check", "--log", "ACCAUTO.DAT"},
       "the log \"ACCAUTO.DAT\" has the name of the data file ACCAUTO.DAT"},
      {{"--log", "accauto.dat", "-C", "missing"},
       "the log \"accauto.dat\" has the name of the data file ACCAUTO.DAT"},
      {{"--log", "ACCMST.DAT", "-C", "missing"},
       "the log \"ACCMST.DAT\" has the name of the data file ACCMST.DAT"},
      {{"--dry-run", "--log", "a-folder/AccMst.Dat"},
       "the log \"a-folder/AccMst.Dat\" has the name of the data file ACCMST.DAT"},
      {{"--check", "--log", "books/ACCMST.DAT"},
       "the log \"books/ACCMST.DAT\" has the name of the data file ACCMST.DAT"},
      // Another name of a data file of the folder the user stands in, or of the one entered.
      {{"--log", "here.log", "-C", "missing"}, "the log \"here.log\" is the data file ACCMST.DAT"},
      {{"--check", "--log", "here.log", "-C", "../books"},
       "the log \"here.log\" is the data file ACCMST.DAT"},
      {{"--log=hard.log", "--dry-run", "-C", "../books"},
       "the log \"hard.log\" is the data file ACCAUTO.DAT"},
      {{"-C", "../books", "-v", "--log", "master.log"},
       "the log \"master.log\" is the data file ACCMST.DAT"},
      {{"--log"}, "--log needs a file"},
      {{"--log", "a.log", "--log", "b.log"}, "--log is given more than once"},
  };
  if (planted)
    cases.push_back(
        {{"-v", "--log", "link.log"}, "cannot open the log \"link.log\": access denied"});
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const Outcome outcome = run_with(c.args);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.output, "");
    EXPECT_EQ(outcome.report, "accredate: " + c.why + "\nSee 'accredate --help'.\n");
    EXPECT_EQ(image_of(work()), before);
    EXPECT_EQ(image_of(books()), books_before);
  }
}

// Runs that start together and share a log leave one whole line each, none empty and
// none glued to another: the log is held from the look at its last byte to the end of the
// append. A folder path of some 2,900 bytes makes long lines, and so a wide window.
TEST_F(EndToEndRunTrace, RunsStartedTogetherLeaveOneWholeLineEach) {
  const fs::path deep = make_deep_books(12, 240);
  RunSettings settings = on("2026-04-10");
  settings.arguments = {"-C", deep.string(), "--log", "shared.log"};
  constexpr int kRuns = 100;
  const std::string ending = "; exit status 0";
  for (int round = 1; round <= 4; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<pid_t> runs;
    runs.reserve(kRuns);
    for (int i = 0; i < kRuns; ++i) runs.push_back(start(settings));
    for (const pid_t pid : runs) EXPECT_EQ(finish(pid).status, 0);
    const std::string log = read("shared.log").value_or("");
    std::size_t lines = 0;
    for (std::size_t from = 0; from < log.size(); ++lines) {
      const std::size_t end = std::min(log.find('\n', from), log.size());
      const std::string_view line = std::string_view(log).substr(from, end - from);
      EXPECT_TRUE(line.starts_with("2026-04-10 12:") && line.ends_with(ending) &&
                  line.find(ending) == line.size() - ending.size())
          << "line " << lines << ": " << line.substr(0, 80) << "...";
      from = end + 1;
    }
    EXPECT_EQ(lines, static_cast<std::size_t>(kRuns * round));
    EXPECT_TRUE(log.ends_with("\n"));
  }
  EXPECT_EQ(slurp(deep / "ACCAUTO.DAT"), kStamped);
}

// Runs in a folder whose path is near the longest a path can be (some 4,000 bytes) write
// to one pipe at once: each line is at most the 4,096 bytes that the pipe takes whole, with
// the middle of the folder's path left out, so that no line is cut or glued to another.
TEST_F(EndToEndRunTrace, LinesToAPipeFitWholeAndNeverMerge) {
  const fs::path deep = make_deep_books(16, 248);
  const fs::path fifo = work() / "trace.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  // Room for every line, so that no run meets a full pipe (whose line would fail, as a
  // pipe without room does) however late this test reads.
  constexpr int kRuns = 30;
  ASSERT_GE(::fcntl(reader, F_SETPIPE_SZ, kRuns * 4096), kRuns * 4096);
  RunSettings settings = on("2026-04-10");
  settings.arguments = {"-C", deep.string(), "--log", "trace.fifo"};
  std::vector<pid_t> runs;
  runs.reserve(kRuns);
  for (int i = 0; i < kRuns; ++i) runs.push_back(start(settings));
  for (const pid_t pid : runs) EXPECT_EQ(finish(pid).status, 0);
  std::string received;
  char block[8192];
  for (ssize_t n; (n = ::read(reader, block, sizeof block)) > 0;) {
    received.append(block, static_cast<std::size_t>(n));
  }
  ::close(reader);
  std::size_t lines = 0;
  for (std::size_t from = 0; from < received.size(); ++lines) {
    const std::size_t end = std::min(received.find('\n', from), received.size());
    const std::string_view line = std::string_view(received).substr(from, end - from);
    EXPECT_LE(line.size() + 1, 4096U);
    EXPECT_TRUE(line.starts_with("2026-04-10 12:") && line.ends_with("; exit status 0") &&
                line.find(" bytes of the path left out) \"") != std::string_view::npos &&
                line.find("2026-04-10 12:", 1) == std::string_view::npos)
        << line.substr(0, 120) << "...";
    from = end + 1;
  }
  EXPECT_EQ(lines, static_cast<std::size_t>(kRuns));
}

// A log may be a standard stream: "-" for the standard output (which the user then asks
// for), and the system's names /dev/stdout and /dev/stderr, also when the stream is a pipe,
// as under cron; the line comes after a preview's listing. A standard output that was
// closed is a log that cannot be opened.
TEST_F(EndToEndRunTrace, LogGoesToAStandardStream) {
  make_books();
  const std::string line_end =
      ", date taken 2026-04-10: records in the pass: 2, changed: 2, added: 0, days not in "
      "their month: 0, skipping months: 2; exit status 0\n";
  struct Case {
    std::vector<std::string> args;
    bool on_error_stream;
  };
  for (const Case& c : {Case{{"--log", "-"}, false}, Case{{"--log=/dev/stdout"}, false},
                        Case{{"--log", "/dev/stderr"}, true}}) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    fs::remove_all(books());
    make_books();
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-C", "../books"});
    const Outcome outcome = run_with(args);
    EXPECT_EQ(outcome.status, 0);
    const std::string& logged = c.on_error_stream ? outcome.report : outcome.output;
    EXPECT_TRUE(logged.starts_with("2026-04-10 12:00:0") &&
                logged.ends_with("run in " + shown(books()) + line_end))
        << logged;
    EXPECT_EQ(c.on_error_stream ? outcome.output : outcome.report, "");
    EXPECT_EQ(slurp(books() / "ACCAUTO.DAT"), kStamped);
  }

  const Outcome listed = run_with({"--dry-run", "--log", "-", "-C", "../books"});
  EXPECT_EQ(listed.status, 0);
  EXPECT_TRUE(listed.output.find("records in the pass: 2, would change: 0") <
              listed.output.find("dry run in "))
      << listed.output;

  // Into a pipe, as cron's mail takes it: the system's link names a pipe, not a file.
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  RunSettings settings = on("2026-04-10");
  settings.arguments = {"--check", "-C", "../books", "--log", "/dev/stdout"};
  settings.output_descriptor = ends[1];
  const Outcome piped = run(settings);
  ::close(ends[1]);
  char received[4096];
  const ssize_t n = ::read(ends[0], received, sizeof received);
  ::close(ends[0]);
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.report, "");
  ASSERT_GT(n, 0);
  EXPECT_NE(std::string_view(received, static_cast<std::size_t>(n)).find("check in "),
            std::string_view::npos);

  // The report's pipe, as cron's mail takes it: the line follows the report (which ends
  // without a line break) on a line of its own.
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  settings = on("2026-04-10");
  settings.arguments = {"-C", "../books", "--log", "/dev/stderr"};
  settings.report_descriptor = ends[1];
  fs::remove(books() / "ACCMST.DAT");
  const Outcome failed = run(settings);
  ::close(ends[1]);
  const ssize_t m = ::read(ends[0], received, sizeof received);
  ::close(ends[0]);
  EXPECT_EQ(failed.status, 53);
  ASSERT_GT(m, 0);
  const std::string_view mailed(received, static_cast<std::size_t>(m));
  EXPECT_TRUE(mailed.starts_with(report(53, 30) + "\n2026-04-10 12:00:0")) << mailed;
  fs::remove_all(books());
  make_books();

  const FolderImage before = aged_image_of(books());
  settings = on("2026-04-10");
  settings.arguments = {"--log", "-", "-C", "../books"};
  settings.closed_streams = {1};
  settings.real_clock = true;  // the clock library would take the closed stream's number
  const Outcome closed = run(settings);
  EXPECT_EQ(closed.status, 2);
  EXPECT_EQ(closed.report, "accredate: cannot open the log \"-\"\nSee 'accredate --help'.\n");
  EXPECT_EQ(image_of(books()), before);
}

// A log line that cannot be written is told on the console and gives status 3 after a
// run that went well; the run's work stands, and a run-time error or a refusal keeps its
// status.
TEST_F(EndToEndRunTrace, LogLineThatCannotBeWrittenIsStatusThree) {
  write("ACCMST.DAT", master_file("2"));
  write("ACCAUTO.DAT", kEntries);
  const std::string full =
      "accredate: the log \"/dev/full\" did not take this run's line: "
      "the medium is full\n";
  const Outcome logged = run_with({"--log", "/dev/full"});
  EXPECT_EQ(logged.status, 3);
  EXPECT_EQ(logged.report, full);
  EXPECT_EQ(read("ACCAUTO.DAT"), kStamped);
  EXPECT_EQ(read("ACCMST.DAT"), master_file("2"));

  const Outcome check = run_with({"--check", "--log", "/dev/full"});
  EXPECT_EQ(check.status, 3) << "not 0: a script must see that the log lacks the line";
  EXPECT_EQ(check.report, full);

  // A refused folder stays a refusal, whose line the log did not take either.
  const Outcome refused = run_with({"-C", "nowhere", "--log", "/dev/full"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.report,
            "accredate: cannot enter the folder \"nowhere\": there is no such folder\nSee "
            "'accredate --help'.\n" +
                full);

  fs::remove(work() / "ACCMST.DAT");
  const Outcome failed = run_with({"--log", "/dev/full"});
  EXPECT_EQ(failed.status, 53);
  EXPECT_EQ(failed.report, report(53, 30) + "\n" + full);
  EXPECT_EQ(read("ACCAUTO.DAT"), kStamped);
}

// A line cut short by a file-size limit (as on a full medium) is status 3, and the next
// run's line starts on a line of its own after it.
TEST_F(EndToEndRunTrace, LineAfterALineCutShortStandsOnItsOwn) {
  write("ACCMST.DAT", master_file("2"));
  write("ACCAUTO.DAT", kEntries);
  RunSettings settings = on("2026-04-10");
  settings.arguments = {"--log", "trace.log"};
  settings.file_size_limit = 150;  // more than the data files, less than the line
  EXPECT_EQ(run(settings).status, 3);
  const std::optional<std::string> cut = read("trace.log");
  ASSERT_TRUE(cut);
  ASSERT_EQ(cut->size(), 150u);
  expect_normal_end(run_with({"--log", "trace.log"}));
  const std::optional<std::string> log = read("trace.log");
  ASSERT_TRUE(log);
  EXPECT_TRUE(log->starts_with(*cut + "\n2026-04-10 12:00:0")) << *log;
  EXPECT_EQ(std::count(log->begin(), log->end(), '\n'), 2);
  EXPECT_TRUE(log->ends_with("; exit status 0\n")) << *log;
}

// A log that is a pipe whose reader has stopped reading, so that it has no room for the
// line, is never waited for: the run's work is done, and the line that could not be
// written is status 3. So for the standard output as the log, a pipe or a socket (as a
// service manager's journal takes it) that blocks.
TEST_F(EndToEndRunTrace, PipeWithoutRoomFailsTheLineInsteadOfHangingTheRun) {
  enum class Log : std::uint8_t { fifo, standard_pipe, standard_socket };
  for (const Log kind : {Log::fifo, Log::standard_pipe, Log::standard_socket}) {
    const bool standard_output = kind != Log::fifo;
    SCOPED_TRACE(kind == Log::fifo            ? "--log trace.fifo"
                 : kind == Log::standard_pipe ? "--log - onto a blocking pipe"
                                              : "--log - onto a blocking socket");
    write("ACCMST.DAT", master_file("2"));
    write("ACCAUTO.DAT", kEntries);
    const fs::path fifo = work() / "trace.fifo";
    fs::remove(fifo);
    int ends[2] = {-1, -1};
    if (kind == Log::standard_pipe) {
      ASSERT_EQ(::pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0);
    } else if (kind == Log::standard_socket) {
      ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends), 0);
    } else {
      ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
      ends[0] = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      ASSERT_GE(ends[0], 0);
      ends[1] = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      ASSERT_GE(ends[1], 0);
    }
    // The reader holds the pipe open and reads nothing; what it was sent fills the pipe.
    const std::string block(4096, 'x');
    while (::write(ends[1], block.data(), block.size()) > 0) {
    }
    RunSettings settings = on("2026-04-10");
    settings.arguments = {"--log", standard_output ? "-" : "trace.fifo"};
    settings.deadline = std::chrono::seconds{5};
    if (standard_output) {
      // The utility's standard output waits when it is full, as a pipe does by default.
      ASSERT_EQ(::fcntl(ends[1], F_SETFL, 0), 0);
      settings.output_descriptor = ends[1];
    }
    const Outcome outcome = run(settings);
    ::close(ends[1]);
    ::close(ends[0]);
    EXPECT_EQ(outcome.status, 3);
    EXPECT_EQ(outcome.report, "accredate: the log \"" + settings.arguments[1] +
                                  "\" did not take this run's line: error 51 (see accredate "
                                  "--explain 51)\n");
    EXPECT_EQ(read("ACCAUTO.DAT"), kStamped);
  }
}

// On a terminal, a failure's report is followed by its plain words on a line of their own,
// unasked: the file by its path, the cause, what to do. Without a terminal the report's
// bytes are as they always were.
TEST_F(EndToEndRunTrace, OnATerminalAFailureNamesItsFileAndCause) {
  struct Case {
    std::string name;
    void (*setup)(const fs::path& books);
    int number;
    int site;
    std::string file;  // the file the line names, in the books' folder
    std::string why;   // the rest of the line
  };
  const Case cases[] = {
      {"ACCMST.DAT missing", [](const fs::path& b) { fs::remove(b / "ACCMST.DAT"); }, 53, 30,
       "ACCMST.DAT",
       "No such file or directory; what to do: run from the folder that holds the files, or "
       "name that folder with -C"},
      {"ACCMST.DAT empty", [](const fs::path& b) { put(b / "ACCMST.DAT", ""); }, 62, 40,
       "ACCMST.DAT",
       "the file is empty (0 bytes); what to do: restore ACCMST.DAT from your backup, or let "
       "the accounts package rebuild it"},
      {"a folder named ACCMST.DAT",
       [](const fs::path& b) {
         fs::remove(b / "ACCMST.DAT");
         fs::create_directory(b / "ACCMST.DAT");
       },
       75, 30, "ACCMST.DAT",
       "a folder has the file's name (Is a directory); what to do: move or rename that folder, "
       "so that the name is the file's again (restore the file from your backup if it is not "
       "in that folder)"},
      {"ACCAUTO.DAT read-only",
       [](const fs::path& b) {
         fs::permissions(b / "ACCAUTO.DAT", fs::perms::owner_read | fs::perms::group_read);
       },
       75, 10, "ACCAUTO.DAT",
       "the file is read-only (Permission denied); what to do: clear the file's read-only mark "
       "(chmod u+w on Linux; the file's Properties on Windows), then run again"},
      {"data files copied in lower case",
       [](const fs::path& b) {
         fs::rename(b / "ACCMST.DAT", b / "accmst.dat");
         fs::rename(b / "ACCAUTO.DAT", b / "accauto.dat");
       },
       53, 30, "ACCMST.DAT",
       "there is no ACCMST.DAT, but there is \"accmst.dat\": the utility reads the upper-case "
       "name only (No such file or directory); what to do: rename \"accmst.dat\" to ACCMST.DAT "
       "(and any other data file to its upper-case name), then run again"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(books());
    make_books();
    c.setup(books());
    RunSettings settings = on("2026-04-10");
    settings.arguments = {"-C", "../books"};
    const Outcome plain = run(settings);
    EXPECT_EQ(plain.status, c.number);
    EXPECT_EQ(plain.report, report(c.number, c.site)) << "no terminal: the report alone";
    settings.console_terminal = true;
    const Outcome seen = run(settings);
    EXPECT_EQ(seen.status, c.number);
    EXPECT_EQ(seen.output, "");
    EXPECT_EQ(seen.report, report(c.number, c.site) + "\naccredate: \"" +
                               (fs::canonical(books()) / c.file).string() + "\": " + c.why + "\n");
  }

  // A folder without ACCMST.DAT where the run fails at ACCAUTO.DAT is not the books': the
  // line names the folder, whatever the failure there.
  fs::remove_all(books());
  make_books();
  fs::remove(books() / "ACCMST.DAT");
  fs::permissions(books() / "ACCAUTO.DAT", fs::perms::owner_read | fs::perms::group_read);
  RunSettings elsewhere = on("2026-04-10");
  elsewhere.arguments = {"-C", "../books", "-v"};
  const Outcome stray = run(elsewhere);
  EXPECT_EQ(stray.status, 75);
  EXPECT_EQ(stray.report, report(75, 10) + "\naccredate: " + shown(fs::canonical(books())) +
                              ": the folder holds no ACCMST.DAT: it is probably not the books' "
                              "folder (Permission denied); what to do: run from the folder "
                              "that holds the files, or name that folder with -C\n");

  // A folder removed under the run: the line names the folder, not a file in it.
  RunSettings gone = on("2026-04-10");
  gone.remove_working_folder = true;
  gone.console_terminal = true;
  const Outcome removed = run(gone);
  EXPECT_EQ(removed.status, 53);
  EXPECT_EQ(removed.report,
            report(53, 10) +
                "\naccredate: the folder the run is in: the folder is gone: it was removed or "
                "renamed after the run began (No such file or directory); what to do: check "
                "where the books' folder is now, and run there or name it with -C\n");
}

// --verbose: after a run, one line on the standard output of what it did; after a
// run-time error, the report as it is and then the error in plain words; a verbose line
// that cannot be printed is error 61 at site 190, after the run's work.
TEST_F(EndToEndRunTrace, VerboseSaysWhatTheRunDidOrWhatWentWrong) {
  make_books();
  const Outcome verbose = run_with({"-v", "-C", "../books"});
  EXPECT_EQ(verbose.status, 0);
  EXPECT_EQ(verbose.report, "");
  EXPECT_EQ(verbose.output, "accredate: run in " + shown(books()) +
                                ", date taken 2026-04-10: records in the pass: 2, "
                                "changed: 2, added: 0, days not in their month: 0\n");
  EXPECT_EQ(slurp(books() / "ACCAUTO.DAT"), kStamped);

  // A preview that ends well prints its summary alone.
  const Outcome check = run_with({"--check", "--verbose", "-C", "../books"});
  EXPECT_EQ(check.status, 0);
  EXPECT_EQ(check.report, "");
  EXPECT_TRUE(check.output.starts_with("records in the pass: 2, would change: 0")) << check.output;

  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--verbose"}, {"--dry-run", "-v"}}) {
    SCOPED_TRACE(::testing::PrintToString(args));
    const Outcome failed = run_with(args);
    EXPECT_EQ(failed.status, 53);
    EXPECT_EQ(failed.output, "");
    EXPECT_EQ(failed.report, report(53, 30) + "\n" + missing_master(work()));
  }

  fs::remove_all(books());
  make_books();
  RunSettings settings = on("2026-04-10");
  settings.arguments = {"-v", "-C", "../books", "--log", "trace.log"};
  settings.output_device = "/dev/full";
  const Outcome unprinted = run(settings);
  EXPECT_EQ(unprinted.status, 61);
  EXPECT_TRUE(unprinted.report.starts_with(report(61, 190) + "\n" +
                                           "accredate: the standard output: the disk is full,"))
      << unprinted.report;
  EXPECT_EQ(slurp(books() / "ACCAUTO.DAT"), kStamped);
  const std::vector<std::string> logged = log_lines(work() / "trace.log");
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_TRUE(
      logged[0].ends_with("changed: 2, added: 0, days not in their month: 0, skipping months: "
                          "2; exit status 61, error 61 at site 190"))
      << logged[0];
}

}  // namespace
}  // namespace accredate::e2e
