// The command line, and the one list of the utility's options: a new option is added
// here, to the help text in command_line.cpp, to the README and to the manual page.
//
// A plain run takes no arguments; these ask for something else, or tell it how:
//   --help (or -h or /?), --version
//                         a text on the standard output instead of a run (the first of
//                         them wins over everything else), so that a user who types them
//                         in the wrong folder gets an answer, not a new ACCAUTO.DAT;
//   --explain N           (or --explain=N) what run-time error N means, where in a run it
//                         can arise and what to do (run/errors/error_catalogue.h), on the standard
//                         output instead of a run; it wins over everything but the above,
//                         and N must be a number the utility reports;
//   --dry-run, --check    a preview (run/preview/preview.h) instead of a run;
//   --as-of YYYY-MM-DD    (or --as-of=YYYY-MM-DD) the date a preview takes in place of
//                         today's; a run always takes the system clock's;
//   --format text|json    (or --format=text|json) how a preview prints: text (the
//                         default) or one JSON document; refused without a preview;
//   -C DIR                (or -CDIR, --directory DIR or --directory=DIR, once) the folder that
//                         the run or the preview enters before anything else; one that
//                         cannot be entered is refused;
//   --verbose, -v         after a run, a line on the standard output that says what it did;
//                         after a run-time error, of a run or a preview, a line of plain
//                         words after the report (run/request/run_account.h);
//   --log FILE            (or --log=FILE, once) a line appended to FILE for the run or the
//                         preview (run/request/run_log.h); FILE is opened before the folder of
//                         -C is entered, so a relative name is taken from the current folder, and
//                         one that cannot be opened is refused, as is one that is a data
//                         file (run_log.h says which); FILE "-" is the standard output;
//   --                    the end of the options: every argument after it is a word.
// Short options go together in one argument, as getopt takes them ("-vC DIR", "-vCDIR");
// "=" joins the value of a long option only. A long option is named in full: one that is
// only the beginning of a name is refused, so that a script keeps its meaning when options
// are added.
//
// Any other argument is refused, so that neither a mistyped option nor a word can start a
// run in the wrong place: one that begins with "-", or with another dash (U+2010 to U+2015
// or U+2212 in UTF-8, or a byte 0x96 or 0x97, which is not UTF-8: the en or em dash of a
// Windows code page, pasted on another host), as an unknown option, and a word (an argument
// that does not begin with a dash, or "-" itself) as an unexpected argument. The refusal
// says what was probably meant: the long options near a mistyped one ("--dryrun", "--chek",
// "--dry"); for a word that names a folder, -C with it; for a word "/name", the long
// options near "--name"; and else the help.
// A refused command line is a message on the console and exit status 2; an argument it
// names is shown quoted and escaped as a preview listing shows bytes, so that no byte of
// it reaches the console as it stands.
#ifndef ACCREDATE_RUN_COMMAND_LINE_COMMAND_LINE_H_
#define ACCREDATE_RUN_COMMAND_LINE_COMMAND_LINE_H_

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "run/command_line/request.h"

namespace accredate::run {

// The help, version or explanation text, to print on the standard output, then exit
// status 0.
struct InfoText {
  std::string text;
};
// A command line, or a request, that is refused: exit status 2 (rt::kNotStartedStatus),
// after the message that run/request/refusals.h makes of it on the console.
struct Refusal {
  std::string reason;  // what is refused and why, such as: unknown option "-x"
  std::string hint = "See 'accredate --help'.";
};
using Command = std::variant<InfoText, Refusal, RunRequest>;

// Whether a folder stands under a name. The command line asks it only of a word that it
// refuses, to say what the word probably meant.
using FolderQuery = std::function<bool(std::string_view)>;

// What `args` (the arguments after the program's name) ask for.
Command read_command_line(std::span<const std::string_view> args, const FolderQuery& is_folder);

}  // namespace accredate::run

#endif  // ACCREDATE_RUN_COMMAND_LINE_COMMAND_LINE_H_
