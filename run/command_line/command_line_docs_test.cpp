// The table of options, held to the help, the manual page and the README: an option added
// to one and not to the others fails here, by name.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "run/command_line/options.h"
#include "run/request/info_text.h"
#include "testing/source_text.h"

namespace accredate::run {
namespace {

using Spellings = std::set<std::string, std::less<>>;

using fixtures::lines_of;
using fixtures::source_text;

bool is_option_char(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The option spellings in `text`: "-x" or "--word-word" at the start of a word (after a
// space or line break, a bracket, a bar, a quote, a backquote or a comma), up to "=" or whatever
// ends the word; and
// "/?".
Spellings spellings_in(std::string_view text) {
  Spellings found;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool starts_word =
        i == 0 || std::string_view(" \n[|('\"`,").find(text[i - 1]) != std::string_view::npos;
    if (!starts_word) continue;
    if (text.substr(i).starts_with("/?")) found.emplace("/?");
    if (text[i] != '-') continue;
    std::size_t end = i + (text.substr(i).starts_with("--") ? 2 : 1);
    if (end == text.size() || !is_option_char(text[end])) continue;
    while (end < text.size() && (is_option_char(text[end]) || text[end] == '-')) ++end;
    found.emplace(text.substr(i, end - i));
    i = end;
  }
  return found;
}

// A line of the manual page as plain text: "\-" a dash, no font escapes and no "\c".
std::string plain_roff(std::string_view line) {
  std::string plain;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char escaped = line[i] == '\\' && i + 1 < line.size() ? line[i + 1] : '\0';
    if (escaped == '-') {
      plain += '-', ++i;
    } else if (escaped == 'f' && i + 2 < line.size()) {
      i += 2;  // \fB, \fR, \fI
    } else if (escaped == 'c') {
      ++i;
    } else {
      plain += line[i];
    }
  }
  return plain;
}

// The lines of the manual page's section `name`, as they are written.
std::vector<std::string> page_section(std::string_view name) {
  std::vector<std::string> section;
  bool inside = false;
  for (const std::string& line : lines_of(source_text("doc/accredate.1"))) {
    if (line.starts_with(".SH ")) {
      inside = line.substr(4) == name;
    } else if (inside) {
      section.push_back(line);
    }
  }
  EXPECT_FALSE(section.empty()) << "no section " << name << " in the manual page";
  return section;
}

// The spellings of the table's options: each long name, each short form and each other
// spelling.
Spellings table_spellings() {
  Spellings found;
  for (const Option& option : option_table()) {
    found.emplace("--" + std::string(option.name));
    if (option.letter != '\0') found.emplace("-" + std::string(1, option.letter));
    if (!option.also.empty()) found.emplace(option.also);
  }
  return found;
}

std::string help_text() { return info_text({InfoKind::help}); }

TEST(CommandLineDocs, HelpAndManualPageListEveryOptionOfTheTable) {
  const Spellings parser = table_spellings();
  ASSERT_TRUE(parser.contains("--help") && parser.contains("-C") && parser.contains("/?"));

  EXPECT_EQ(spellings_in(help_text()), parser) << "the help";

  // The heads of the manual page's list of options, each the line after ".TP" and the
  // lines that it goes on to with \c.
  std::string heads;
  bool in_head = false;
  for (const std::string& line : page_section("OPTIONS")) {
    if (line.starts_with(".TP")) {
      in_head = true;
    } else if (in_head) {
      heads += plain_roff(line) + "\n";
      in_head = line.ends_with("\\c");
    }
  }
  EXPECT_EQ(spellings_in(heads), parser) << "the manual page's OPTIONS\n" << heads;

  const Spellings readme = spellings_in(source_text("README.md"));
  for (const std::string& spelling : parser) {
    EXPECT_TRUE(readme.contains(spelling)) << spelling << " is not in the README";
  }
}

// The usage lines that open the help and the manual page's synopsis name the same options.
TEST(CommandLineDocs, HelpUsageAndSynopsisNameTheSameOptions) {
  const std::string help = help_text();
  const std::string usage = help.substr(0, help.find("\n\n"));
  std::string synopsis;
  for (const std::string& line : page_section("SYNOPSIS")) synopsis += plain_roff(line) + "\n";
  EXPECT_EQ(spellings_in(usage), spellings_in(synopsis)) << usage << "\n" << synopsis;
  EXPECT_TRUE(spellings_in(usage).contains("--dry-run")) << usage;
}

}  // namespace
}  // namespace accredate::run
