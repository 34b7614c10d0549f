// The utility's options, a row each: the one home of their names, of what each sets and of
// their lines in --help. The manual page's OPTIONS tell the rest, and a test holds it, the
// README and the help to this table.
#ifndef ACCREDATE_RUN_COMMAND_LINE_OPTIONS_H_
#define ACCREDATE_RUN_COMMAND_LINE_OPTIONS_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "run/command_line/request.h"

namespace accredate::run {

// What the arguments ask, as the pass over them reads them: the fields of the request that
// an option sets as it stands, and what is judged once the pass is over.
struct Asked : RunRequest {
  std::optional<InfoKind> answer;  // the first of --help and --version
  std::optional<std::string> explain;
  bool dry_run = false, check = false;
  std::optional<std::string> as_of, format;
};

// Where an option belongs in the help and usage lines, and what it can be given with.
enum class OptionRole : std::uint8_t {
  answer,        // a text in place of anything else: --help, --version
  explain,       // a text in place of a run, given alone
  run,           // with a run or a preview
  preview_mode,  // a preview in place of a run, one of them at most
  preview,       // with a preview only
};

struct Option {
  std::string_view name;        // the long name, without its dashes
  char letter = '\0';           // the short form's letter; none: '\0'
  std::string_view value = {};  // the value's name in the help ("DIR"); a flag has none
  OptionRole role = OptionRole::run;
  // What it sets: a flag's field, a value's field (given once at most), or a text asked.
  std::variant<bool Asked::*, std::optional<std::string> Asked::*, InfoKind> sets = {};
  std::string_view needs = {};            // what its value must be: "--log needs a file"
  std::string_view without_preview = {};  // why a run refuses an option of a preview
  std::string_view also = {};             // another spelling of the whole argument ("/?")
  std::string_view help = {};             // its lines in --help, without their indent
};

// Every option, in the order in which the nearest names of a mistyped one are listed.
std::span<const Option> option_table();

// The option of that long name (written without its dashes); none when there is none.
const Option* find_option(std::string_view name);

// How a message names `option`: "--log", or "-C (--directory)" for one with a short form.
std::string named(const Option& option);

}  // namespace accredate::run

#endif  // ACCREDATE_RUN_COMMAND_LINE_OPTIONS_H_
