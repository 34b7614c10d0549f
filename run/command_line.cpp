#include "run/command_line.h"

#include <optional>

#include "run/calendar.h"

#ifndef ACCREDATE_VERSION
#define ACCREDATE_VERSION "unknown"
#endif

namespace accredate::run {
namespace {

// The name and version, the copyright and the licence, as GNU tools give them.
constexpr std::string_view kVersion =
    "accredate " ACCREDATE_VERSION "\n" ACCREDATE_COPYRIGHT
    "\n"
    "License MIT: <https://opensource.org/license/mit>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

constexpr std::string_view kHelp =
    "Usage: accredate\n"
    "       accredate --dry-run [--as-of YYYY-MM-DD] [--format text|json]\n"
    "       accredate --check [--as-of YYYY-MM-DD] [--format text|json]\n"
    "       accredate --help | --version\n"
    "\n"
    "Brings the dates of the automatic entries in ACCAUTO.DAT up to date: each entry\n"
    "is stamped with the most recent month in which its day of the month has been\n"
    "reached, in its MM-DD-YYYY and DD MON YY date fields; every other byte is kept.\n"
    "The number of entries to process is the seventh value of ACCMST.DAT, which is\n"
    "only read. Both files are opened in the current directory; ACCAUTO.DAT is\n"
    "created, empty, when it is missing.\n"
    "\n"
    "A run asks nothing and prints nothing when it succeeds, and exits with status 0.\n"
    "A failure ends it with a one-line report on standard error, such as\n"
    "\"Error 53  at pgm-ctr: 30 \", and exits with the error number (53 here).\n"
    "A command line with an option not listed here is refused with status 2.\n"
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
    "See accredate(1) for the preview's lines, every error number and site.\n";

constexpr std::string_view kSeeHelp = "See 'accredate --help'.\n";

Refusal refusal(std::string_view why) {
  return {"accredate: " + std::string(why) + "\n" + std::string(kSeeHelp)};
}

// Whether `arg` is option `name`, alone or joined to its value by "=".
bool names_option(std::string_view arg, std::string_view name) {
  return arg == name ||
         (arg.starts_with(name) && arg.size() > name.size() && arg[name.size()] == '=');
}

// The value of option `name` at args[i], moving i past it: after "=", or the next argument
// unless that is another option. None when it is missing.
std::optional<std::string_view> option_value(std::span<const std::string_view> args, std::size_t& i,
                                             std::string_view name) {
  if (args[i] != name) return args[i].substr(name.size() + 1);
  if (i + 1 < args.size() && !args[i + 1].starts_with("--")) return args[++i];
  return std::nullopt;
}

// The date that `text` writes as YYYY-MM-DD (years 0001 to 9999), when it is one.
std::optional<platform::Date> read_date(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const platform::Date date{value_of_digits(text.substr(0, 4)), value_of_digits(text.substr(5, 2)),
                            value_of_digits(text.substr(8, 2))};
  if (date.year < 1 || !is_day_of_month(date.year, date.month, date.day)) return std::nullopt;
  return date;
}

}  // namespace

Command read_command_line(std::span<const std::string_view> args) {
  for (const std::string_view arg : args) {
    if (arg == "--help") return InfoText{std::string(kHelp)};
    if (arg == "--version") return InfoText{std::string(kVersion)};
  }

  bool dry_run = false, check = false;
  std::optional<std::string_view> as_of, format;
  constexpr std::string_view kAsOf = "--as-of", kFormat = "--format";
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--dry-run") {
      dry_run = true;
    } else if (arg == "--check") {
      check = true;
    } else if (names_option(arg, kAsOf)) {
      if (as_of) return refusal("--as-of is given more than once");
      as_of = option_value(args, i, kAsOf);
      if (!as_of) return refusal("--as-of needs a date, written YYYY-MM-DD");
    } else if (names_option(arg, kFormat)) {
      if (format) return refusal("--format is given more than once");
      format = option_value(args, i, kFormat);
      if (!format) return refusal("--format needs text or json");
    } else if (arg.starts_with('-') && arg != "-" && arg != "--") {
      return refusal("unknown option '" + std::string(arg) + "'");
    }
  }

  if (dry_run && check) return refusal("--dry-run and --check cannot be used together");
  std::optional<platform::Date> date;
  if (as_of) {
    if (!dry_run && !check) {
      return refusal("--as-of needs --dry-run or --check: a run always takes today's date");
    }
    date = read_date(*as_of);
    if (!date) {
      return refusal("--as-of takes a date written YYYY-MM-DD, not '" + std::string(*as_of) + "'");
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
      return refusal("--format takes text or json, not '" + std::string(*format) + "'");
    }
  }
  if (!dry_run && !check) return PlainRun{};
  return PreviewRequest{dry_run ? PreviewMode::dry_run : PreviewMode::check, date, preview_format};
}

}  // namespace accredate::run
