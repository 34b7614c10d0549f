// The folder that -C names, entered before anything else of a run or a preview.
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

}  // namespace accredate::run

#endif  // ACCREDATE_RUN_REQUEST_NAMED_FOLDER_H_
