/*
 * Turns the arguments into one Command in three passes: help or version first, then --explain,
 * then the options of runs and previews. An answer found in one pass returns at once, so the next
 * is reached only when the earlier ones found nothing. Option values stay views into the arguments
 * until the final checks copy what a RunRequest keeps. The last three functions carry out parts of
 * such a request through the platform: they enter the folder, open the log, and compare the open
 * log with the data files.
 */
#include "run/command_line.h"

#include <algorithm>
#include <initializer_list>

#include "files/auto_entry_record.h"
#include "files/failure_table.h"
#include "files/master_values.h"
#include "rt/error_number.h"
#include "run/calendar.h"
#include "run/error_catalogue.h"
#include "run/preview_listing.h"

#ifndef ACCREDATE_VERSION
// The value has to be a string literal, because kVersion joins it to its neighbours at compile
// time.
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
    "A command line with an option not listed here is refused with status 2.\n"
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
    "              cannot be written makes the status 3\n"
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

constexpr std::string_view kSeeHelp = "See 'accredate --help'.\n";

// Callers pass the bare reason; the program's name, the line break and the pointer to the help are
// added here.
Refusal refusal(std::string_view why) {
  return {"accredate: " + std::string(why) + "\n" + std::string(kSeeHelp)};
}

// Whether `arg` begins with a dash other than "-": one of U+2010 to U+2015 or U+2212 in
// UTF-8, or the en or em dash of the Windows code page (0x96, 0x97).
bool begins_with_another_dash(std::string_view arg) {
  if (arg.empty()) return false;
  // Plain char may be signed, and a negative value would never equal 0x96 or 0x97.
  const auto first = static_cast<unsigned char>(arg[0]);
  if (first == 0x96 || first == 0x97) return true;
  if (arg.starts_with("\xE2\x88\x92")) return true;
  // U+2010 to U+2015 share their first two bytes and differ in the third, 0x90 to 0x95: the en
  // dash, U+2013, is E2 80 93. The length test comes first, so arg[2] exists.
  return arg.size() >= 3 && arg.starts_with("\xE2\x80") &&
         static_cast<unsigned char>(arg[2]) >= 0x90 && static_cast<unsigned char>(arg[2]) <= 0x95;
}

// When args[i] is an option of one of the `names`, its value: the rest of the argument
// after "name=" (for a name that begins with "--"), or else the next argument unless it
// begins with "--" (and `i` then moves on to it). An empty value when none is given; none
// when args[i] is another argument.
std::optional<std::string_view> value_of_option(std::span<const std::string_view> args,
                                                std::size_t& i,
                                                std::initializer_list<std::string_view> names) {
  const std::string_view arg = args[i];
  for (const std::string_view name : names) {
    // The length test keeps arg[name.size()] within the argument. A short name takes no "=", so
    // "-C=DIR" matches nothing here and is refused later as an unknown option.
    if (name.starts_with("--") && arg.size() > name.size() && arg.starts_with(name) &&
        arg[name.size()] == '=') {
      // "--log=notes.txt" gives "notes.txt", and "--log=" gives an empty value, which the caller
      // refuses.
      return arg.substr(name.size() + 1);
    }
    if (arg != name) continue;
    // Moving `i` on keeps the caller's loop from reading the value as an argument of its own. A
    // value with a single dash is accepted: "--log -v" names a file "-v" and does not set verbose.
    if (i + 1 < args.size() && !args[i + 1].starts_with("--")) return args[++i];
    // An empty view says that the option stands there without a value, which callers must tell
    // apart from nullopt, "not this option".
    return std::string_view();
  }
  return std::nullopt;
}

// The date that `text` writes as YYYY-MM-DD (years 0001 to 9999), when it is one.
std::optional<platform::Date> read_date(std::string_view text) {
  // The length is tested first, so positions 4 and 7 exist and the three substr calls below stay
  // in range.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const platform::Date date{value_of_digits(text.substr(0, 4)), value_of_digits(text.substr(5, 2)),
                            value_of_digits(text.substr(8, 2))};
  // The year 0000 has the right shape but is refused. The day is judged against its own year and
  // month, so 2026-02-29 is no date while 2028-02-29 is one.
  if (date.year < 1 || !is_day_of_month(date.year, date.month, date.day)) return std::nullopt;
  return date;
}

