#include "run/request/run_request.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "run/errors/error_catalogue.h"
#include "testing/fake_platform.h"
#include "testing/fixtures.h"

namespace accredate::run {
namespace {

using platform::Failure;
using platform::FakePlatform;
using Call = FakePlatform::Call;
using namespace std::string_literals;

RunRequest logged(std::optional<PreviewRequest> preview = std::nullopt) {
  RunRequest request;
  request.preview = preview;
  request.log = "run.log";
  return request;
}

RunRequest verbose(RunRequest request) {
  request.verbose = true;
  return request;
}

RunRequest with_folder(RunRequest request, std::string folder) {
  request.folder = std::move(folder);
  return request;
}

// The log is opened before the folder is entered and before any data file, and written
// after every data file is closed; a log that cannot be opened or written never changes
// what the run does to the data, and each case ends with the status it documents.
TEST(RunRequest, LogIsOpenedFirstWrittenLastAndItsFailuresHaveTheirStatus) {
  struct Case {
    const char* name;
    RunRequest request;
    std::optional<Call> failing;  // the call of the log that fails (close: the log's)
    bool master = true;
    int status;
    std::string console;
    std::string log;  // none: no log file
  };
  const std::string account =
      "run in \"/srv/books\", date taken 2026-04-10: records in the pass: 1, changed: 1, added: 0, "
      "days not in their month: 0, skipping months: 1";
  const Case cases[] = {
      {"logged run", logged(), std::nullopt, true, 0, "",
       "2026-04-10 06:30:00 " + account + "; exit status 0\n"},
      {"log not held: its line still written", logged(), Call::hold_log, true, 0, "",
       "2026-04-10 06:30:00 " + account + "; exit status 0\n"},
      {"log refused", logged(), Call::open_log, true, 2,
       "accredate: cannot open the log \"run.log\": access denied\nSee 'accredate --help'.\n", ""},
      {"line refused", logged(), Call::append, true, 3,
       "accredate: the log \"run.log\" did not take this run's line: error 75 (see accredate "
       "--explain 75)\n",
       ""},
      {"log does not close", logged(), Call::close, true, 3,
       "accredate: the log \"run.log\" did not take this run's line: error 75 (see accredate "
       "--explain 75)\n",
       "2026-04-10 06:30:00 " + account + "; exit status 0\n"},
      {"folder refused, line refused", with_folder(logged(), "gone"), Call::append, true, 2,
       "accredate: cannot enter the folder \"gone\": there is no such folder\nSee 'accredate "
       "--help'.\naccredate: the log \"run.log\" did not take this run's line: error 75 (see "
       "accredate --explain 75)\n",
       ""},
      {"failing run, line refused", logged(), Call::append, false, 53,
       "\nError 53  at pgm-ctr: 30 \naccredate: the log \"run.log\" did not take this run's line: "
       "error 75 (see accredate --explain 75)\n",
       ""},
      {"failing verbose run, line refused: one line break after the plain words", verbose(logged()),
       Call::append, false, 53,
       "\nError 53  at pgm-ctr: 30 \naccredate: \"/srv/books/ACCMST.DAT\": " +
           std::string(find_error(53)->meaning.on(kThisHost)) +
           "; what to do: run from the folder that holds the "
           "files, or name that folder with -C\naccredate: the log \"run.log\" did not take this "
           "run's "
           "line: error 75 (see accredate --explain 75)\n",
       ""},
      {"failing check", logged(PreviewRequest{PreviewMode::check, std::nullopt}), std::nullopt,
       false, 53, "\nError 53  at pgm-ctr: 30 ",
       "2026-04-10 06:30:00 check in \"/srv/books\", date taken none: records in the pass: 0, "
       "would "
       "change: 0, would be added: 0, days not in their month: 0, earlier than held: 0, "
       "skipping months: 0; exit status 53, error 53 at site 30\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform fake;
    if (c.master) fake.files["ACCMST.DAT"] = fixtures::master_file("1");
    fake.files["ACCAUTO.DAT"] = fixtures::record_for_day("05", 'a');
    const std::string entries = fake.files["ACCAUTO.DAT"];
    const Failure denied = Failure::system(platform::SystemFailure::access_denied);
    if (c.failing == Call::close) {
      // The log is closed last of all: the last file-service call of the same run.
      FakePlatform clean = fake;
      run_request(clean, c.request);
      fake.fail_file_call(clean.file_calls(), denied);
    } else if (c.failing) {
      fake.fail_next(*c.failing, denied);
    }
    EXPECT_EQ(run_request(fake, c.request), c.status);
    EXPECT_EQ(fake.console, c.console);
    EXPECT_EQ(fake.open_handles(), 0u);
    EXPECT_EQ(fake.files.contains("run.log") ? fake.files["run.log"] : "", c.log);
    if (c.failing == Call::open_log) {
      EXPECT_EQ(fake.file_calls(), 1u) << "nothing else is done";
      EXPECT_EQ(fake.files["ACCAUTO.DAT"], entries);
    } else {
      EXPECT_EQ(fake.calls.front().call, Call::open_log);
      const auto append = std::find_if(fake.calls.begin(), fake.calls.end(),
                                       [](const auto& r) { return r.call == Call::append; });
      ASSERT_NE(append, fake.calls.end());
      EXPECT_TRUE(std::none_of(append, fake.calls.end(), [](const auto& r) {
        return r.name == "ACCAUTO.DAT" || r.name == "ACCMST.DAT";
      })) << "the data files are closed before the line is written";
      // Held from before the look at its last byte to its closing after the append.
      std::vector<Call> log_calls;
      for (const auto& r : fake.calls) {
        if (r.name == "run.log" && r.call != Call::open_log && r.call != Call::is_same_file) {
          log_calls.push_back(r.call);
        }
      }
      EXPECT_EQ(log_calls, (std::vector<Call>{Call::whole_append_size, Call::hold_log,
                                              Call::last_byte, Call::append, Call::close}));
    }
  }
}

// A log named as a data file, in any folder and any letter case, is refused before
// anything is opened; a log that is a data file of the current folder under another name
// is refused once opened, before -C is tried: nothing is created, and no line is written
// into a data file, for a run and a preview alike.
TEST(RunRequest, LogThatIsADataFileRefusesTheRun) {
  struct Case {
    std::string log;
    std::string why;
    std::vector<Call> file_calls;
  };
  const std::vector<Call> none;
  const Case cases[] = {
      {"ACCAUTO.DAT", "\"ACCAUTO.DAT\" has the name of the data file ACCAUTO.DAT", none},
      {"accmst.dat", "\"accmst.dat\" has the name of the data file ACCMST.DAT", none},
      {"sub/AccAuto.Dat", "\"sub/AccAuto.Dat\" has the name of the data file ACCAUTO.DAT", none},
      {"C:\\Books\\ACCMST.DAT",
       "\"C:\\Books\\ACCMST.DAT\" has the name of the data file ACCMST.DAT", none},
      // Names that Windows reads as a data file: trailing dots and spaces dropped, a stream
      // of the file, a drive's current folder.
      {"ACCAUTO.DAT.", "\"ACCAUTO.DAT.\" has the name of the data file ACCAUTO.DAT", none},
      {"ACCMST.DAT ", "\"ACCMST.DAT \" has the name of the data file ACCMST.DAT", none},
      {"accauto.dat. .", "\"accauto.dat. .\" has the name of the data file ACCAUTO.DAT", none},
      {"ACCAUTO.DAT::$DATA", "\"ACCAUTO.DAT::$DATA\" has the name of the data file ACCAUTO.DAT",
       none},
      {"sub\\ACCAUTO.DAT.", "\"sub\\ACCAUTO.DAT.\" has the name of the data file ACCAUTO.DAT",
       none},
      {"D:ACCMST.DAT:log", "\"D:ACCMST.DAT:log\" has the name of the data file ACCMST.DAT", none},
      // Windows reduces "X\." and "X\Y\.." to X before it opens (and would create) the log.
      {"books\\ACCMST.DAT\\.", "\"books\\ACCMST.DAT\\.\" has the name of the data file ACCMST.DAT",
       none},
      {"books/ACCAUTO.DAT/.", "\"books/ACCAUTO.DAT/.\" has the name of the data file ACCAUTO.DAT",
       none},
      {"ACCAUTO.DAT. \\.\\x\\..",
       "\"ACCAUTO.DAT. \\.\\x\\..\" has the name of the data file ACCAUTO.DAT", none},
      {"run.log", "\"run.log\" is the data file ACCMST.DAT", {Call::open_log, Call::close}},
  };
  for (const Case& c : cases) {
    for (const bool check : {false, true}) {
      SCOPED_TRACE(c.log + (check ? " --check" : ""));
      FakePlatform fake;
      fake.files["ACCMST.DAT"] = fixtures::master_file("1");
      fake.files["run.log"] = "";
      fake.other_names["run.log"] = "ACCMST.DAT";
      const auto before = fake.files;
      RunRequest request = logged(
          check ? std::optional(PreviewRequest{PreviewMode::check, std::nullopt}) : std::nullopt);
      request.log = c.log;
      request.folder = "gone";  // its refusal's line would be written into the data file
      EXPECT_EQ(run_request(fake, request), 2);
      EXPECT_EQ(fake.console, "accredate: the log " + c.why + "\nSee 'accredate --help'.\n");
      EXPECT_EQ(fake.files, before);
      EXPECT_EQ(fake.open_handles(), 0u);
      std::vector<Call> file_calls;
      for (const auto& record : fake.calls) {
        if (FakePlatform::is_file_service(record.call)) file_calls.push_back(record.call);
      }
      EXPECT_EQ(file_calls, c.file_calls);
    }
  }
}

// A log that another program holds without sharing it stops nothing: the run is made, and
// the console says that its line is lost and why, with status 3 where the run or the check
// ended normally. A lock met at the append says the same.
TEST(RunRequest, LogHeldByAnotherProgramLetsTheRunGoOnAndLosesItsLine) {
  struct Case {
    const char* name;
    RunRequest request;
    Call failing;
    Failure failure;
    bool master;
    int status;
    std::string console;
  };
  const Failure sharing = Failure::system(platform::SystemFailure::sharing_violation, 32);
  const Failure lock = Failure::system(platform::SystemFailure::lock_violation, 33);
  const std::string lost =
      "accredate: the log \"run.log\" did not take this run's line: another program has it open, "
      "or "
      "it takes this command's output (then name the log -): close that program before the next "
      "run\n";
  const Case cases[] = {
      {"run", logged(), Call::open_log, sharing, true, 3, lost},
      {"check that finds a run due", logged(PreviewRequest{PreviewMode::check, std::nullopt}),
       Call::open_log, sharing, true, 3, lost},
      {"failing run", logged(), Call::open_log, sharing, false, 53,
       "\nError 53  at pgm-ctr: 30 \n" + lost},
      {"folder refused", with_folder(logged(), "gone"), Call::open_log, sharing, true, 2,
       "accredate: cannot enter the folder \"gone\": there is no such folder\nSee 'accredate "
       "--help'.\n" +
           lost},
      {"locked at the append", logged(), Call::append, lock, true, 3, lost},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform fake;
    if (c.master) fake.files["ACCMST.DAT"] = fixtures::master_file("1");
    fake.files["ACCAUTO.DAT"] = fixtures::record_for_day("05", 'a');
    FakePlatform clean = fake;
    run_request(clean, RunRequest{c.request.preview, c.request.folder});
    fake.fail_next(c.failing, c.failure);
    EXPECT_EQ(run_request(fake, c.request), c.status);
    EXPECT_EQ(fake.console, c.console);
    EXPECT_EQ(fake.files["ACCAUTO.DAT"], clean.files["ACCAUTO.DAT"]) << "the run is made";
    EXPECT_EQ(fake.files["run.log"], "");
    EXPECT_EQ(fake.open_handles(), 0u);
  }
}

// A log that cannot be opened is refused with the reason, in the host's own words where
// there are none of ours; only the standard output, closed at the start, has no reason.
TEST(RunRequest, RefusedLogSaysWhy) {
  struct Case {
    std::string log;
    Failure failure;
    std::string why;
  };
  using platform::SystemFailure;
  const Case cases[] = {
      {"ACC*", Failure::system(SystemFailure::invalid_name, 123),
       ": Windows allows no file or folder of that name"},
      {"CONIN$", Failure::system(SystemFailure::device_name, 5),
       ": the name is one that Windows keeps for a device"},
      {"/dev/stdout", Failure::system(SystemFailure::other_host_device, 3),
       ": Windows has no /dev/ folder of devices (- is the standard output, NUL a device that "
       "takes any line)"},
      {"\\\\server\\share\\run.log", Failure::device(platform::DeviceFailure::drive_not_ready, 53),
       ": its drive or network path is not there or cannot be reached"},
      {"run.log", Failure::unnamed(1359), ": failure 1359"},
      {"-", Failure::unnamed(9), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.log);
    FakePlatform fake;
    fake.files["ACCMST.DAT"] = fixtures::master_file("1");
    RunRequest request = logged();
    request.log = c.log;
    fake.fail_next(c.log == "-" ? Call::open_stream_log : Call::open_log, c.failure);
    EXPECT_EQ(run_request(fake, request), 2);
    EXPECT_EQ(fake.console, "accredate: cannot open the log \"" + c.log + "\"" + c.why +
                                "\nSee 'accredate --help'.\n");
    EXPECT_FALSE(fake.files.contains("ACCAUTO.DAT"));
  }
}

// Root's run in a user's folder becomes hers once the folder is entered and before any data
// file is looked at, for a run and both previews; when the identity cannot be taken the
// request is refused, the log says so, and no data file is touched.
TEST(RunRequest, FolderOwnersIdentityIsTakenBeforeAnyDataFileOrTheRequestIsRefused) {
  const auto of_data_file = [](const FakePlatform::CallRecord& r) {
    return (r.name == "ACCAUTO.DAT" || r.name == "ACCMST.DAT") && r.call != Call::is_same_file;
  };
  const Failure refused = Failure::system(platform::SystemFailure::access_denied, 1);
  for (const std::optional<PreviewMode> mode :
       {std::optional<PreviewMode>(), std::optional(PreviewMode::dry_run),
        std::optional(PreviewMode::check)}) {
    for (const bool named_folder : {false, true}) {
      for (const bool fails : {false, true}) {
        SCOPED_TRACE(std::string(mode ? name_of(*mode) : "run") + (named_folder ? " -C" : "") +
                     (fails ? ", refused" : ""));
        FakePlatform fake;
        fake.folders.insert("books");
        fake.files["ACCMST.DAT"] = fixtures::master_file("1");
        fake.files["ACCAUTO.DAT"] = fixtures::record_for_day("05", 'a');
        const std::string entries = fake.files["ACCAUTO.DAT"];
        if (fails) fake.fail_next(Call::take_folder_owner_identity, refused);
        RunRequest request =
            logged(mode ? std::optional(PreviewRequest{*mode, std::nullopt}) : std::nullopt);
        if (named_folder) request.folder = "books";
        const int status = run_request(fake, request);
        const auto taken = std::ranges::find(fake.calls, Call::take_folder_owner_identity,
                                             &FakePlatform::CallRecord::call);
        ASSERT_NE(taken, fake.calls.end());
        EXPECT_EQ(std::ranges::count(fake.calls, Call::take_folder_owner_identity,
                                     &FakePlatform::CallRecord::call),
                  1);
        EXPECT_EQ(std::find_if(fake.calls.begin(), taken, of_data_file), taken)
            << "no data file before the identity";
        if (named_folder) {
          EXPECT_NE(std::ranges::find(fake.calls.begin(), taken, Call::enter_folder,
                                      &FakePlatform::CallRecord::call),
                    taken)
              << "the folder is entered first";
        }
        EXPECT_EQ(fake.open_handles(), 0u);
        if (!fails) {
          EXPECT_EQ(status, mode == PreviewMode::check ? 1 : 0);
          EXPECT_NE(std::find_if(taken, fake.calls.end(), of_data_file), fake.calls.end());
          continue;
        }
        const std::string why =
            "cannot take the identity of the owner of " +
            std::string(named_folder ? "the folder \"books\"" : "the current folder") +
            ": failure 1";
        EXPECT_EQ(status, 2);
        EXPECT_EQ(fake.console, "accredate: " + why + "\nSee 'accredate --help'.\n");
        EXPECT_EQ(std::find_if(taken, fake.calls.end(), of_data_file), fake.calls.end())
            << "no data file after the refusal";
        EXPECT_EQ(fake.files["ACCAUTO.DAT"], entries);
        EXPECT_EQ(fake.files["run.log"],
                  "2026-04-10 06:30:00 " + std::string(mode ? name_of(*mode) : "run") +
                      " in \"/srv/books\": not run: " + why + "; exit status 2\n");
      }
    }
  }
}

// A log whose last line was cut short gets a line break before the next line; a log that
// ends in one, or is empty, gets the line alone.
TEST(RunRequest, LineAfterALineCutShortStartsOnALineOfItsOwn) {
  struct Case {
    std::string before;
    std::string separator;
  };
  for (const Case& c : {Case{"", ""}, Case{"2026-04-09 06:30:00 run in\n", ""},
                        Case{"2026-04-09 06:30:00 ru", "\n"}}) {
    SCOPED_TRACE(c.before);
    FakePlatform fake;
    fake.files["ACCMST.DAT"] = fixtures::master_file("1");
    fake.files["ACCAUTO.DAT"] = fixtures::record_for_day("05", 'a');
    fake.files["run.log"] = c.before;
    EXPECT_EQ(run_request(fake, logged()), 0);
    EXPECT_TRUE(fake.files["run.log"].starts_with(c.before + c.separator + "2026-04-10 06:30:00"))
        << fake.files["run.log"];
  }
}

// A log that is the console (a pipe under cron, /dev/stderr, or "-" after 2>&1) gets its
// line on a line of its own after a report, which ends without a line break, and after
// nothing else.
TEST(RunRequest, LineOnTheConsoleStartsOnALineOfItsOwnAfterAReport) {
  struct Case {
    const char* name;
    bool master;
    bool is_console;
    bool verbose;
    std::string separator;
  };
  const Case cases[] = {
      {"a report, then the line", false, true, false, "\n"},
      {"a report, the log elsewhere", false, false, false, ""},
      {"a report ended by its plain words", false, true, true, ""},
      {"no report", true, true, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform fake;
    if (c.master) fake.files["ACCMST.DAT"] = fixtures::master_file("1");
    if (c.is_console) fake.console_file = FakePlatform::kOutputLog;
    RunRequest request;
    request.log = "-";
    request.verbose = c.verbose;
    EXPECT_EQ(run_request(fake, request), c.master ? 0 : 53);
    const std::string& line = fake.files[std::string(FakePlatform::kOutputLog)];
    EXPECT_TRUE(line.starts_with(c.separator + "2026-04-10 06:30:00 run in")) << line;
  }
}

// A line to a pipe is never longer than the pipe takes whole: the middle of the folder's
// path is left out, saying how many bytes, and the rest of the line stands; a line that is
// too long even without the folder is not written, and the console says why.
TEST(RunRequest, LineToAPipeLeavesOutTheMiddleOfTheFolderToFit) {
  const std::string folder = "/srv/" + std::string(300, 'a') + std::string(300, 'z') + "/books";
  struct Case {
    std::string name;
    std::optional<std::size_t> pipe_size;
    std::optional<std::string> entered;  // the folder of -C, which does not exist
    int status;
    std::string shown;  // the folder as the line shows it; none: no line
    std::string console;
  };
  const std::string refused_line =
      "accredate: the log \"run.log\" did not take this run's line: "
      "it is longer than the 300 bytes that the log takes whole\n";
  const std::string tail =
      ", date taken 2026-04-10: records in the pass: 1, changed: 1, added: 0, days not in their "
      "month: 0, skipping months: 1; exit status 0\n";
  // The line in full, and the pipes that take a few bytes less: the words that say how many
  // bytes are left out make the first try longer than the whole line.
  const std::size_t full = ("2026-04-10 06:30:00 run in \"" + folder + "\"" + tail).size();
  const auto cut = [](std::size_t a_and_z, std::size_t left_out) {
    return "\"/srv/" + std::string(a_and_z, 'a') + "\" (" + std::to_string(left_out) +
           " bytes of the path left out) \"" + std::string(a_and_z, 'z') + "/books\"";
  };
  const Case cases[] = {
      {"an ordinary file", std::nullopt, std::nullopt, 0, "\"" + folder + "\"", ""},
      {"a pipe that takes the whole line", full, std::nullopt, 0, "\"" + folder + "\"", ""},
      {"a pipe 1 byte short", full - 1, std::nullopt, 0, cut(282, 36), ""},
      {"a pipe 7 bytes short", full - 7, std::nullopt, 0, cut(279, 42), ""},
      {"a pipe 27 bytes short", full - 27, std::nullopt, 0, cut(269, 62), ""},
      {"a pipe", 300, std::nullopt, 0,
       "\"/srv/" + std::string(46, 'a') + "\" (509 bytes of the path left out) \"" +
           std::string(45, 'z') + "/books\"",
       ""},
      {"a refused -C too long for the pipe", 300, "/" + std::string(400, 'g'), 2, "",
       "accredate: cannot enter the folder \"/" + std::string(400, 'g') +
           "\": there is no such folder\nSee 'accredate --help'.\n" + refused_line},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform fake;
    fake.files["ACCMST.DAT"] = fixtures::master_file("1");
    fake.files["ACCAUTO.DAT"] = fixtures::record_for_day("05", 'a');
    fake.folder_path = folder;
    fake.log_pipe_size = c.pipe_size;
    RunRequest request = logged();
    request.folder = c.entered;
    EXPECT_EQ(run_request(fake, request), c.status);
    EXPECT_EQ(fake.console, c.console);
    const std::string& line = fake.files["run.log"];
    if (c.shown.empty()) {
      EXPECT_EQ(line, "");
      continue;
    }
    EXPECT_EQ(line, "2026-04-10 06:30:00 run in " + c.shown + tail);
    if (c.pipe_size) {
      EXPECT_LE(line.size(), *c.pipe_size);
    }
  }

  // A folder named in letters of two bytes is cut between letters, whatever the count.
  for (std::size_t pipe_size = 300; pipe_size < 310; ++pipe_size) {
    SCOPED_TRACE(pipe_size);
    FakePlatform fake;
    fake.files["ACCMST.DAT"] = fixtures::master_file("1");
    fake.files["ACCAUTO.DAT"] = fixtures::record_for_day("05", 'a');
    std::string letters;
    for (int k = 0; k < 300; ++k) letters += "\xC3\xBC";
    fake.folder_path = "/srv/" + letters + "/books";
    fake.log_pipe_size = pipe_size;
    EXPECT_EQ(run_request(fake, logged()), 0);
    const std::string& line = fake.files["run.log"];
    EXPECT_LE(line.size(), pipe_size);
    EXPECT_NE(line.find(" bytes of the path left out) \"\xC3\xBC"), std::string::npos) << line;
    EXPECT_EQ(line.find("\\x"), std::string::npos) << line;
  }
}

// A JSON document and a log on the standard output cannot share it: the two together are
// refused before anything is opened. A log on another stream, or a listing in text, stays.
TEST(RunRequest, LogOnTheStandardOutputBesideAJsonDocumentIsRefused) {
  struct Case {
    std::string log;
    PreviewFormat format;
    bool refused;
  };
  const Case cases[] = {
      {"-", PreviewFormat::json, true},        {"/dev/stdout", PreviewFormat::json, true},
      {"-", PreviewFormat::text, false},       {"/dev/stderr", PreviewFormat::json, false},
      {"run.log", PreviewFormat::json, false},
  };
  for (const Case& c : cases) {
    for (const PreviewMode mode : {PreviewMode::dry_run, PreviewMode::check}) {
      SCOPED_TRACE(c.log + (c.format == PreviewFormat::json ? " json" : " text"));
      FakePlatform fake;
      fake.files["ACCMST.DAT"] = fixtures::master_file("1");
      fake.files["ACCAUTO.DAT"] = fixtures::record_for_day("05", 'a');
      const auto before = fake.files;
      RunRequest request = logged(PreviewRequest{mode, std::nullopt, c.format});
      request.log = c.log;
      const int status = run_request(fake, request);
      EXPECT_EQ(fake.open_handles(), 0u);
      if (!c.refused) {
        EXPECT_NE(status, 2) << fake.console;
        continue;
      }
      EXPECT_EQ(status, 2);
      EXPECT_EQ(fake.console, "accredate: the log \"" + c.log +
                                  "\" is the standard output, where --format json prints its "
                                  "document: the log's line would follow the document and make "
                                  "it invalid JSON\nSee 'accredate --help'.\n");
      EXPECT_EQ(fake.output, "");
      EXPECT_EQ(fake.files, before);
      EXPECT_EQ(fake.file_calls(), 0u);
    }
  }
}

// --verbose prints the run's account, and a run-time error's plain words after the
// report; a verbose line that the standard output does not take is error 61 at site 190,
// which the log records.
TEST(RunRequest, VerboseLinesAndTheirPrintingFailure) {
  FakePlatform fake;
  fake.files["ACCMST.DAT"] = fixtures::master_file("1");
  fake.files["ACCAUTO.DAT"] = fixtures::record_for_day("05", 'a');
  RunRequest request = logged();
  request.verbose = true;
  fake.output_limit = 10;
  EXPECT_EQ(run_request(fake, request), 61);
  EXPECT_EQ(fake.output, "accredate:");
  EXPECT_TRUE(
      fake.console.starts_with("\nError 61  at pgm-ctr: 190 \naccredate: the standard "
                               "output: the disk is full,"))
      << fake.console;
  EXPECT_TRUE(fake.files["run.log"].ends_with("exit status 61, error 61 at site 190\n"));

  FakePlatform again;
  again.files["ACCMST.DAT"] = fixtures::master_file("1");
  again.files["ACCAUTO.DAT"] = fake.files["ACCAUTO.DAT"];
  request.log.reset();
  // The folder's path, escaped; the name -C gave when the host cannot tell the path.
  again.folder_path = "/srv/\"q\x01";
  EXPECT_EQ(run_request(again, request), 0);
  EXPECT_EQ(again.output,
            "accredate: run in \"/srv/\\\"q\\x01\", date taken 2026-04-10: records in the pass: 1, "
            "changed: 0, added: 0, days not in their month: 0\n");
  again.output.clear();
  again.folder_path.reset();
  again.folders.insert("books");
  request.folder = "books";
  EXPECT_EQ(run_request(again, request), 0);
  EXPECT_TRUE(again.output.starts_with("accredate: run in \"books\", date taken")) << again.output;
}

// A run that accounts for itself says how many records lie past the count and shows a
// count that is not a plain number, learning the first from one look at the file's size:
// those records are never read. A plain run does not even look.
TEST(RunRequest, AccountSaysWhatLiesPastTheCountAndEveryRunTellsADamagedCountOrAddedRecords) {
  struct Case {
    const char* count;
    std::size_t records;
    std::optional<std::string> said;  // what the account adds to its counts (none: not held)
    std::string told;                 // what every run says on the console unasked
  };
  const std::string x5 =
      "accredate: the count of entries in ACCMST.DAT is written \"x5\", not as a plain number, "
      "and was read as 0\n";
  const std::vector<Case> cases = {
      {"1", 1, "", ""},
      {"1", 3, ", records past the count: 2", ""},
      {"x5", 3, ", records past the count: 3, the count in ACCMST.DAT, \"x5\", reads as 0", x5},
      {"-2", 0, ", the count in ACCMST.DAT, \"-2\", reads as 0",
       "accredate: the count of entries in ACCMST.DAT is written \"-2\", not as a plain number, "
       "and was read as 0\n"},
      {"1", 0, std::nullopt,
       "accredate: ACCMST.DAT counts 1 entry but ACCAUTO.DAT held none: 1 new entry, blank but "
       "for its dates, was added at its end\n"},
  };
  const std::string record = fixtures::record_for_day("05", 'a');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    for (const bool accounted : {false, true}) {
      FakePlatform fake;
      fake.files["ACCMST.DAT"] = fixtures::master_file(c.count);
      fake.files["ACCAUTO.DAT"] = std::string();
      for (std::size_t i = 0; i < c.records; ++i) fake.files["ACCAUTO.DAT"] += record;
      RunRequest request = accounted ? logged() : RunRequest{};
      request.verbose = accounted;
      EXPECT_EQ(run_request(fake, request), 0);
      const std::size_t reads = static_cast<std::size_t>(std::ranges::count_if(
          fake.calls, [](const auto& call) { return call.call == Call::read_at; }));
      EXPECT_EQ(reads, c.count == "1"s ? 1u : 0u);
      const std::size_t looks = static_cast<std::size_t>(std::ranges::count_if(
          fake.calls, [](const auto& call) { return call.call == Call::file_size; }));
      EXPECT_EQ(looks, 1u) << "the file's size is asked for once, before the pass";
      EXPECT_EQ(fake.console, c.told);
      if (!accounted || !c.said) continue;
      const std::string counts = c.count == "1"s ? "records in the pass: 1, changed: 1"
                                                 : "records in the pass: 0, changed: 0";
      EXPECT_TRUE(fake.output.find(counts) != std::string::npos) << fake.output;
      EXPECT_TRUE(fake.output.ends_with("days not in their month: 0" + *c.said + "\n"))
          << fake.output;
      const std::string skipping = c.count == "1"s ? "1" : "0";
      EXPECT_TRUE(fake.files["run.log"].ends_with("days not in their month: 0, skipping months: " +
                                                  skipping + *c.said + "; exit status 0\n"))
          << fake.files["run.log"];
    }
  }
}

// A run with a log counts the records whose new date skips months against the date they
// held, as a dry run on the same day judges them, and its line in the log says how many;
// the --verbose line of the same run stays without them.
TEST(RunRequest, LogLineOfARunSaysHowManyRecordsSkipMonths) {
  using fixtures::record;
  // Today is 2026-04-10: day 05 is stamped 04-05-2026, day 20 03-20-2026.
  const std::string entries =
      record("01-05-2026", "05 JAN 26", 'a') +  // February and March skipped
      record("02-05-2026", "05 FEB 26", 'b') +  // March skipped
      record("03-05-2026", "05 MAR 26", 'c') +  // the month before: none skipped
      record("12-20-2025", "20 DEC 25", 'd') +  // January and February skipped
      record("05-05-2026", "05 MAY 26", 'e') +  // later than the new date
      record("1x-05-2026", "05 JAN 26", 'f');   // a held date that does not read as one
  const std::string counts =
      "run in \"/srv/books\", date taken 2026-04-10: records in the pass: 6, changed: 6, "
      "added: 0, days not in their month: 0";
  FakePlatform fake;
  fake.files["ACCMST.DAT"] = fixtures::master_file("6");
  fake.files["ACCAUTO.DAT"] = entries;

  ASSERT_EQ(run_request(fake, logged(PreviewRequest{PreviewMode::dry_run, std::nullopt})), 0);
  EXPECT_TRUE(
      fake.files["run.log"].ends_with("earlier than held: 1, skipping months: 3; exit status 0\n"))
      << fake.files["run.log"];
  fake.files.erase("run.log");
  fake.output.clear();

  ASSERT_EQ(run_request(fake, verbose(logged())), 0);
  EXPECT_EQ(fake.output, "accredate: " + counts + "\n");
  EXPECT_EQ(fake.files["run.log"],
            "2026-04-10 06:30:00 " + counts + ", skipping months: 3; exit status 0\n");

  // Run again, every record holds its new date: none skips a month.
  fake.files.erase("run.log");
  ASSERT_EQ(run_request(fake, logged()), 0);
  EXPECT_EQ(fake.files["run.log"],
            "2026-04-10 06:30:00 run in \"/srv/books\", date taken 2026-04-10: records in the "
            "pass: 6, changed: 0, added: 0, days not in their month: 0, skipping months: 0; exit "
            "status 0\n");
}

}  // namespace
}  // namespace accredate::run
