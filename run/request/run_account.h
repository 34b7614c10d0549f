// The account of a run or a preview, which --verbose prints and --log appends: what ran,
// the folder, quoted as rt/shown_bytes.h quotes a name, the date the pass took ("none"
// before it took one) and the counts so far in the tally's words:
//   run in "/srv/books", date taken 2026-04-10: records in the pass: 4, changed: 2, ...
#ifndef ACCREDATE_RUN_REQUEST_RUN_ACCOUNT_H_
#define ACCREDATE_RUN_REQUEST_RUN_ACCOUNT_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "run/command_line/command_line.h"
#include "run/command_line/request.h"
#include "run/pass/pass_account.h"

namespace accredate::run {

// The folder the run is in, for its account: the current folder's path, or the folder as
// `request` names it when the host cannot tell the path (`entered`: once it is entered).
std::string folder_of_account(platform::Platform& platform, const RunRequest& request,
                              bool entered);
// Whom an account is for: --verbose's line, or the log's, where a run's account also says
// how many records skip months (CountWords::logged_run).
enum class AccountReader : std::uint8_t { verbose, log };

// The account of the pass of `preview` (none: a run), made in `folder`, for `reader`,
// without a line break. With `left_out`, that many bytes (at most all) are left out of the
// middle of the folder's path, which is then shown as its two ends, each quoted, and the
// number between them: "/srv/bo" (2345 bytes of the path left out) "ks/acme".
std::string account_of(const std::optional<PreviewRequest>& preview, std::string_view folder,
                       const PassAccount& account, AccountReader reader, std::size_t left_out = 0);
// The account of a request for `preview` whose folder could not be entered from `folder`,
// with `left_out` as for account_of.
std::string account_of_refusal(const std::optional<PreviewRequest>& preview,
                               std::string_view folder, const Refusal& refusal,
                               std::size_t left_out = 0);

}  // namespace accredate::run

#endif  // ACCREDATE_RUN_REQUEST_RUN_ACCOUNT_H_
