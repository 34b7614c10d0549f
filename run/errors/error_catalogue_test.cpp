/*
 * Checks the texts that --explain prints against the catalogue entries they come from, the Windows
 * wording for terms of a POSIX host, and the manual page's list of error numbers against the
 * errors that have a site. Three of the tests walk the whole catalogue, so a new entry is checked
 * without a change here; a few entries are also held against literal text, which has to be edited
 * along with the catalogue's words. words_of takes the line wrap out of a comparison, and
 * numbers_of_list builds on it to read the manual page.
 */
#include "run/errors/error_catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "rt/start.h"
#include "run/request/run_log.h"
#include "testing/source_text.h"

namespace accredate::run {
namespace {

using rt::Site;

// The words of `text`, whatever spaces and line breaks part them.
std::vector<std::string> words_of(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (const char c : text) {
    if (c == ' ' || c == '\n') {
      // A run of separators, such as a line break and the indent after it, finds word empty and
      // adds nothing; std::exchange hands the word over and leaves an empty one to fill.
      if (!word.empty()) words.push_back(std::exchange(word, {}));
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

TEST(ErrorCatalogue, ExplanationShowsEveryWordWithinEightyColumns) {
  for (const Host host : {Host::posix, Host::windows}) {
    for (const ErrorEntry& entry : error_catalogue()) {
      const std::string text = explanation(entry, host);
      SCOPED_TRACE(text);
      // The loop measures a line without its line break, so one of exactly 80 bytes passes. It
      // stops when no line break is left, with line_start just past the last one; that equals the
      // text's size only if nothing follows it.
      std::size_t line_start = 0;
      for (std::size_t end; (end = text.find('\n', line_start)) != std::string::npos;
           line_start = end + 1) {
        EXPECT_LE(end - line_start, 80u);
      }
      EXPECT_EQ(line_start, text.size()) << "the text ends with a line break";
      // The commonest cause on the first line, then the meaning, each site with its step, and
      // the remedy, in that order and whole.
      EXPECT_EQ(text.substr(0, text.find('\n')),
                "Error " + std::to_string(static_cast<int>(entry.number)) + ": most often, " +
                    std::string(entry.commonest.on(host)));
      std::string expected = "Error " + std::to_string(static_cast<int>(entry.number)) +
                             ": most often, " + std::string(entry.commonest.on(host)) + " " +
                             std::string(entry.meaning.on(host)) +
                             " Where in a run it can arise (the site, after \"at pgm-ctr:\" in "
                             "the report):";
      if (entry.sites.empty()) expected += " nowhere";
      for (const Site site : entry.sites) {
        expected += " " + std::to_string(rt::site_number(site)) + " " + where_of(site);
      }
      expected += " What to do: " + std::string(entry.remedy.on(host));
      // Comparing words leaves the wrap and the indents free, yet a word lost, doubled or moved by
      // the wrapping still fails.
      EXPECT_EQ(words_of(text), words_of(expected));
    }
  }
}

TEST(ErrorCatalogue, ExplanationOfAnError) {
  EXPECT_EQ(explanation(*find_error(62), Host::posix),
            "Error 62: most often, ACCMST.DAT is empty or cut short\n"
            "  ACCMST.DAT ends (or holds a byte 0x1A) before its 25th value is complete; the\n"
            "  last value, when it is unquoted text, needs a line end after it\n"
            "\n"
            "Where in a run it can arise (the site, after \"at pgm-ctr:\" in the report):\n"
            "  40   reading the 25 master values\n"
            "\n"
            "What to do:\n"
            "  restore ACCMST.DAT from your backup, or let the accounts package rebuild it\n");
  // A line of exactly 80 columns stays whole: the wrap is at 80, not before.
  EXPECT_EQ(explanation(*find_error(6), Host::posix),
            "Error 6: most often, a damaged value in ACCMST.DAT\n"
            "  a value does not fit: a value of ACCMST.DAT out of range for its type (40000\n"
            "  where a whole number up to 32767 belongs, 1E39 for a single), at site 40 or\n"
            "  41; at site 60, a system clock whose year four digits cannot hold (before 0001\n"
            "  or after 9999). A count too large for the file is 63, never 6: the pass stops\n"
            "  at record 71,582,789, long before a record number could pass 2,147,483,647\n"
            "\n"
            "Where in a run it can arise (the site, after \"at pgm-ctr:\" in the report):\n"
            "  40   reading the 25 master values\n"
            "  41   the end of that read (a value that did not fit)\n"
            "  60   taking today's date\n"
            "\n"
            "What to do:\n"
            "  restore ACCMST.DAT from your backup, or let the accounts package rebuild it;\n"
            "  at site 60, set the computer's clock to today's date\n");
  // Error 11 is in the catalogue with an empty list of sites, while 52 and 0 have no entry, so
  // find_error gives a null pointer for them.
  EXPECT_NE(explanation(*find_error(11)).find(" report):\n  nowhere\n"), std::string::npos);
  EXPECT_EQ(find_error(52), nullptr);
  EXPECT_EQ(find_error(0), nullptr);
  EXPECT_EQ(where_of(Site::none), "");
}

// The exit statuses that are no error number are explained too; any other number is not.
TEST(ErrorCatalogue, ExplainsTheReportedNumbersAndTheStatusesTwoAndThree) {
  EXPECT_EQ(status_catalogue()[0].status, rt::kNotStartedStatus);
  EXPECT_EQ(status_catalogue()[1].status, kLogNotWrittenStatus);
  for (const Host host : {Host::posix, Host::windows}) {
    for (const int status : {2, 3}) {
      const std::optional<std::string> text = explanation_of(status, host);
      ASSERT_TRUE(text.has_value()) << status;
      EXPECT_TRUE(text->starts_with("Exit status " + std::to_string(status) + ": most often, "))
          << *text;
      EXPECT_NE(text->find("\nWhat to do:\n  "), std::string::npos) << *text;
    }
    EXPECT_EQ(explanation_of(53, host), explanation(*find_error(53), host));
    // find_error has an entry for 11, but as no site can raise it, explanation_of gives nothing,
    // just as for 52, which has no entry.
    for (const int never : {0, 1, 4, 11, 52, 256}) {
      EXPECT_EQ(explanation_of(never, host), std::nullopt) << never;
    }
  }
  EXPECT_EQ(explanation_of(3, Host::posix),
            "Exit status 3: most often, a log on a full disk\n"
            "  with --log only: the run or the preview ended normally, but its line could not\n"
            "  be written to the log (a full disk, or a pipe or socket whose reader does not\n"
            "  read: the log is never waited for); the message on the standard error stream\n"
            "  says so. The run's work stands\n"
            "\n"
            "What to do:\n"
            "  make room for the log or name one that can be written; the records need no\n"
            "  second run\n");
}

// What in `text` only a POSIX host has: a tool, an errno name (ENOENT: a word of an E and
// capitals), a path, a kind of file, its superuser or the host's name; empty when nothing is.
std::string posix_word_in(std::string_view text) {
  // These are found inside a longer word too, with their case as written. "root" is not among
  // them, since "rooted" would match; the loop below takes it as a whole word.
  for (const std::string_view word :
       {"strace", "ulimit", "chmod", "mount", "ext4", "/dev/", "/srv", "/tmp", "/usr", "/home",
        "symbolic", "FIFO", "socket", "Linux", "hard link", "errno"}) {
    if (text.find(word) != std::string_view::npos) return std::string(word);
  }
  const auto in_word = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
  };
  // Cuts the text into words of letters, digits and underscores. The underscore counts, so
  // ERROR_ACCESS_DENIED is one word and fails the capitals test below; cut at the underscores, its
  // ERROR would pass for an errno name.
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = at;
    while (end < text.size() && in_word(text[end])) ++end;
    const std::string_view word = text.substr(at, end - at);
    if (word == "root") return std::string(word);
    if (word.size() >= 3 && word[0] == 'E' &&
        std::all_of(word.begin(), word.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) {
      return std::string(word);
    }
    // Steps over the byte that ended the word. When at stands on a separator the word is empty and
    // end equals at, so the + 1 is what keeps the loop moving.
    at = end + 1;
  }
  return {};
}

// What a Windows user reads names no tool, error name or path of a POSIX host, for every
// number, status and cause.
TEST(ErrorCatalogue, WindowsTextsSpeakOfWindows) {
  // Tries the helper first: the checks further down expect an empty answer, which a helper that
  // finds nothing would also give.
  EXPECT_EQ(posix_word_in("a loop of links (ELOOP)"), "ELOOP");
  EXPECT_EQ(posix_word_in("ERROR_ACCESS_DENIED, 1E39, Error, a rooted tree"), "");
  EXPECT_EQ(posix_word_in("you and root"), "root");
  std::vector<std::pair<std::string, std::string>> texts;
  for (const ErrorEntry& entry : error_catalogue()) {
    const std::string name = "error " + std::to_string(static_cast<int>(entry.number));
    texts.emplace_back(name, explanation(entry, Host::windows));
    // The single texts are scanned as well as the wrapped explanation, where a line break can
    // split "hard link" and hide it. on() falls back to the POSIX words when a text has no Windows
    // ones, so a POSIX term that needs a Windows wording shows up here.
    for (const HostText* text : {&entry.commonest, &entry.meaning, &entry.remedy}) {
      texts.emplace_back(name, std::string(text->on(Host::windows)));
    }
  }
  for (const StatusEntry& status : status_catalogue()) {
    texts.emplace_back("status " + std::to_string(status.status),
                       *explanation_of(status.status, Host::windows));
  }
  for (const CauseEntry& cause : cause_catalogue()) {
    for (const HostText* text : {&cause.when, &cause.what, &cause.remedy}) {
      texts.emplace_back(std::string(cause.what.posix), std::string(text->on(Host::windows)));
    }
  }
  for (const auto& [name, text] : texts) {
    EXPECT_EQ(posix_word_in(text), "") << name << " on Windows: " << text;
  }
  // The hosts' words differ where the hosts do: the POSIX texts name their errno names.
  EXPECT_NE(find_error(75)->meaning.on(Host::posix).find("EACCES"), std::string_view::npos);
  EXPECT_NE(find_error(75)->meaning.on(Host::windows).find("ERROR_ACCESS_DENIED"),
            std::string_view::npos);
}

using fixtures::lines_of;
using fixtures::source_text;

// The numbers of a list such as "5 to 7, 14, 27 and 74 to 76", each range written out.
std::vector<int> numbers_of_list(std::string_view list) {
  std::vector<int> numbers;
  const std::vector<std::string> words = words_of(list);
  for (std::size_t i = 0; i < words.size(); ++i) {
    std::string word = words[i];
    if (word == "and") continue;
    if (word.ends_with(',')) word.pop_back();
    // For "5 to 7, 14", 5 is already stored; "to" takes the next word, 7, and adds 6 and 7. Taking
    // it with ++i keeps the outer loop from storing 7 a second time.
    if (word == "to" && !numbers.empty() && i + 1 < words.size()) {
      std::string last = words[++i];
      if (last.ends_with(',')) last.pop_back();
      for (int n = numbers.back() + 1; n <= std::stoi(last); ++n) numbers.push_back(n);
      continue;
    }
    // std::stoi throws on a word that does not start with a number, so stray text inside the list
    // fails the test rather than being passed over.
    numbers.push_back(std::stoi(word));
  }
  return numbers;
}

// The manual page's EXIT STATUS names, as the statuses of a run-time error, the numbers
// that some site can raise: those that --explain explains.
TEST(ErrorCatalogue, ManualPageExitStatusListsEveryNumberReported) {
  const std::vector<std::string> lines = lines_of(source_text("doc/accredate.1"));
  std::string section;
  bool in_section = false;
  for (const std::string& line : lines) {
    // A .SH line switches in_section on or off, so the section runs from its own heading to the
    // next one.
    if (line.starts_with(".SH")) in_section = line == ".SH EXIT STATUS";
    if (in_section) section += line + "\n";
  }
  // This phrase has to stand on one line of the page's source, because the lines are joined with
  // line breaks and find matches its spaces exactly. The list after it may run over several lines,
  // as words_of parts words at line breaks too.
  const std::string_view before = "the error number of the report on standard error, one of ";
  const std::size_t start = section.find(before);
  ASSERT_NE(start, std::string::npos) << "no list of the error numbers in EXIT STATUS";
  const std::size_t end = section.find(" (see", start);
  ASSERT_NE(end, std::string::npos);
  const std::string list = section.substr(start + before.size(), end - start - before.size());

  std::vector<int> reported;
  for (const ErrorEntry& entry : error_catalogue()) {
    if (!entry.sites.empty()) reported.push_back(entry.number);
  }
  // Compares in order, so a number out of place or listed twice in the page fails as well as a
  // missing one.
  EXPECT_EQ(numbers_of_list(list), reported) << list;
}

}  // namespace
}  // namespace accredate::run
