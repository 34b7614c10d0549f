// The log that --log names: one line appended for every run or preview (README, "Running
// it"): the local date and time the run began, its account (run_account.h) and the exit
// status, with the report's error and site when there was one.
//
// The log is opened before the folder of -C is entered, and refused, with nothing created
// or written, when it cannot be opened, when its name is that of a data file (in any
// letter case and any folder), or when it is a data file of the current folder or of
// -C's. The line is appended with one write once every data file is closed, on a line of
// its own, while the log is held for this run alone; it never passes what one append
// takes whole (PIPE_BUF), so the folder's path may lose its middle. A line not written
// whole, or a log that does not close, gives kLogNotWrittenStatus unless an error or a
// refusal gave the status.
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

// Whether the log `name` is the standard output: kStandardOutputLog, or the system's
// own name of it, /dev/stdout (platform.h's open_log). A JSON document there would
// be followed by the log's line, so the two are refused together.
bool is_standard_output_log(std::string_view name);

// The exit status after a run whose log line could not be written: no run-time error
// has this number, and neither a refusal (2) nor a check (1) gives it.
inline constexpr int kLogNotWrittenStatus = 3;

// The log's line for `account`, with its line break.
std::string log_line(const platform::LocalTime& began, std::string_view account, int status,
                     const std::optional<rt::RunError>& error);

// The log `name`, opened to append to; or the refusal that names it, when it cannot be
// opened or is refused for a data file (nothing is then created, and it is closed).
struct OpenedLog {
  platform::FileHandle handle;
  std::optional<Refusal> refusal;
};
OpenedLog open_named_log(platform::Platform& platform, std::string_view name);

// The log that a request names, open from the start of the run to its end: `handle`, as
// open_named_log opened it. It takes the local time at which the run began.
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

  // Appends the line for `account` and closes the log; the exit status `status` becomes
  // kLogNotWrittenStatus when the line could not be written whole, unless a run-time
  // error or a refusal gave it. A line too long for one append to take whole (a pipe's
  // size) leaves out of its folder's path what it must; one that is too long even so is
  // not written. The console's message starts on a line of its own when the console's last
  // line is still open (`console_line_open`: a report, which ends without a line break);
  // so does the line, when the log is the console.
  int finish(const Account& account, int status, const std::optional<rt::RunError>& error,
             bool console_line_open);

 private:
  platform::Platform& platform_;
  std::string name_;
  platform::FileHandle handle_;
  platform::LocalTime began_;
  bool open_ = true;
};

}  // namespace accredate::run

#endif  // ACCREDATE_RUN_REQUEST_RUN_LOG_H_
