// A request carried out, from its log to its exit status: the log opened first (run_log.h),
// the folder of -C entered (named_folder.h), the run or the preview made, a run-time
// error's plain words (run/errors/failure_line.h) added to its report with --verbose or on
// a terminal, and the log's line appended once every data file is closed. A refusal is a
// message on the console and status 2, with nothing opened after it.
#ifndef ACCREDATE_RUN_REQUEST_RUN_REQUEST_H_
#define ACCREDATE_RUN_REQUEST_RUN_REQUEST_H_

#include "platform/platform.h"
#include "run/command_line/request.h"

namespace accredate::run {

// The exit status of `request`, made on `platform`.
int run_request(platform::Platform& platform, const RunRequest& request);

}  // namespace accredate::run

#endif  // ACCREDATE_RUN_REQUEST_RUN_REQUEST_H_
