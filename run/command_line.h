// The command line, and the one list of the utility's options: a new option is added
// here, to the help text in command_line.cpp, to the README and to the manual page.
//
// A plain run takes no arguments and ignores those it is given, with these exceptions:
//   --help, --version     a text on the standard output instead of a run (the first of
//                         them wins over everything else), so that a user who types them
//                         in the wrong folder gets an answer, not a new ACCAUTO.DAT;
//   --dry-run, --check    a preview (preview.h) instead of a run;
//   --as-of YYYY-MM-DD    (or --as-of=YYYY-MM-DD) the date a preview takes in place of
//                         today's; a run always takes the system clock's;
//   --format text|json    (or --format=text|json) how a preview prints: text (the
//                         default) or one JSON document; refused without a preview;
//   any other argument that begins with "-" (except "-" and "--" themselves) is refused,
//   so that a mistyped preview option cannot start a run.
// A refused command line is a one-line message on the console and exit status 2.
#ifndef ACCREDATE_RUN_COMMAND_LINE_H_
#define ACCREDATE_RUN_COMMAND_LINE_H_

#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "run/preview.h"

namespace accredate::run {

struct PlainRun {};
// The help or version text, to print on the standard output, then exit status 0.
struct InfoText {
  std::string text;
};
// A message (with its line break) to write on the console, then exit status 2
// (rt::kNotStartedStatus).
struct Refusal {
  std::string message;
};

using Command = std::variant<PlainRun, InfoText, Refusal, PreviewRequest>;

// What `args` (the arguments after the program's name) ask for.
Command read_command_line(std::span<const std::string_view> args);

}  // namespace accredate::run

#endif  // ACCREDATE_RUN_COMMAND_LINE_H_