// The answer to --explain `number`.
Command explain(std::string_view number) {
  if (number.empty()) return refusal("--explain needs an error number, such as 53");
  // Signs and spaces are refused too: "+53" is not a number here.
  if (number.find_first_not_of("0123456789") != std::string_view::npos) {
    return refusal("--explain takes an error number, such as 53, not " + shown_bytes(number));
  }
  // Leading zeros are dropped, so "053" is looked up as 53. For "000" the search finds nothing,
  // and min turns npos into the length, so substr gives an empty view instead of throwing.
  const std::string_view digits =
      number.substr(std::min(number.find_first_not_of('0'), number.size()));
  constexpr std::size_t kMostDigits = 3;  // error numbers are below 256
  // The digits are counted before they are converted, so a very long number is never turned into
  // an int that could overflow.
  const ErrorEntry* const entry =
      digits.size() <= kMostDigits ? find_error(value_of_digits(digits)) : nullptr;
  // A number that no site can raise (a division by zero, with nothing that divides) is
  // one the utility never reports.
  if (entry != nullptr && !entry->sites.empty()) return InfoText{explanation(*entry)};
  // Lists the numbers in the catalogue's order, leaving out those without sites, just as the test
  // above does.
  std::string known;
  for (const ErrorEntry& e : error_catalogue()) {
    if (e.sites.empty()) continue;
    known += (known.empty() ? "" : ", ") + std::to_string(static_cast<int>(e.number));
  }
  // Only digits are left in `number` by now, so it is quoted as typed, without shown_bytes.
  return refusal("the utility never reports error " + std::string(number) +
                 "; the numbers it reports are " + known);
}

// Why `failure` refused a name: the words after the name in a refusal (none when the
// failure tables give no reason a user can act on).
std::string_view reason_of(const platform::Failure& failure) {
  // These two causes are asked for before the error numbers, whose reasons are broader.
  if (failure.is(platform::SystemFailure::not_a_folder)) return ": it is not a folder";
  if (failure.is(platform::SystemFailure::device_name)) {
    return ": the name is one that Windows keeps for a device";
  }
  switch (files::error_number_for(failure)) {
    case rt::error::file_not_found:
    case rt::error::path_not_found:
      return ": there is no such folder";
    case rt::error::access_denied:
      return ": access denied";
    default:
      // Callers append the result unchanged, so with an empty one the message ends after the name.
      return {};
  }
}

}  // namespace

