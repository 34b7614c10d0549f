#include "run/command_line/command_line.h"

#include <algorithm>
#include <vector>

#include "rt/calendar.h"
#include "rt/shown_bytes.h"
#include "rt/text_ops.h"
#include "run/command_line/nearest_names.h"
#include "run/command_line/version.h"
#include "run/errors/error_catalogue.h"

namespace accredate::run {
namespace {

// The licence, after the name, the version and the copyright line, as GNU tools give them.
constexpr std::string_view kLicence =
    "License MIT: <https://opensource.org/license/mit>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

constexpr std::string_view kHelp =
    "Usage: accredate [-C DIR] [-v] [--log FILE]\n"
    "       accredate [-C DIR] [-v] [--log FILE] --dry-run [--as-of YYYY-MM-DD]\n"
    "                 [--format text|json]\n"
    "       accredate [-C DIR] [-v] [--log FILE] --check [--as-of YYYY-MM-DD]\n"
    "                 [--format text|json]\n"
    "       accredate --explain N\n"
    "       accredate --help | -h | /? | --version\n"
    "\n"
    "Brings the dates of the automatic entries in ACCAUTO.DAT up to date: each entry\n"
    "is stamped with the most recent month in which its day of the month has been\n"
    "reached, in its MM-DD-YYYY and DD MON YY date fields; every other byte is kept.\n"
    "The number of entries to process is the seventh value of ACCMST.DAT, which is\n"
    "only read. Both files are opened in the current directory, or in DIR with -C;\n"
    "ACCAUTO.DAT is created, empty, when it is missing.\n"
    "\n"
    "A run asks nothing and prints nothing when it succeeds, and exits with status 0.\n"
    "A failure ends it with a one-line report on standard error, such as\n"
    "\"Error 53  at pgm-ctr: 30 \", and exits with the error number (53 here);\n"
    "'accredate --explain 53' tells what it means, where it arises and what to do.\n"
    "A command line with an option not listed here, or with any other argument, is\n"
    "refused with status 2, and says what was probably meant.\n"
    "\n"
    "  -C DIR, --directory=DIR\n"
    "              enters the folder DIR first, then works there as in the current\n"
    "              directory; a folder that cannot be entered is refused with status 2\n"
    "  -v, --verbose\n"
    "              after a run, prints a line that says what it did: the date taken,\n"
    "              the folder and the counts; after a failure, a line that says in\n"
    "              plain words what went wrong and what to do, after the report\n"
    "  --log FILE  appends a line for the run or preview to FILE, creating it: the\n"
    "              local time, the folder, the date taken, the counts, the exit\n"
    "              status and any error; FILE is opened first (before -C), and one\n"
    "              that cannot be opened is refused with status 2; a line that\n"
    "              cannot be written makes the status 3; FILE - is the standard\n"
    "              output, and /dev/stdout and /dev/stderr are the streams\n"
    "  --explain N prints what error N means, the sites where a run can end with it,\n"
    "              and what to do; changes and creates nothing\n"
    "\n"
    "Previews read both files as a run would, but change and create nothing:\n"
    "  --dry-run   prints, for every record a run would process, both date fields\n"
    "              as they are and as a run would write them, then a summary line\n"
    "  --check     prints the summary line alone; exits with status 1 when a run\n"
    "              would create ACCAUTO.DAT or change or add a record, 0 when it\n"
    "              would change nothing\n"
    "  --as-of YYYY-MM-DD\n"
    "              takes that date in place of today's (previews only)\n"
    "  --format text|json\n"
    "              text (the default) or one JSON document of every record and\n"
    "              the summary, in either preview (previews only)\n"
    "\n"
#ifdef _WIN32
    "Windows has no manual page: README.txt, its section \"From a batch file or the\n"
    "Task Scheduler\", and doc\\windows.md beside it in the zip tell the rest.\n";
#else
    "See accredate(1) for the preview's lines, every error number and site.\n";
#endif

Refusal refusal(std::string why) { return {std::move(why)}; }

// The refusal for `why` with `hint` in place of the help, when there is one.
Refusal refusal(std::string why, std::optional<std::string> hint) {
  Refusal refused{std::move(why)};
  if (hint) refused.hint = std::move(*hint);
  return refused;
}

// The names of the long options, without their dashes, for the hint a mistyped one gets.
constexpr std::string_view kLongOptionNames[] = {"help",    "version", "explain", "dry-run",
                                                 "check",   "as-of",   "format",  "directory",
                                                 "verbose", "log"};

// The hint for a long option's name as mistyped (without its dashes), when options are
// near it: "Did you mean --dry-run?".
std::optional<std::string> options_near(std::string_view name) {
  const std::vector<std::string_view> near = nearest_names(name, kLongOptionNames);
  if (near.empty()) return std::nullopt;
  std::string hint = "Did you mean ";
  for (std::size_t k = 0; k < near.size(); ++k) {
    if (k > 0) hint += k + 1 == near.size() ? " or " : ", ";
    hint += "--" + std::string(near[k]);
  }
  return hint + "?";
}

// Whether `arg` begins with a dash other than "-": one of U+2010 to U+2015 or U+2212 in
// UTF-8, or a byte 0x96 or 0x97, which begins no UTF-8 character: the en or em dash of a
// Windows code page, in text pasted from there.
bool begins_with_another_dash(std::string_view arg) {
  if (arg.empty()) return false;
  const auto first = static_cast<unsigned char>(arg[0]);
  if (first == 0x96 || first == 0x97) return true;
  if (arg.starts_with("\xE2\x88\x92")) return true;
  return arg.size() >= 3 && arg.starts_with("\xE2\x80") &&
         static_cast<unsigned char>(arg[2]) >= 0x90 && static_cast<unsigned char>(arg[2]) <= 0x95;
}

// Whether `arg` is a word: neither an option nor anything that looks like one.
bool is_word(std::string_view arg) {
  return arg == "-" || (!arg.starts_with('-') && !begins_with_another_dash(arg));
}

// The short options: a dash and a letter each. Several go together in one argument.
constexpr std::string_view kHelpShort = "-h", kVerboseShort = "-v", kFolderShort = "-C";

// Whether `arg` asks for the help: --help, /?, or short options (-h, -vh) among which
// -h comes before any -C (whose value is the rest).
bool asks_for_help(std::string_view arg) {
  if (arg == "--help" || arg == "/?") return true;
  if (!arg.starts_with('-') || arg.starts_with("--")) return false;
  const std::string_view letters = arg.substr(1, arg.find(kFolderShort[1]) - 1);
  const char flags[] = {kHelpShort[1], kVerboseShort[1], '\0'};
  return letters.find(kHelpShort[1]) != std::string_view::npos &&
         letters.find_first_not_of(flags) == std::string_view::npos;
}

// The hint that `folder` is to be named with -C.
std::string folder_hint(std::string_view folder) {
  return "Did you mean " + std::string(kFolderShort) + " " + rt::shown_name(folder) + "?";
}

// Whether `name` is the name of a long option, in any ASCII case.
bool names_an_option(std::string_view name) {
  return std::ranges::any_of(kLongOptionNames, [name](std::string_view option) {
    return std::ranges::equal(
        name, option, [](char a, char b) { return rt::ascii_lower(a) == rt::ascii_lower(b); });
  });
}

// The refusal of the word `word`, with what it probably meant: the long option when it is
// written "/name" with an option's name (whatever folders the system has), else -C with it
// when it names a folder, else the long options near its name when it is written "/name",
// else the help.
Refusal refuse_word(std::string_view word, const FolderQuery& is_folder) {
  const std::string why = "unexpected argument " + rt::shown_name(word);
  const bool slashed = word.starts_with('/');
  const std::string_view name = slashed ? word.substr(1, word.find('=') - 1) : word;
  if (slashed && names_an_option(name)) return refusal(why, options_near(name));
  if (is_folder(word)) return refusal(why, folder_hint(word));
  if (!slashed) return refusal(why);
  return refusal(why, options_near(name));
}

// Notes `value` as the folder that -C (or --directory) names, unless one is named already
// or it is empty.
std::optional<Refusal> take_folder(std::optional<std::string_view>& folder,
                                   std::string_view value) {
  if (folder) return refusal("-C (--directory) is given more than once");
  if (value.empty()) return refusal("-C (--directory) needs a folder");
  folder = value;
  return std::nullopt;
}

// Reads the short options of args[i], as -v, -C DIR, -CDIR or -vCDIR give them: -v
// sets `verbose`, and -C takes the rest of the argument as its folder, or else the next
// argument unless it begins with "--" (and `i` then moves on to it). A refusal for a
// letter that is no short option, or a folder joined to -C with "=".
std::optional<Refusal> read_short_options(std::span<const std::string_view> args, std::size_t& i,
                                          bool& verbose, std::optional<std::string_view>& folder) {
  const std::string_view arg = args[i];
  for (std::size_t k = 1; k < arg.size(); ++k) {
    if (arg[k] == kVerboseShort[1]) {
      verbose = true;
      continue;
    }
    const std::string why = "unknown option " + rt::shown_name(arg);
    if (arg[k] != kFolderShort[1]) return refusal(why, options_near(arg.substr(1)));
    std::string_view value = arg.substr(k + 1);
    if (value.starts_with('=')) {
      // "=" joins the value of a long option only.
      if (value.size() == 1) return refusal(why);
      return refusal(why, folder_hint(value.substr(1)));
    }
    if (value.empty() && i + 1 < args.size() && !args[i + 1].starts_with("--")) value = args[++i];
    return take_folder(folder, value);
  }
  return std::nullopt;
}

// When args[i] is the long option `name`, its value: the rest of the argument after
// "name=", or else the next argument unless it begins with "--" (and `i` then moves on
// to it). An empty value when none is given; none when args[i] is another argument.
std::optional<std::string_view> value_of_option(std::span<const std::string_view> args,
                                                std::size_t& i, std::string_view name) {
  const std::string_view arg = args[i];
  if (arg.size() > name.size() && arg.starts_with(name) && arg[name.size()] == '=') {
    return arg.substr(name.size() + 1);
  }
  if (arg != name) return std::nullopt;
  if (i + 1 < args.size() && !args[i + 1].starts_with("--")) return args[++i];
  return std::string_view();
}

// The date that `text` writes as YYYY-MM-DD (years 0001 to 9999), when it is one.
std::optional<platform::Date> read_date(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const platform::Date date{rt::value_of_digits(text.substr(0, 4)),
                            rt::value_of_digits(text.substr(5, 2)),
                            rt::value_of_digits(text.substr(8, 2))};
  if (date.year < 1 || !rt::is_day_of_month(date.year, date.month, date.day)) return std::nullopt;
  return date;
}

// The answer to --explain `number`.
Command explain(std::string_view number) {
  if (number.empty()) return refusal("--explain needs an error number, such as 53");
  if (number.find_first_not_of("0123456789") != std::string_view::npos) {
    return refusal("--explain takes an error number, such as 53, not " + rt::shown_name(number));
  }
  const std::string_view digits =
      number.substr(std::min(number.find_first_not_of('0'), number.size()));
  constexpr std::size_t kMostDigits = 3;  // error numbers are below 256
  if (digits.size() <= kMostDigits) {
    if (std::optional<std::string> text = explanation_of(rt::value_of_digits(digits))) {
      return InfoText{std::move(*text)};
    }
  }
  std::string known;
  for (const ErrorEntry& e : error_catalogue()) {
    if (e.sites.empty()) continue;
    known += (known.empty() ? "" : ", ") + std::to_string(static_cast<int>(e.number));
  }
  return refusal("the utility never reports error " + std::string(number) +
                 "; the numbers it reports are " + known);
}

}  // namespace

Command read_command_line(std::span<const std::string_view> args, const FolderQuery& is_folder) {
  for (const std::string_view arg : args) {
    if (asks_for_help(arg)) return InfoText{std::string(kHelp)};
    if (arg == "--version") {
      return InfoText{"accredate " + std::string(kVersionNumber) + "\n" +
                      std::string(kCopyrightLine) + "\n" + std::string(kLicence)};
    }
  }

  std::optional<std::string_view> explained;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (const auto number = value_of_option(args, i, "--explain")) {
      if (explained) return refusal("--explain is given more than once");
      explained = number;
    }
  }
  if (explained) return explain(*explained);

