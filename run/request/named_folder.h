// The folder a run or a preview works in: the one -C names, entered before anything else,
// and worked in as its owner when the superuser runs in another user's folder.
#ifndef ACCREDATE_RUN_REQUEST_NAMED_FOLDER_H_
#define ACCREDATE_RUN_REQUEST_NAMED_FOLDER_H_

#include <optional>

#include "platform/platform.h"
#include "run/command_line/command_line.h"
#include "run/command_line/request.h"

namespace accredate::run {

// Enters the folder that `request` names, if any; else the refusal, nothing changed.
std::optional<Refusal> enter_named_folder(platform::Platform& platform, const RunRequest& request);

// Takes the identity of the current folder's owner for good, when the superuser runs in
// another user's folder (Platform::take_folder_owner_identity); else the refusal, after
// which no data file may be opened.
std::optional<Refusal> work_as_folder_owner(platform::Platform& platform,
                                            const RunRequest& request);

}  // namespace accredate::run

#endif  // ACCREDATE_RUN_REQUEST_NAMED_FOLDER_H_
