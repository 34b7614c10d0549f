// A run or a preview as the command line asks for it, from its log to its exit status.
//
// `run_request` opens the log that --log names before anything else (one that cannot be
// opened is a refusal on the console and exit status 2, with nothing created, read or
// written), takes the local time, enters the folder that -C names (a refusal again, which
// the log records), refuses a log that is ACCAUTO.DAT or ACCMST.DAT of that folder (under
// any name or link; no line is written into it), makes the run or the preview, adds the plain words
// of --verbose to a run-time error's report, and appends the log's line once every data file is
// closed (run_account.h tells the lines and the status when the log's line cannot be written).
#ifndef ACCREDATE_RUN_REQUEST_RUN_REQUEST_H_
#define ACCREDATE_RUN_REQUEST_RUN_REQUEST_H_

#include "platform/platform.h"
#include "run/command_line/command_line.h"

namespace accredate::run {

// The exit status of `request`, made on `platform`.
int run_request(platform::Platform& platform, const RunRequest& request);

}  // namespace accredate::run

#endif  // ACCREDATE_RUN_REQUEST_RUN_REQUEST_H_
