// How a refusal (run/command_line/command_line.h) reaches the console, and the words that
// say why the host refused a name.
#ifndef ACCREDATE_RUN_REQUEST_REFUSALS_H_
#define ACCREDATE_RUN_REQUEST_REFUSALS_H_

#include <string>
#include <string_view>

#include "platform/platform.h"
#include "run/command_line/command_line.h"

namespace accredate::run {

// The console's message for `refusal`: its reason and its hint, each on a line.
std::string refusal_message(const Refusal& refusal);

// Why `failure` refused a name: the words after the name in a refusal, such as ": access
// denied"; none when the failure tables give no reason a user can act on.
std::string_view reason_of(const platform::Failure& failure);

}  // namespace accredate::run

#endif  // ACCREDATE_RUN_REQUEST_REFUSALS_H_
