#include "run/request/info_text.h"

#include <string_view>
#include <vector>

#include "run/command_line/options.h"
#include "run/errors/error_catalogue.h"
#include "run/request/version.h"

namespace accredate::run {
namespace {

// The licence, after the name, the version and the copyright line, as GNU tools give them.
constexpr std::string_view kLicence =
    "License MIT: <https://opensource.org/license/mit>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

// What the utility does, between the usage lines and the options.
constexpr std::string_view kAbout =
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
    "refused with status 2, and says what was probably meant.\n";

constexpr std::string_view kPreviews =
    "Previews read both files as a run would, but change and create nothing:\n";

// Where the rest is told: each build names its own documentation.
constexpr std::string_view kDocumentation =
#ifdef _WIN32
    "Windows has no manual page: README.txt, its section \"From a batch file or the\n"
    "Task Scheduler\", and doc\\windows.md beside it in the zip tell the rest.\n";
#else
    "See accredate(1) for the preview's lines, every error number and site.\n";
#endif

constexpr std::string_view kProgram = "accredate";
constexpr std::size_t kUsageWidth = 79;  // the most columns of a usage line
constexpr std::size_t kHelpColumn = 14;  // where the words of an option's lines begin

// How a usage line names `option`: its short form when it has one, with its value.
std::string usage_form(const Option& option) {
  std::string form =
      option.letter != '\0' ? "-" + std::string(1, option.letter) : "--" + std::string(option.name);
  if (!option.value.empty()) form += " " + std::string(option.value);
  return form;
}

// The usage lines: a run, each preview, the explanation, and the texts that answer alone;
// a line too long goes on under the first option.
std::string usage() {
  using Words = std::vector<std::string>;
  Words run, modes, preview, explain, answers;
  for (const Option& option : option_table()) {
    const std::string form = usage_form(option);
    if (option.role == OptionRole::run) run.push_back("[" + form + "]");
    if (option.role == OptionRole::preview_mode) modes.push_back(form);
    if (option.role == OptionRole::preview) preview.push_back("[" + form + "]");
    if (option.role == OptionRole::explain) explain.push_back(form);
    if (option.role != OptionRole::answer) continue;
    answers.push_back((answers.empty() ? "--" : "| --") + std::string(option.name));
    if (option.letter != '\0') answers.push_back("| -" + std::string(1, option.letter));
    if (!option.also.empty()) answers.push_back("| " + std::string(option.also));
  }
  std::vector<Words> lines = {run};
  for (const std::string& mode : modes) {
    lines.push_back(run);
    lines.back().push_back(mode);
    lines.back().insert(lines.back().end(), preview.begin(), preview.end());
  }
  lines.push_back(explain);
  lines.push_back(answers);

  const std::string_view first = "Usage: ";
  std::string text;
  for (const Words& words : lines) {
    std::string line = (text.empty() ? std::string(first) : std::string(first.size(), ' ')) +
                       std::string(kProgram);
    for (const std::string& word : words) {
      if (line.size() + 1 + word.size() > kUsageWidth) {
        text += line + "\n";
        line = std::string(first.size() + kProgram.size(), ' ');
      }
      line += " " + word;
    }
    text += line + "\n";
  }
  return text;
}

// The lines of each option of `roles` in the help: its forms, then its words from the
// help's column, on the same line when the forms leave room.
std::string option_lines(std::initializer_list<OptionRole> roles) {
  std::string text;
  for (const OptionRole role : roles) {
    for (const Option& option : option_table()) {
      if (option.role != role || option.help.empty()) continue;
      const std::string value(option.value);
      std::string head = "  ";
      if (option.letter != '\0') {
        head += "-" + std::string(1, option.letter) + (value.empty() ? "" : " " + value) + ", ";
      }
      head += "--" + std::string(option.name);
      if (!value.empty()) head += (option.letter != '\0' ? "=" : " ") + value;
      if (head.size() < kHelpColumn) {
        head.resize(kHelpColumn, ' ');
      } else {
        head += "\n" + std::string(kHelpColumn, ' ');
      }
      text += head;
      for (std::string_view words = option.help;;) {
        const std::size_t end = words.find('\n');
        text += std::string(words.substr(0, end)) + "\n";
        if (end == std::string_view::npos) break;
        words.remove_prefix(end + 1);
        text += std::string(kHelpColumn, ' ');
      }
    }
  }
  return text;
}

std::string help() {
  return usage() + "\n" + std::string(kAbout) + "\n" +
         option_lines({OptionRole::run, OptionRole::explain}) + "\n" + std::string(kPreviews) +
         option_lines({OptionRole::preview_mode, OptionRole::preview}) + "\n" +
         std::string(kDocumentation);
}

}  // namespace

std::string info_text(const InfoRequest& request) {
  switch (request.kind) {
    case InfoKind::help:
      return help();
    case InfoKind::version:
      return std::string(kProgram) + " " + std::string(kVersionNumber) + "\n" +
             std::string(kCopyrightLine) + "\n" + std::string(kLicence);
    case InfoKind::explanation:
      break;
  }
  return explanation_of(request.error).value_or("");
}

}  // namespace accredate::run
