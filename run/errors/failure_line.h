// The line in plain words that follows the report of a run-time error where a person reads
// it: what happened, to which file, and what to do.
//
// The file is named by its full path (the folder the run is in, then the file's name),
// and the cause is, by preference, one the utility tells apart by looking at the name
// once the run has failed (error_catalogue.h, KnownCause), with the host's own words for
// its failure after it in brackets; else the host's own words; else what the error number
// means. The remedy is the cause's own, or the error's:
//
//   accredate: "/srv/books/ACCAUTO.DAT": the file is read-only (Permission denied); what to
//   do: clear the file's read-only mark (chmod u+w on Linux; the file's Properties on
//   Windows), then run again
//
// (on one line). A 53 at the opening of ACCAUTO.DAT, which is then created, names the
// folder: only a folder that is gone refuses a new file that way. A step that works on no
// file is named by the step.
#ifndef ACCREDATE_RUN_ERRORS_FAILURE_LINE_H_
#define ACCREDATE_RUN_ERRORS_FAILURE_LINE_H_

#include <string>
#include <string_view>

#include "platform/platform.h"
#include "rt/runtime.h"

namespace accredate::run {

// The line for `error`, met in the folder `folder` (its path from the root, or as the user
// named it), without a line break; the names in it are looked at on `platform`.
std::string failure_line(platform::Platform& platform, const rt::RunError& error,
                         std::string_view folder);

}  // namespace accredate::run

#endif  // ACCREDATE_RUN_ERRORS_FAILURE_LINE_H_
