#include "run/command_line/command_line.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "rt/calendar.h"
#include "rt/shown_bytes.h"
#include "rt/text_ops.h"
#include "run/command_line/nearest_names.h"
#include "run/command_line/options.h"
#include "run/errors/error_catalogue.h"

namespace accredate::run {
namespace {

Refusal refusal(std::string why, std::optional<std::string> hint = std::nullopt) {
  Refusal refused{std::move(why)};
  if (hint) refused.hint = std::move(*hint);
  return refused;
}

// "Did you mean --dry-run?", for a mistyped long name (without dashes) near options.
std::optional<std::string> options_near(std::string_view name) {
  std::vector<std::string_view> names;
  for (const Option& option : option_table()) names.push_back(option.name);
  const std::vector<std::string_view> near = nearest_names(name, names);
  if (near.empty()) return std::nullopt;
  std::string hint = "Did you mean ";
  for (std::size_t k = 0; k < near.size(); ++k) {
    if (k > 0) hint += k + 1 == near.size() ? " or " : ", ";
    hint += "--" + std::string(near[k]);
  }
  return hint + "?";
}

// The option whose short form is `letter`; with `any_case`, in either ASCII case.
const Option* option_of_letter(char letter, bool any_case = false) {
  for (const Option& option : option_table()) {
    if (option.letter == '\0') continue;
    if (option.letter == letter ||
        (any_case && rt::ascii_lower(option.letter) == rt::ascii_lower(letter))) {
      return &option;
    }
  }
  return nullptr;
}

const Option& option_setting(std::optional<std::string> Asked::*field) {
  return *std::ranges::find_if(option_table(), [field](const Option& option) {
    const auto* sets = std::get_if<std::optional<std::string> Asked::*>(&option.sets);
    return sets != nullptr && *sets == field;
  });
}

// A message about the option that sets `field`: its name, then `words`.
std::string about(std::optional<std::string> Asked::*field, std::string_view words) {
  return named(option_setting(field)) + " " + std::string(words);
}

bool takes_value(const Option& option) {
  return std::holds_alternative<std::optional<std::string> Asked::*>(option.sets);
}

// The length of the dash that `arg` begins with (0 for none): "-", U+2010 to U+2015 or
// U+2212 in UTF-8, or a byte 0x96 or 0x97, which begins no UTF-8 character: the en or em
// dash of a Windows code page, in text pasted from there.
std::size_t dash_length(std::string_view arg) {
  if (arg.empty()) return 0;
  const auto first = static_cast<unsigned char>(arg[0]);
  if (first == '-' || first == 0x96 || first == 0x97) return 1;
  if (arg.starts_with("\xE2\x88\x92")) return 3;
  const bool punctuation_dash = arg.size() >= 3 && arg.starts_with("\xE2\x80") &&
                                static_cast<unsigned char>(arg[2]) >= 0x90 &&
                                static_cast<unsigned char>(arg[2]) <= 0x95;
  return punctuation_dash ? 3 : 0;
}

// Whether `arg` is a word: neither an option nor anything that looks like one.
bool is_word(std::string_view arg) { return arg == "-" || dash_length(arg) == 0; }

// Whether a shell takes `text` as one word as it stands.
bool is_plain_word(std::string_view text) {
  return std::ranges::all_of(text, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("/._-+,:@%").find(c) != std::string_view::npos;
  });
}

// "Did you mean -C "books"?", for an option with a short form and a value `shown`.
std::string value_hint(const Option& option, const std::string& shown) {
  return "Did you mean -" + std::string(1, option.letter) + " " + shown + "?";
}

// `value` as it is to be typed after an option as a word of its own, where a shell did not
// expand its "~": after "-C=", a "~" (or "~name") is a home folder only at the start of a
// word, and not between quotes, so it stands outside them (on either host: the hint is one
// for a shell).
std::string as_its_own_word(std::string_view value) {
  const std::string_view home = value.substr(0, value.find('/'));
  if (home.starts_with('~') && is_plain_word(home.substr(1))) {
    const std::string_view rest = value.substr(std::min(home.size() + 1, value.size()));
    if (rest.empty()) return std::string(home);
    return std::string(home) + "/" +
           (is_plain_word(rest) ? std::string(rest) : rt::shown_name(rest));
  }
  return rt::shown_name(value);
}

// Whether `name` is the long name of an option, in any ASCII case.
bool names_an_option(std::string_view name) {
  return std::ranges::any_of(option_table(), [name](const Option& option) {
    return std::ranges::equal(
        name, option.name, [](char a, char b) { return rt::ascii_lower(a) == rt::ascii_lower(b); });
  });
}

// The refusal of the word `word` (followed by `next`, when it is not the last argument),
// with what it probably meant: the long option when it is written "/name" with an option's
// name (whatever folders the system has); for "/C DIR", a Windows habit, the short option
// with that value; else -C with the word when it names a folder; else the long options
// near its name when it is written "/name"; else the help.
Refusal refuse_word(std::string_view word, std::optional<std::string_view> next,
                    const FolderQuery& is_folder) {
  const std::string why = "unexpected argument " + rt::shown_name(word);
  const bool slashed = word.starts_with('/');
  const std::string_view name = slashed ? word.substr(1, word.find('=') - 1) : word;
  if (slashed && names_an_option(name)) return refusal(why, options_near(name));
  if (slashed && name.size() == 1 && next && is_word(*next)) {
    const Option* option = option_of_letter(name[0], true);
    if (option != nullptr && takes_value(*option)) {
      return refusal(why, value_hint(*option, rt::shown_name(*next)));
    }
  }
  if (is_folder(word)) {
    return refusal(why, value_hint(option_setting(&Asked::folder), rt::shown_name(word)));
  }
  if (!slashed) return refusal(why);
  return refusal(why, options_near(name));
}

// The refusal of an argument that begins with other dashes: what follows them is probably
// the option.
Refusal refuse_other_dash(std::string_view arg) {
  std::string_view rest = arg;
  while (const std::size_t dash = dash_length(rest)) rest.remove_prefix(dash);
  rest = rest.substr(0, rest.find('='));
  std::optional<std::string> hint;
  if (rest.size() == 1 && option_of_letter(rest[0]) != nullptr) {
    hint = "Did you mean -" + std::string(rest) + "?";
  } else {
    hint = options_near(rest);
  }
  return refusal("unknown option " + rt::shown_name(arg) + ": an option begins with \"-\"",
                 std::move(hint));
}

// Whether the flag or the value that `option` sets is given in `asked`.
bool is_given(const Option& option, const Asked& asked) {
  if (const auto* flag = std::get_if<bool Asked::*>(&option.sets)) return asked.*(*flag);
  const auto* value = std::get_if<std::optional<std::string> Asked::*>(&option.sets);
  return value != nullptr && (asked.*(*value)).has_value();
}

// The one pass over the arguments. It keeps the first refusal and goes on, so that --help
// or --version later on still answers.
class Pass {
 public:
  Pass(std::span<const std::string_view> args, const FolderQuery& is_folder)
      : args_(args), is_folder_(is_folder) {}

