#include "run/request/run_request.h"

#include <optional>
#include <string>

#include "files/failure_table.h"
#include "rt/shown_bytes.h"
#include "rt/start.h"
#include "run/errors/error_catalogue.h"
#include "run/preview/preview.h"
#include "run/request/redating_program.h"
#include "run/request/run_account.h"

namespace accredate::run {
namespace {

// The log that a request names, open from the start of the run to its end.
class RunLog {
 public:
  RunLog(platform::Platform& platform, std::string_view name, platform::FileHandle handle)
      : platform_(platform), name_(name), handle_(handle), began_(platform.local_time()) {}
  RunLog(const RunLog&) = delete;
  RunLog& operator=(const RunLog&) = delete;
  ~RunLog() {
    if (open_) platform_.close(handle_);
  }

  // Appends the line for `account` and closes the log; the exit status `status` becomes
  // kLogNotWrittenStatus when the line could not be written whole, unless a run-time
  // error or a refusal gave it.
  int finish(std::string_view account, int status, const std::optional<rt::RunError>& error) {
    std::string line = log_line(began_, account, status, error);
    // A line that an earlier run left cut short (on a full medium) is ended first, so that
    // this one stands on a line of its own.
    if (const std::optional<std::byte> last = platform_.last_byte(handle_);
        last && *last != std::byte{'\n'}) {
      line.insert(0, 1, '\n');
    }
    const platform::Transfer written = platform_.append(handle_, line);
    std::optional<platform::Failure> failure = written.failure;
    const std::optional<platform::Failure> closing = platform_.close(handle_);
    open_ = false;
    if (!failure) failure = closing;
    if (written.count == line.size() && !failure) return status;
    std::string why = "the medium is full";
    if (failure) {
      const std::string number = std::to_string(files::error_number_for(*failure));
      why = "error " + number + " (see accredate --explain " + number + ")";
    }
    // After a report, which ends without a line break, the message is on a line of its own.
    platform_.write_console(std::string(error ? "\n" : "") + "accredate: the log " +
                            rt::shown_bytes(name_) + " did not take this run's line: " + why +
                            "\n");
    return error || status == rt::kNotStartedStatus ? status : kLogNotWrittenStatus;
  }

  // The refusal of the log when it is one of the data files of the current folder.
  std::optional<Refusal> refuse_on_data_file() {
    return refuse_log_on_data_file(platform_, name_, handle_);
  }

 private:
  platform::Platform& platform_;
  std::string name_;
  platform::FileHandle handle_;
  platform::LocalTime began_;
  bool open_ = true;
};

// Makes `program` (a run or a preview), says its run-time error in plain words with
// --verbose, and appends its line to the log when there is one; its exit status.
template <typename Program>
int make(platform::Platform& platform, const RunRequest& request, std::string_view folder,
         std::optional<RunLog>& log, Program& program) {
  const rt::RunEnd end = rt::run_to_end(platform, program);
  if (request.verbose && end.error) {
    platform.write_console("\n" + plain_words(end.error->number, end.error->site) + "\n");
  }
  if (!log) return end.status;
  return log->finish(account_of(request, folder, program.account()), end.status, end.error);
}

}  // namespace

int run_request(platform::Platform& platform, const RunRequest& request) {
  std::optional<RunLog> log;
  if (request.log) {
    const OpenedLog opened = open_named_log(platform, *request.log);
    if (opened.refusal) {
      platform.write_console(opened.refusal->message);
      return rt::kNotStartedStatus;
    }
    log.emplace(platform, *request.log, opened.handle);
  }
  if (const std::optional<Refusal> refusal = enter_named_folder(platform, request)) {
    platform.write_console(refusal->message);
    if (!log) return rt::kNotStartedStatus;
    return log->finish(
        account_of_refusal(request, folder_of_account(platform, request, false), refusal->message),
        rt::kNotStartedStatus, std::nullopt);
  }
  if (log) {
    // Not even a line of its own is written into a data file.
    if (const std::optional<Refusal> refusal = log->refuse_on_data_file()) {
      platform.write_console(refusal->message);
      return rt::kNotStartedStatus;
    }
  }
  // The folder is asked for only when an account names it.
  const std::string folder =
      request.verbose || log ? folder_of_account(platform, request, true) : std::string();
  if (request.preview) {
    PreviewProgram program(*request.preview);
    return make(platform, request, folder, log, program);
  }
  RedatingProgram program(request, folder);
  return make(platform, request, folder, log, program);
}

}  // namespace accredate::run
