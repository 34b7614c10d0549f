// The folder a run or a preview works in: the one -C names, entered before anything else,
// and worked in as its owner when the superuser runs in another user's folder.
#ifndef ACCREDATE_RUN_REQUEST_NAMED_FOLDER_H_
#define ACCREDATE_RUN_REQUEST_NAMED_FOLDER_H_

#include <optional>

#include "platform/platform.h"
#include "run/command_line/command_line.h"
#include "run/command_line/request.h"

namespace accredate::run {

// Enters the folder that `request` names, when it names one. None when the run can begin;
// else the refusal that names the folder, and the current folder is as it was.
std::optional<Refusal> enter_named_folder(platform::Platform& platform, const RunRequest& request);

// Takes the identity of the current folder's owner for the rest of the process, when the
// superuser runs in another user's folder (Platform::take_folder_owner_identity). None when
// the run can begin; else the refusal that names the folder, and no data file may be opened.
std::optional<Refusal> work_as_folder_owner(platform::Platform& platform,
                                            const RunRequest& request);

}  // namespace accredate::run

#endif  // ACCREDATE_RUN_REQUEST_NAMED_FOLDER_H_
