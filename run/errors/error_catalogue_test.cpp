#include "run/errors/error_catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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
      if (!word.empty()) words.push_back(std::exchange(word, {}));
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

TEST(ErrorCatalogue, ExplanationShowsEveryWordWithinEightyColumns) {
  for (const ErrorEntry& entry : error_catalogue()) {
    const std::string text = explanation(entry);
    SCOPED_TRACE(text);
    std::size_t line_start = 0;
    for (std::size_t end; (end = text.find('\n', line_start)) != std::string::npos;
         line_start = end + 1) {
      EXPECT_LE(end - line_start, 80u);
    }
    EXPECT_EQ(line_start, text.size()) << "the text ends with a line break";
    // The commonest cause on the first line, then the meaning, each site with its step, and
    // the remedy, in that order and whole.
    EXPECT_EQ(text.substr(0, text.find('\n')), "Error " +
                                                   std::to_string(static_cast<int>(entry.number)) +
                                                   ": most often, " + std::string(entry.commonest));
    std::string expected = "Error " + std::to_string(static_cast<int>(entry.number)) +
                           ": most often, " + std::string(entry.commonest) + " " +
                           std::string(entry.meaning) +
                           " Where in a run it can arise (the site, after \"at pgm-ctr:\" in "
                           "the report):";
    if (entry.sites.empty()) expected += " nowhere";
    for (const Site site : entry.sites) {
      expected += " " + std::to_string(rt::site_number(site)) + " " + where_of(site);
    }
    expected += " What to do: " + std::string(entry.remedy);
    EXPECT_EQ(words_of(text), words_of(expected));
  }
}