Command read_command_line(std::span<const std::string_view> args) {
  // Every argument is looked at, even one that would be another option's value: "--log -h" prints
  // the help and opens no log.
  for (const std::string_view arg : args) {
    if (arg == "--help" || arg == "-h" || arg == "/?") return InfoText{std::string(kHelp)};
    if (arg == "--version") return InfoText{std::string(kVersion)};
  }

  std::optional<std::string_view> explained;
  // Other arguments are passed over without being judged, so "--bogus --explain 53" still explains
  // error 53.
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (const auto number = value_of_option(args, i, {"--explain"})) {
      if (explained) return refusal("--explain is given more than once");
      explained = number;
    }
  }
  if (explained) return explain(*explained);

  // The flags may be repeated without harm, while an option with a value is refused the second
  // time, so that no value silently replaces another.
  bool dry_run = false, check = false, verbose = false;
  std::optional<std::string_view> as_of, format, folder, log;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--dry-run") {
      dry_run = true;
    } else if (arg == "--check") {
      check = true;
    } else if (arg == "--verbose" || arg == "-v") {
      verbose = true;
    } else if (const auto file = value_of_option(args, i, {"--log"})) {
      if (log) return refusal("--log is given more than once");
      if (file->empty()) return refusal("--log needs a file");
      log = file;
    } else if (const auto date = value_of_option(args, i, {"--as-of"})) {
      if (as_of) return refusal("--as-of is given more than once");
      if (date->empty()) return refusal("--as-of needs a date, written YYYY-MM-DD");
      as_of = date;
    } else if (const auto name = value_of_option(args, i, {"--format"})) {
      if (format) return refusal("--format is given more than once");
      if (name->empty()) return refusal("--format needs text or json");
      format = name;
    } else if (const auto named = value_of_option(args, i, {"-C", "--directory"})) {
      if (folder) return refusal("-C (--directory) is given more than once");
      if (named->empty()) return refusal("-C (--directory) needs a folder");
      folder = named;
    } else if (begins_with_another_dash(arg)) {
      return refusal("unknown option " + shown_bytes(arg) + ": an option begins with \"-\"");
    } else if (arg.starts_with('-') && arg != "-" && arg != "--") {
      return refusal("unknown option " + shown_bytes(arg));
    }
  }

  // Options are checked against each other only after the loop, so their order does not matter:
  // "--as-of 2026-01-05 --check" is accepted.
  if (dry_run && check) return refusal("--dry-run and --check cannot be used together");
  RunRequest request;
  if (folder) request.folder = std::string(*folder);
  request.verbose = verbose;
  if (log) request.log = std::string(*log);
  // Stays empty without --as-of, and the preview request then carries no date.
  std::optional<platform::Date> date;
  if (as_of) {
    if (!dry_run && !check) {
      return refusal("--as-of needs --dry-run or --check: a run always takes today's date");
    }
    date = read_date(*as_of);
    if (!date) {
      return refusal("--as-of takes a date written YYYY-MM-DD, not " + shown_bytes(*as_of));
    }
  }
  PreviewFormat preview_format = PreviewFormat::text;
  if (format) {
    if (!dry_run && !check) {
      return refusal("--format needs --dry-run or --check: a run prints nothing");
    }
    // The comparison is exact, so "JSON" is refused.
    if (*format == "json") {
      preview_format = PreviewFormat::json;
    } else if (*format != "text") {
      return refusal("--format takes text or json, not " + shown_bytes(*format));
    }
  }
  // Without either flag request.preview stays unset, which marks a run. With one, the other is
  // known to be false, so testing dry_run alone picks the mode.
  if (dry_run || check) {
    request.preview =
        PreviewRequest{dry_run ? PreviewMode::dry_run : PreviewMode::check, date, preview_format};
  }
  return request;
}

// No refusal means that the folder was entered or that none was named.
std::optional<Refusal> enter_named_folder(platform::Platform& platform, const RunRequest& request) {
  if (!request.folder) return std::nullopt;
  const std::optional<platform::Failure> failure = platform.enter_folder(*request.folder);
  if (!failure) return std::nullopt;
  return refusal("cannot enter the folder " + shown_bytes(*request.folder) +
                 std::string(reason_of(*failure)));
}

// Gives either the open handle without a refusal, or an empty handle with one. The platform's
// failure is turned into words only when the opening fails.
OpenedLog open_named_log(platform::Platform& platform, std::string_view name) {
  const platform::Opened opened = platform.open_log(name);
  if (!opened.failure) return {opened.handle, std::nullopt};
  // A folder under the name (even one named with a slash at its end) is a folder, whatever
  // the host's failure says; the device that is not ready is, for a log, most often a pipe.
  std::string_view why = reason_of(*opened.failure);
  // Overrides the reason taken from the failure, which for a folder may be "access denied" or
  // nothing at all.
  if (platform.is_folder(name)) {
    why = ": it is a folder";
  } else if (files::error_number_for(*opened.failure) == rt::error::drive_not_ready) {
    why = ": it is a pipe that nobody reads, or a device that is not there";
  }
  return {{}, refusal("cannot open the log " + shown_bytes(name) + std::string(why))};
}

// Needs the handle of a log that is already open, so open_named_log comes first; `name` serves
// only the message. Without this check, the log's line could be appended to a data file.
std::optional<Refusal> refuse_log_on_data_file(platform::Platform& platform, std::string_view name,
                                               platform::FileHandle log) {
  for (const std::string_view data_file :
       {files::AutoEntryRecord::kFileName, files::MasterFile::kFileName}) {
    if (platform.is_same_file(log, data_file)) {
      return refusal("the log " + shown_bytes(name) + " is the data file " +
                     std::string(data_file));
    }
  }
  return std::nullopt;
}

}  // namespace accredate::run
