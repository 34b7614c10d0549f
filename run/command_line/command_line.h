// The command line read into what it asks for: one pass over the arguments, as getopt reads
// them, with the options of options.h. An option's value is the next argument whatever it
// looks like, and "--" ends the options. --help and --version anywhere win over everything
// else; anything else that cannot be carried out as it stands (an unknown option, a word,
// a value given twice, --explain beside another option) is refused, saying what was
// probably meant. The manual page (doc/accredate.1) tells each option and refusal.
#ifndef ACCREDATE_RUN_COMMAND_LINE_COMMAND_LINE_H_
#define ACCREDATE_RUN_COMMAND_LINE_COMMAND_LINE_H_

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "run/command_line/request.h"

namespace accredate::run {

// A command line or request refused: status 2, after refusals.h's message on the console.
struct Refusal {
  std::string reason;  // what is refused and why, such as: unknown option "-x"
  std::string hint = "See 'accredate --help'.";
};
using Command = std::variant<InfoRequest, Refusal, RunRequest>;

// Whether a folder stands under a name: asked only of a refused word, for the hint.
using FolderQuery = std::function<bool(std::string_view)>;

// What `args` (the arguments after the program's name) ask for.
Command read_command_line(std::span<const std::string_view> args, const FolderQuery& is_folder);

}  // namespace accredate::run

#endif  // ACCREDATE_RUN_COMMAND_LINE_COMMAND_LINE_H_