  void read() {
    bool options_ended = false;
    for (; at_ < args_.size(); ++at_) {
      const std::string_view arg = args_[at_];
      if (options_ended || is_word(arg)) {
        const Option* spelled = options_ended ? nullptr : spelled_whole(arg);
        if (spelled != nullptr) {
          take(*spelled, std::nullopt);
        } else if (!refused) {
          const auto next = at_ + 1 < args_.size() ? std::optional(args_[at_ + 1]) : std::nullopt;
          refused = refuse_word(arg, next, is_folder_);
        }
      } else if (arg == "--") {
        options_ended = true;
      } else if (arg.starts_with("--")) {
        read_long(arg);
      } else if (arg.starts_with('-')) {
        read_short(arg);
      } else {
        refuse(refuse_other_dash(arg));
      }
    }
  }

  Asked asked;
  std::optional<Refusal> refused;  // the first refusal

 private:
  void refuse(Refusal why) {
    if (!refused) refused = std::move(why);
  }

  // The next argument, taken as the current option's value; none when there is none.
  std::optional<std::string_view> next_value() {
    if (at_ + 1 >= args_.size()) return std::nullopt;
    return args_[++at_];
  }

  // The option that `arg` spells whole in another way ("/?").
  static const Option* spelled_whole(std::string_view arg) {
    const auto options = option_table();
    const auto found = std::ranges::find(options, arg, &Option::also);
    return found == options.end() || arg.empty() ? nullptr : &*found;
  }

