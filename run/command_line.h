// The command line. A run takes no arguments and ignores any it is given, except that
// --help or --version asks for a text on standard output instead of a run: a user who
// types them in the wrong folder gets an answer, not a new empty ACCAUTO.DAT.
#ifndef ACCREDATE_RUN_COMMAND_LINE_H_
#define ACCREDATE_RUN_COMMAND_LINE_H_

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace accredate::run {

// The text asked for by the first --help or --version among `args` (the arguments after
// the program's name), or nothing when the run should go ahead.
std::optional<std::string> informational_text(std::span<const std::string_view> args);

}  // namespace accredate::run

#endif  // ACCREDATE_RUN_COMMAND_LINE_H_
