// A run or a preview as the command line asks for it, from its log to its exit status.
//
// `run_request` refuses a log on the standard output beside a JSON document (status 2,
// nothing opened), opens the log that --log names before anything else (run_log.h; one that
// cannot be opened, or that is a data file, is a refusal on the console and exit status 2,
// with nothing created, read or written), enters the folder that -C names (named_folder.h;
// a refusal again, which the log records), refuses a log that is a data file of that
// folder, makes the run or the preview, adds a run-time error's plain words
// (run/errors/failure_line.h) to its report, with --verbose or when the console is a
// terminal, and appends the log's line once every data file is closed.
#ifndef ACCREDATE_RUN_REQUEST_RUN_REQUEST_H_
#define ACCREDATE_RUN_REQUEST_RUN_REQUEST_H_

#include "platform/platform.h"
#include "run/command_line/request.h"

namespace accredate::run {

// The exit status of `request`, made on `platform`.
int run_request(platform::Platform& platform, const RunRequest& request);

}  // namespace accredate::run

#endif  // ACCREDATE_RUN_REQUEST_RUN_REQUEST_H_