  void take(const Option& option, std::optional<std::string_view> value) {
    if (const auto* answer = std::get_if<InfoKind>(&option.sets)) {
      if (!asked.answer) asked.answer = *answer;
    } else if (const auto* flag = std::get_if<bool Asked::*>(&option.sets)) {
      asked.*(*flag) = true;
    } else {
      std::optional<std::string>& field =
          asked.*std::get<std::optional<std::string> Asked::*>(option.sets);
      if (field) {
        refuse(refusal(named(option) + " is given more than once"));
      } else if (!value || value->empty()) {
        refuse(refusal(named(option) + " needs " + std::string(option.needs)));
      } else {
        field = std::string(*value);
      }
    }
  }

  // A long option: "--name", "--name=VALUE", or "--name VALUE" for one that takes a value.
  // A long option is named in full, so that a script keeps its meaning when options are
  // added.
  void read_long(std::string_view arg) {
    const std::string_view body = arg.substr(2);
    const std::size_t equals = body.find('=');
    const std::string_view name = body.substr(0, equals);
    const Option* option = find_option(name);
    if (option == nullptr || (!takes_value(*option) && equals != std::string_view::npos)) {
      refuse(refusal("unknown option " + rt::shown_name(arg), options_near(name)));
      return;
    }
    if (!takes_value(*option)) return take(*option, std::nullopt);
    if (equals != std::string_view::npos) return take(*option, body.substr(equals + 1));
    take(*option, next_value());
  }

  // Short options, together in one argument as getopt takes them ("-vC DIR", "-vCDIR"):
  // one that takes a value takes the rest of the argument, or else the next argument. An
  // argument with a letter that is no option, before any value, is an unknown option as a
  // whole; "=" joins the value of a long option only.
  void read_short(std::string_view arg) {
    const std::string why = "unknown option " + rt::shown_name(arg);
    std::size_t end = 1;
    for (; end < arg.size(); ++end) {
      const Option* option = option_of_letter(arg[end]);
      if (option == nullptr) return refuse(refusal(why, options_near(arg.substr(1))));
      if (takes_value(*option)) break;
    }
    for (std::size_t k = 1; k < end; ++k) take(*option_of_letter(arg[k]), std::nullopt);
    if (end == arg.size()) return;
    const Option& option = *option_of_letter(arg[end]);
    const std::string_view value = arg.substr(end + 1);
    if (value.starts_with('=')) {
      if (value.size() == 1) return refuse(refusal(why));
      return refuse(refusal(why, value_hint(option, as_its_own_word(value.substr(1)))));
    }
    take(option, value.empty() ? next_value() : value);
  }