  bool dry_run = false, check = false, verbose = false, options_ended = false;
  std::optional<std::string_view> as_of, format, folder, log;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (options_ended || is_word(arg)) return refuse_word(arg, is_folder);
    if (arg == "--") {
      options_ended = true;  // what follows is words only
    } else if (arg == "--dry-run") {
      dry_run = true;
    } else if (arg == "--check") {
      check = true;
    } else if (arg == "--verbose") {
      verbose = true;
    } else if (const auto file = value_of_option(args, i, "--log")) {
      if (log) return refusal("--log is given more than once");
      if (file->empty()) return refusal("--log needs a file");
      log = file;
    } else if (const auto date = value_of_option(args, i, "--as-of")) {
      if (as_of) return refusal("--as-of is given more than once");
      if (date->empty()) return refusal("--as-of needs a date, written YYYY-MM-DD");
      as_of = date;
    } else if (const auto name = value_of_option(args, i, "--format")) {
      if (format) return refusal("--format is given more than once");
      if (name->empty()) return refusal("--format needs text or json");
      format = name;
    } else if (const auto named = value_of_option(args, i, "--directory")) {
      if (auto refused = take_folder(folder, *named)) return *refused;
    } else if (arg.starts_with("--")) {
      return refusal("unknown option " + rt::shown_name(arg),
                     options_near(arg.substr(2, arg.find('=') - 2)));
    } else if (begins_with_another_dash(arg)) {
      return refusal("unknown option " + rt::shown_name(arg) + ": an option begins with \"-\"");
    } else if (auto refused = read_short_options(args, i, verbose, folder)) {
      return *refused;
    }
  }

  if (dry_run && check) return refusal("--dry-run and --check cannot be used together");
  RunRequest request;
  if (folder) request.folder = std::string(*folder);
  request.verbose = verbose;
  if (log) request.log = std::string(*log);
  std::optional<platform::Date> date;
  if (as_of) {
    if (!dry_run && !check) {
      return refusal("--as-of needs --dry-run or --check: a run always takes today's date");
    }
    date = read_date(*as_of);
    if (!date) {
      return refusal("--as-of takes a date written YYYY-MM-DD, not " + rt::shown_name(*as_of));
    }
  }
  PreviewFormat preview_format = PreviewFormat::text;
  if (format) {
    if (!dry_run && !check) {
      return refusal("--format needs --dry-run or --check: a run prints nothing");
    }
    if (*format == "json") {
      preview_format = PreviewFormat::json;
    } else if (*format != "text") {
      return refusal("--format takes text or json, not " + rt::shown_name(*format));
    }
  }
  if (dry_run || check) {
    request.preview =
        PreviewRequest{dry_run ? PreviewMode::dry_run : PreviewMode::check, date, preview_format};
  }
  return request;
}

}  // namespace accredate::run
