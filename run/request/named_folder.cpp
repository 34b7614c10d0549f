/*
 * Enters the working folder and takes its owner's identity through the platform, wording a failure
 * of either as a refusal; the second step acts on the current folder, so it must come after the
 * first.
 */
#include "run/request/named_folder.h"

#include <string>

#include "rt/shown_bytes.h"
#include "run/request/refusals.h"

namespace accredate::run {

// No refusal means carry on, which is also the answer when no folder was named and the platform is
// not called.
std::optional<Refusal> enter_named_folder(platform::Platform& platform, const RunRequest& request) {
  if (!request.folder) return std::nullopt;
  const std::optional<platform::Failure> failure = platform.enter_folder(*request.folder);
  if (!failure) return std::nullopt;
  return Refusal{"cannot enter the folder " + rt::shown_name(*request.folder) +
                 std::string(reason_of(*failure))};
}

std::optional<Refusal> work_as_folder_owner(platform::Platform& platform,
                                            const RunRequest& request) {
  const std::optional<platform::Failure> failure = platform.take_folder_owner_identity();
  if (!failure) return std::nullopt;
  // The host's own words: no failure of a name is the cause here.
  const std::string why = platform.failure_text(failure->native);
  // When the platform has no text for the error, the colon goes too and the message ends at the
  // folder.
  return Refusal{"cannot take the identity of the owner of " +
                 (request.folder ? "the folder " + rt::shown_name(*request.folder)
                                 : std::string("the current folder")) +
                 (why.empty() ? "" : ": " + why)};
}

}  // namespace accredate::run