  std::span<const std::string_view> args_;
  const FolderQuery& is_folder_;
  std::size_t at_ = 0;
};

Command explain(std::string_view number) {
  if (number.find_first_not_of("0123456789") != std::string_view::npos) {
    return refusal(about(&Asked::explain, "takes an error number, such as 53, not ") +
                   rt::shown_name(number));
  }
  const std::string_view digits =
      number.substr(std::min(number.find_first_not_of('0'), number.size()));
  constexpr std::size_t kMostDigits = 3;  // error numbers are below 256
  if (digits.size() <= kMostDigits) {
    // A number that --explain has words for: an error that a site can raise, or a status.
    const int n = rt::value_of_digits(digits);
    if (explanation_of(n)) return InfoRequest{InfoKind::explanation, n};
  }
  std::string known;
  for (const ErrorEntry& e : error_catalogue()) {
    if (e.sites.empty()) continue;
    known += (known.empty() ? "" : ", ") + std::to_string(static_cast<int>(e.number));
  }
  return refusal("the utility never reports error " + std::string(number) +
                 "; the numbers it reports are " + known);
}

constexpr std::string_view kMonthNames[] = {"January",   "February", "March",    "April",
                                            "May",       "June",     "July",     "August",
                                            "September", "October",  "November", "December"};

// The date of --as-of, written YYYY-MM-DD, when it is a day of the calendar from
// 0001-01-01 to 9999-12-31; else the refusal, which tells a date written otherwise from
// one that the calendar does not have.
std::variant<platform::Date, Refusal> read_date(std::string_view text) {
  const bool written = text.size() == 10 && text[4] == '-' && text[7] == '-' &&
                       text.find_first_not_of("0123456789-") == std::string_view::npos &&
                       std::ranges::count(text, '-') == 2;
  if (!written)
    return refusal(about(&Asked::as_of, "takes a date written YYYY-MM-DD, not ") +
                   rt::shown_name(text));
  const platform::Date date{rt::value_of_digits(text.substr(0, 4)),
                            rt::value_of_digits(text.substr(5, 2)),
                            rt::value_of_digits(text.substr(8, 2))};
  if (date.year >= 1 && rt::is_day_of_month(date.year, date.month, date.day)) return date;
  std::string why;
  if (date.year < 1) {
    why = "the years are 0001 to 9999";
  } else if (date.month < 1 || date.month > 12) {
    why = "the months are 01 to 12";
  } else {
    why = std::string(kMonthNames[date.month - 1]) + " " + std::string(text.substr(0, 4)) +
          " has days 01 to " + std::to_string(rt::days_in_month(date.year, date.month));
  }
  return refusal(about(&Asked::as_of, "takes a day of the calendar, not ") + rt::shown_name(text) +
                 ": " + why);
}

// The options of a role, as a message names them: "--dry-run or --check".
std::string named_of_role(OptionRole role, std::string_view between) {
  std::string names;
  for (const Option& option : option_table()) {
    if (option.role != role) continue;
    names += (names.empty() ? "" : std::string(between)) + named(option);
  }
  return names;
}

// The run or preview that a pass without a refusal asks for, or the refusal of its mix.
Command judge(const Asked& asked) {
  std::vector<const Option*> modes;
  for (const Option& option : option_table()) {
    if (option.role == OptionRole::preview_mode && is_given(option, asked))
      modes.push_back(&option);
  }
  if (modes.size() > 1) {
    return refusal(named(*modes[0]) + " and " + named(*modes[1]) + " cannot be used together");
  }
  for (const Option& option : option_table()) {
    if (option.role == OptionRole::preview && modes.empty() && is_given(option, asked)) {
      return refusal(named(option) + " needs " + named_of_role(OptionRole::preview_mode, " or ") +
                     ": " + std::string(option.without_preview));
    }
  }
  RunRequest request = asked;
  if (modes.empty()) return request;
  PreviewRequest& preview = request.preview.emplace();
  preview.mode = asked.check ? PreviewMode::check : PreviewMode::dry_run;
  if (asked.as_of) {
    auto date = read_date(*asked.as_of);
    if (auto* refused = std::get_if<Refusal>(&date)) return std::move(*refused);
    preview.as_of = std::get<platform::Date>(date);
  }
  if (asked.format) {
    if (*asked.format == "json") {
      preview.format = PreviewFormat::json;
    } else if (*asked.format != "text") {
      return refusal(about(&Asked::format, "takes text or json, not ") +
                     rt::shown_name(*asked.format));
    }
  }
  return request;
}

}  // namespace

Command read_command_line(std::span<const std::string_view> args, const FolderQuery& is_folder) {
  Pass pass(args, is_folder);
  pass.read();
  const Asked& asked = pass.asked;
  if (asked.answer) return InfoRequest{*asked.answer};
  if (pass.refused) return *pass.refused;
  if (!asked.explain) return judge(asked);
  for (const Option& option : option_table()) {
    if (option.role != OptionRole::explain && is_given(option, asked)) {
      return refusal(about(&Asked::explain, "cannot be used with ") + named(option));
    }
  }
  return explain(*asked.explain);
}

}  // namespace accredate::run
