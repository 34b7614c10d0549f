// The log that --log names: one line appended for every run or preview (README, "Running
// it"). It is opened before the folder of -C is entered, and refused, with nothing created
// or written, when it cannot be opened (saying why) or is a data file, by its name as
// Windows reads it (log_file_name) or by its file. A log that another program holds
// without sharing it stops nothing: the run is made and its line is lost, as a line not
// written is, so that a program that merely shows the log costs no day's run.
#ifndef ACCREDATE_RUN_REQUEST_RUN_LOG_H_
#define ACCREDATE_RUN_REQUEST_RUN_LOG_H_

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "rt/runtime.h"
#include "run/command_line/command_line.h"

namespace accredate::run {

// The name of the log that is the standard output.
inline constexpr std::string_view kStandardOutputLog = platform::kStandardOutputName;

// Whether the log `name` is the standard output: kStandardOutputLog or /dev/stdout.
bool is_standard_output_log(std::string_view name);

// The file that the log `name` names within its folder, as Windows reduces a path before
// it opens it (so read on any host): after a drive's letter and colon, the last part, where
// "." (or a part of dots and spaces alone) is the folder it is in and ".." passes over the
// part before it; up to any colon (a stream), without trailing dots and spaces. Empty when
// the name ends in a slash or backslash.
std::string_view log_file_name(std::string_view name);

// The exit status after a run whose log line could not be written, which no run-time
// error, refusal or check gives.
inline constexpr int kLogNotWrittenStatus = 3;

// The log's line for `account`, with its line break.
std::string log_line(const platform::LocalTime& began, std::string_view account, int status,
                     const std::optional<rt::RunError>& error);

// The log `name`, opened to append to; or the refusal that names it, leaving nothing open;
// or neither (no handle), when another program holds it.
struct OpenedLog {
  platform::FileHandle handle;
  std::optional<Refusal> refusal;
};
OpenedLog open_named_log(platform::Platform& platform, std::string_view name);

// The log that a request names, open from the start of the run to its end: `handle`, as
// open_named_log opened it, or no handle for a log that another program holds, which
// takes no line. It takes the local time at which the run began.
class RunLog {
 public:
  RunLog(platform::Platform& platform, std::string_view name, platform::FileHandle handle);
  RunLog(const RunLog&) = delete;
  RunLog& operator=(const RunLog&) = delete;
  ~RunLog();

  // The refusal of the log when it is one of the data files of the current folder (the
  // folder of -C, once entered).
  std::optional<Refusal> refuse_on_data_file();

  // The run's account with some bytes of its folder's path left out (run_account.h).
  using Account = std::function<std::string(std::size_t left_out)>;

  // Appends the line for `account`, on a line of its own, while the log is held, and closes
  // the log; `status` becomes kLogNotWrittenStatus when the line could not be written
  // whole, unless a run-time error or a refusal gave it. A line longer than one append
  // takes whole leaves out of its folder's path what it must. `console_line_open`: the
  // console's last line (a report) has no line break yet.
  int finish(const Account& account, int status, const std::optional<rt::RunError>& error,
             bool console_line_open);

 private:
  // Says on the console that the line was not written, and why (nothing when `why` is
  // empty: the console itself refused the line); the exit status.
  int line_lost(std::string_view why, int status, const std::optional<rt::RunError>& error,
                bool console_line_open);

  platform::Platform& platform_;
  std::string name_;
  platform::FileHandle handle_;
  platform::LocalTime began_;
  bool open_ = true;
};

}  // namespace accredate::run

#endif  // ACCREDATE_RUN_REQUEST_RUN_LOG_H_
