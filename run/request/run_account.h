// The account of a run or a preview: what --verbose prints and what --log appends.
//
// The account of a pass names what ran (a run, a dry run or a check), the folder it ran in
// (its path from the root, once -C is entered; when the host cannot tell the path, the
// folder as -C names it, "." without -C), quoted as a preview listing quotes bytes, the
// date the pass
// took (YYYY-MM-DD; "none" when it ended before taking one) and its counts, in the words
// of the preview's summary line (run/pass/entry_verdict.h). A run counts what it did:
//
//   run in "/srv/books", date taken 2026-04-10: records in the pass: 4, changed: 2,
//   added: 1, days not in their month: 1
//
// and a preview says what its summary line says:
//
//   check in "/srv/books", date taken 2026-05-01: records in the pass: 4, would change: 2, ...
//
// The counts are those of the records done before the pass ended, so after a run-time
// error they say how many records were written. A folder that cannot be entered is told
// with the folder the user stands in:
//
//   run in "/home/clerk": not run: cannot enter the folder "gone": there is no such folder
//
// --verbose prints "accredate: " and the account of a run, with a line break, on the
// standard output when the run has ended well; a failure to print it is a run-time error
// at site 190, as for a preview. A preview prints its own summary, so --verbose adds
// nothing to a preview that ends well. After a run-time error, of a run or a preview,
// --verbose adds to the console, after the report, a line break and the plain words of
// the error (error_catalogue.h, plain_words) with their line break.
//
// The log's line is the local date and time at which the run began, the account, and the
// exit status, with the report's error and site when there was one:
//
//   2026-04-10 06:30:00 run in "/srv/books", date taken 2026-04-10: records in the pass: 4,
//   changed: 2, added: 1, days not in their month: 1; exit status 0
//   2026-04-10 06:30:00 run in "/srv/books", date taken none: records in the pass: 0, changed: 0,
//   added: 0, days not in their month: 0; exit status 53, error 53 at site 30
//
// (each on one line) and is appended with one write, after every data file is closed.
// A line that cannot be written whole is a message on the console and exit status
// kLogNotWrittenStatus, unless the run ended with a run-time error, whose number stays the
// status.
#ifndef ACCREDATE_RUN_REQUEST_RUN_ACCOUNT_H_
#define ACCREDATE_RUN_REQUEST_RUN_ACCOUNT_H_

#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "rt/runtime.h"
#include "run/command_line/request.h"
#include "run/pass/pass_account.h"

namespace accredate::run {

// The exit status after a run whose log line could not be written: no run-time error
// has this number, and neither a refusal (2) nor a check (1) gives it.
inline constexpr int kLogNotWrittenStatus = 3;

// The folder the run is in, for its account: the current folder's path, or the folder as
// `request` names it when the host cannot tell the path (`entered`: once it is entered).
std::string folder_of_account(platform::Platform& platform, const RunRequest& request,
                              bool entered);
// The account of the pass that `request` asked for, made in `folder`, without a line break.
std::string account_of(const RunRequest& request, std::string_view folder,
                       const PassAccount& account);
// The account of a request whose folder could not be entered from `folder`: `refusal` is
// the refusal's message.
std::string account_of_refusal(const RunRequest& request, std::string_view folder,
                               std::string_view refusal);

// The log's line for `account`, with its line break.
std::string log_line(const platform::LocalTime& began, std::string_view account, int status,
                     const std::optional<rt::RunError>& error);

}  // namespace accredate::run

#endif  // ACCREDATE_RUN_REQUEST_RUN_ACCOUNT_H_
