/*
 * Asks the platform to change folder only when the request names one, and words a failure as a
 * refusal.
 */
#include "run/request/named_folder.h"

#include <string>

#include "rt/shown_bytes.h"
#include "run/request/refusals.h"

namespace accredate::run {

std::optional<Refusal> enter_named_folder(platform::Platform& platform, const RunRequest& request) {
  if (!request.folder) return std::nullopt;
  const std::optional<platform::Failure> failure = platform.enter_folder(*request.folder);
  if (!failure) return std::nullopt;
  // A failure that has no reason text ends the message at the name.
  return Refusal{"cannot enter the folder " + rt::shown_name(*request.folder) +
                 std::string(reason_of(*failure))};
}

}  // namespace accredate::run
