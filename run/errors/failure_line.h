// The line in plain words that follows the report of a run-time error where a person reads
// it: the file by its full path (or the folder, or the step), the cause, and what to do
// (doc/errors.md, "The error report"). The cause is, by preference, one that looking at the
// names once the run has failed tells apart (KnownCause), with the host's own words for the
// failure in brackets; else the host's own words; else what the error number means.
#ifndef ACCREDATE_RUN_ERRORS_FAILURE_LINE_H_
#define ACCREDATE_RUN_ERRORS_FAILURE_LINE_H_

#include <string>
#include <string_view>

#include "platform/platform.h"
#include "rt/runtime.h"
#include "run/errors/error_catalogue.h"

namespace accredate::run {

// The line for `error`, met in the folder `folder` (its path from the root, or as the user
// named it), without a line break, in the words of `host`; the names in it are looked at on
// `platform`.
std::string failure_line(platform::Platform& platform, const rt::RunError& error,
                         std::string_view folder, Host host = kThisHost);

}  // namespace accredate::run

#endif  // ACCREDATE_RUN_ERRORS_FAILURE_LINE_H_
