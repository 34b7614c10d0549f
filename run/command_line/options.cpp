#include "run/command_line/options.h"

#include <algorithm>

namespace accredate::run {
namespace {

using Role = OptionRole;

constexpr Option kOptions[] = {
    {.name = "help", .letter = 'h', .role = Role::answer, .sets = InfoKind::help, .also = "/?"},
    {.name = "version", .role = Role::answer, .sets = InfoKind::version},
    {.name = "explain",
     .value = "N",
     .role = Role::explain,
     .sets = &Asked::explain,
     .needs = "an error number, such as 53",
     .help = "prints what error N means, the sites where a run can end with it,\n"
             "and what to do; changes and creates nothing"},
    {.name = "dry-run",
     .role = Role::preview_mode,
     .sets = &Asked::dry_run,
     .help = "prints, for every record a run would process, both date fields\n"
             "as they are and as a run would write them, then a summary line"},
    {.name = "check",
     .role = Role::preview_mode,
     .sets = &Asked::check,
     .help = "prints the summary line alone; exits with status 1 when a run\n"
             "would create ACCAUTO.DAT or change or add a record, 0 when it\n"
             "would change nothing"},
    {.name = "as-of",
     .value = "YYYY-MM-DD",
     .role = Role::preview,
     .sets = &Asked::as_of,
     .needs = "a date, written YYYY-MM-DD",
     .without_preview = "a run always takes today's date",
     .help = "takes that date in place of today's (previews only)"},
    {.name = "format",
     .value = "text|json",
     .role = Role::preview,
     .sets = &Asked::format,
     .needs = "text or json",
     .without_preview = "a run prints nothing",
     .help = "text (the default) or one JSON document of every record and\n"
             "the summary, in either preview (previews only)"},
    {.name = "directory",
     .letter = 'C',
     .value = "DIR",
     .sets = &Asked::folder,
     .needs = "a folder",
     .help = "enters the folder DIR first, then works there as in the current\n"
             "directory; a folder that cannot be entered is refused with status 2"},
    {.name = "verbose",
     .letter = 'v',
     .sets = &Asked::verbose,
     .help = "after a run, prints a line that says what it did: the date taken,\n"
             "the folder and the counts; after a failure, a line that says in\n"
             "plain words what went wrong and what to do, after the report"},
    {.name = "log",
     .value = "FILE",
     .sets = &Asked::log,
     .needs = "a file",
     .help = "appends a line for the run or preview to FILE, creating it: the\n"
             "local time, the folder, the date taken, the counts, the exit\n"
             "status and any error; FILE is opened first (before -C), and one\n"
             "that cannot be opened is refused with status 2; a line that\n"
             "cannot be written makes the status 3; FILE - is the standard\n"
#ifdef _WIN32
             // Windows has no names of its own for the standard streams.
             "output"},
#else
             "output, and /dev/stdout and /dev/stderr are the streams"},
#endif
};

}  // namespace

std::span<const Option> option_table() { return kOptions; }

const Option* find_option(std::string_view name) {
  const auto* found = std::ranges::find(kOptions, name, &Option::name);
  return found == std::end(kOptions) ? nullptr : found;
}

std::string named(const Option& option) {
  std::string long_form = "--" + std::string(option.name);
  if (option.letter == '\0') return long_form;
  return "-" + std::string(1, option.letter) + " (" + long_form + ")";
}

}  // namespace accredate::run