TEST(ErrorCatalogue, ExplanationOfAnError) {
  EXPECT_EQ(explanation(*find_error(62)),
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
  EXPECT_EQ(explanation(*find_error(6)),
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
  EXPECT_NE(explanation(*find_error(11)).find(" report):\n  nowhere\n"), std::string::npos);
  EXPECT_EQ(find_error(52), nullptr);
  EXPECT_EQ(find_error(0), nullptr);
  EXPECT_EQ(where_of(Site::none), "");
}

// ---------------------------------------------------------------------------------------
// The documentation says what the catalogue says
// ---------------------------------------------------------------------------------------

using fixtures::lines_of;
using fixtures::source_text;

std::string trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return "";
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// A documentation row: the number in its first column and the texts of the others.
struct Row {
  int number;
  std::vector<std::string> texts;
};

// `cell` without its markup: a link [text](target) keeps its text, code spans and
// emphasis lose their marks.
std::string plain_cell(std::string_view cell) {
  std::string plain;
  for (std::size_t i = 0; i < cell.size(); ++i) {
    const std::size_t close = cell[i] == '[' ? cell.find("](", i) : std::string_view::npos;
    const std::size_t end = close == std::string_view::npos ? close : cell.find(')', close);
    if (end != std::string_view::npos &&
        cell.substr(i + 1, close - i - 1).find(']') == std::string_view::npos) {
      plain += plain_cell(cell.substr(i + 1, close - i - 1));
      i = end;
    } else if (cell[i] != '`' && cell[i] != '*') {
      plain += cell[i];
    }
  }
  return plain;
}

// The cells of each row of the markdown table whose header line begins with `header`, the
// markup taken out of each cell: links keep their text, code spans and emphasis lose their
// marks.
std::vector<std::vector<std::string>> markdown_cells(const std::string& text,
                                                     std::string_view header) {
  const std::vector<std::string> lines = lines_of(text);
  auto line = std::find_if(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.starts_with(header); });
  EXPECT_NE(line, lines.end()) << "no table headed " << header;
  std::vector<std::vector<std::string>> rows;
  if (line == lines.end()) return rows;
  for (line += 2; line != lines.end() && line->starts_with('|'); ++line) {
    std::vector<std::string>& cells = rows.emplace_back();
    std::string_view rest(*line);
    rest.remove_prefix(1);
    for (std::size_t bar; (bar = rest.find('|')) != std::string_view::npos;
         rest.remove_prefix(bar + 1)) {
      cells.push_back(plain_cell(trimmed(rest.substr(0, bar))));
    }
  }
  return rows;
}

// The rows of such a table with a number in its first column.
std::vector<Row> markdown_table(const std::string& text, std::string_view header) {
  std::vector<Row> rows;
  for (const std::vector<std::string>& cells : markdown_cells(text, header)) {
    EXPECT_GE(cells.size(), 2u) << "a row of the table headed " << header;
    if (cells.size() < 2) continue;
    rows.push_back({std::stoi(cells[0]), {cells.begin() + 1, cells.end()}});
  }
  return rows;
}

// The entries of the manual page's list under `.SS heading`: each `.TP` with the number
// in bold on the next line, then lines of text, as one text with the escapes and font
// changes taken out; a `.br` parts its texts.
std::vector<Row> manual_page_list(const std::string& text, std::string_view heading) {
  const std::vector<std::string> lines = lines_of(text);
  auto line = std::find(lines.begin(), lines.end(), ".SS " + std::string(heading));
  EXPECT_NE(line, lines.end()) << "no list headed " << heading;
  std::vector<Row> rows;
  if (line == lines.end()) return rows;
  const std::pair<std::string, std::string> escapes[] = {
      {"\\fB", ""},   {"\\fI", ""},    {"\\fR", ""},        {"\\fP", ""},  {"\\-", "-"},
      {"\\(aq", "'"}, {"\\(dq", "\""}, {"\\(em", "\u2014"}, {"\\e", "\\"}, {"\\&", ""}};
  for (++line; line != lines.end() && !line->starts_with(".SS") && !line->starts_with(".SH");
       ++line) {
    if (line->starts_with(".TP")) {
      ++line;
      EXPECT_TRUE(line != lines.end() && line->starts_with(".B ")) << "a number in bold";
      if (line == lines.end()) break;
      rows.push_back({std::stoi(line->substr(3)), {""}});
    } else if (*line == ".br" && !rows.empty()) {
      rows.back().texts.emplace_back();
    } else if (!rows.empty()) {
      std::string plain = *line;
      for (const auto& [escape, character] : escapes) {
        for (std::size_t at; (at = plain.find(escape)) != std::string::npos;) {
          plain.replace(at, escape.size(), character);
        }
      }
      std::string& last = rows.back().texts.back();
      last += (last.empty() ? "" : " ") + plain;
    }
  }
  return rows;
}

// Each row says what the catalogue says, in the catalogue's order, and none is missing.
void expect_error_rows(const std::vector<Row>& rows, std::string_view remedy_prefix) {
  const std::span<const ErrorEntry> catalogue = error_catalogue();
  ASSERT_EQ(rows.size(), catalogue.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const ErrorEntry& entry = catalogue[i];
    SCOPED_TRACE("error " + std::to_string(static_cast<int>(entry.number)));
    EXPECT_EQ(rows[i].number, entry.number);
    ASSERT_EQ(rows[i].texts.size(), 2u);
    EXPECT_EQ(rows[i].texts[0], entry.meaning);
    EXPECT_EQ(rows[i].texts[1], std::string(remedy_prefix) + std::string(entry.remedy));
  }
}

void expect_site_rows(const std::vector<Row>& rows) {
  const std::span<const SiteEntry> catalogue = site_catalogue();
  ASSERT_EQ(rows.size(), catalogue.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE("site " + std::to_string(rt::site_number(catalogue[i].site)));
    EXPECT_EQ(rows[i].number, rt::site_number(catalogue[i].site));
    ASSERT_EQ(rows[i].texts.size(), 1u);
    EXPECT_EQ(rows[i].texts[0], where_of(catalogue[i].site));
  }
}

TEST(ErrorCatalogue, ErrorPageSaysWhatTheCatalogueSays) {
  const std::string page = source_text("doc/errors.md");
  expect_error_rows(markdown_table(page, "| Error | Meaning here | What to do |"), "");
  expect_site_rows(markdown_table(page, "| Site | Step |"));
}

// The table of causes names each cause the failure line tells apart, in the catalogue's
// order, with its words and its remedy.
TEST(ErrorCatalogue, CausesTableSaysWhatTheCatalogueSays) {
  const std::vector<std::vector<std::string>> rows =
      markdown_cells(source_text("doc/errors.md"), "| Cause | When | What to do |");
  const std::span<const CauseEntry> causes = cause_catalogue();
  ASSERT_EQ(rows.size(), causes.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(causes[i].what);
    ASSERT_EQ(rows[i].size(), 3u);
    EXPECT_EQ(rows[i][0], causes[i].what);
    EXPECT_EQ(rows[i][2], causes[i].remedy);
  }
}

TEST(ErrorCatalogue, ManualPageSaysWhatTheCatalogueSays) {
  const std::string page = source_text("doc/accredate.1");
  expect_error_rows(manual_page_list(page, "Error numbers"), "What to do: ");
  expect_site_rows(manual_page_list(page, "Sites"));
}

// The numbers of a list such as "5 to 7, 14, 27 and 74 to 76", each range written out.
std::vector<int> numbers_of_list(std::string_view list) {
  std::vector<int> numbers;
  const std::vector<std::string> words = words_of(list);
  for (std::size_t i = 0; i < words.size(); ++i) {
    std::string word = words[i];
    if (word == "and") continue;
    if (word.ends_with(',')) word.pop_back();
    if (word == "to" && !numbers.empty() && i + 1 < words.size()) {
      std::string last = words[++i];
      if (last.ends_with(',')) last.pop_back();
      for (int n = numbers.back() + 1; n <= std::stoi(last); ++n) numbers.push_back(n);
      continue;
    }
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
    if (line.starts_with(".SH")) in_section = line == ".SH EXIT STATUS";
    if (in_section) section += line + "\n";
  }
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
  EXPECT_EQ(numbers_of_list(list), reported) << list;
}

}  // namespace
}  // namespace accredate::run
