#include "run/request/run_request.h"

#include <optional>
#include <string>

#include "rt/shown_bytes.h"
#include "rt/start.h"
#include "run/errors/failure_line.h"
#include "run/preview/preview.h"
#include "run/request/named_folder.h"
#include "run/request/redating_program.h"
#include "run/request/refusals.h"
#include "run/request/run_account.h"
#include "run/request/run_log.h"

namespace accredate::run {
namespace {

// Makes `program` (a run or a preview), says its run-time error in plain words when asked
// (`plain`), and appends its line to the log when there is one; its exit status.
template <typename Program>
int carry_out(platform::Platform& platform, const RunRequest& request, std::string_view folder,
              bool plain, std::optional<RunLog>& log, Program& program) {
  const rt::RunEnd end = rt::run_to_end(platform, program);
  if (plain && end.error) {
    platform.write_console("\n" + failure_line(platform, *end.error, folder) + "\n");
  }
  if (!log) return end.status;
  // The plain words end the report's line.
  return log->finish(
      [&](std::size_t left_out) {
        return account_of(request.preview, folder, program.account(), AccountReader::log, left_out);
      },
      end.status, end.error, end.error && !plain);
}

// Says `refusal` on the console; the exit status.
int refused(platform::Platform& platform, const Refusal& refusal) {
  platform.write_console(refusal_message(refusal));
  return rt::kNotStartedStatus;
}

// Says `refusal` and appends its line to the log, when there is one; the exit status.
// `entered`: whether the folder of -C is the current one.
int refuse_before_the_run(platform::Platform& platform, const RunRequest& request,
                          std::optional<RunLog>& log, const Refusal& refusal, bool entered) {
  if (!log) return refused(platform, refusal);
  platform.write_console(refusal_message(refusal));
  const std::string folder = folder_of_account(platform, request, entered);
  return log->finish(
      [&](std::size_t left_out) {
        return account_of_refusal(request.preview, folder, refusal, left_out);
      },
      rt::kNotStartedStatus, std::nullopt, false);
}

}  // namespace

int run_request(platform::Platform& platform, const RunRequest& request) {
  const bool json = request.preview && request.preview->format == PreviewFormat::json;
  if (json && request.log && is_standard_output_log(*request.log)) {
    return refused(platform,
                   Refusal{"the log " + rt::shown_name(*request.log) +
                           " is the standard output, where --format json prints its document: "
                           "the log's line would follow the document and make it invalid JSON"});
  }
  std::optional<RunLog> log;
  if (request.log) {
    const OpenedLog opened = open_named_log(platform, *request.log);
    if (opened.refusal) return refused(platform, *opened.refusal);
    log.emplace(platform, *request.log, opened.handle);
  }
  if (const std::optional<Refusal> refusal = enter_named_folder(platform, request)) {
    return refuse_before_the_run(platform, request, log, *refusal, false);
  }
  if (log && request.folder) {
    // Not even a line of its own is written into a data file of the folder entered.
    if (const std::optional<Refusal> refusal = log->refuse_on_data_file()) {
      return refused(platform, *refusal);
    }
  }
  // Root's run in a user's folder is her run from here on; the log, opened before, stays
  // open to take its line.
  if (const std::optional<Refusal> refusal = work_as_folder_owner(platform, request)) {
    return refuse_before_the_run(platform, request, log, *refusal, true);
  }
  // A person at a terminal reads a failure's plain words unasked.
  const bool plain = request.verbose || platform.console_is_terminal();
  // The folder is asked for only when an account, the plain words or a JSON document name
  // it, before the run, which may find it gone.
  const std::string folder =
      plain || log || json ? folder_of_account(platform, request, true) : std::string();
  if (request.preview) {
    PreviewProgram program(*request.preview, folder);
    return carry_out(platform, request, folder, plain, log, program);
  }
  std::optional<RunAccounting> accounting;
  if (request.verbose || log) accounting = RunAccounting{request.verbose, log.has_value(), folder};
  RedatingProgram program(accounting);
  return carry_out(platform, request, folder, plain, log, program);
}

}  // namespace accredate::run
