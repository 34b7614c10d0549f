// The texts printed in place of a run: the help, made from the table of options
// (run/command_line/options.h); the version, with the copyright line and the licence; and
// what a run-time error means (run/errors/error_catalogue.h).
#ifndef ACCREDATE_RUN_REQUEST_INFO_TEXT_H_
#define ACCREDATE_RUN_REQUEST_INFO_TEXT_H_

#include <string>

#include "run/command_line/request.h"

namespace accredate::run {

// The text that `request` asks for, each line ending with a line break.
std::string info_text(const InfoRequest& request);

}  // namespace accredate::run

#endif  // ACCREDATE_RUN_REQUEST_INFO_TEXT_H_
