// accredate_doc_tables: writes the tables of errors, exit statuses, causes and sites of the
// user's pages from the error catalogue, so that the catalogue stays their only copy.
//
//   accredate_doc_tables SOURCES           rewrite the pages whose tables changed
//   accredate_doc_tables --check SOURCES   name each page that differs; status 1 if any
//
// doc/errors.md and doc/accredate.1 hold each table between a begin and an end comment:
// what lies between is replaced, the prose around it stays as written. The zip's page,
// packaging/windows/doc/errors.md, is doc/errors.md in the Windows words: its tables from
// the catalogue's Windows texts, the lines between "<!-- zip: leave out -->" and
// "<!-- zip: end -->" (for Linux alone) left out, each line "<!-- zip: instead TEXT -->"
// (a comment on the page for Linux) read as TEXT, and no other comment left.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "run/errors/error_catalogue.h"

namespace {

using accredate::run::Host;
namespace run = accredate::run;

std::string replaced(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// A cause's text with the names it stands for as `file` and `found`.
std::string with_marks(std::string text, std::string_view file, std::string_view found) {
  return replaced(replaced(std::move(text), run::kFileMark, file), run::kFoundMark, found);
}

bool in_word(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

bool starts_with_any_case(std::string_view text, std::string_view lower) {
  if (text.size() < lower.size()) return false;
  for (std::size_t i = 0; i < lower.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != lower[i]) return false;
  }
  return true;
}

// The length of what a page sets apart as code at the start of `text` (a word's start):
// the data files' names in any case, an option or a command, a host's name of a failure
// (ENOENT, ERROR_ACCESS_DENIED) and the tools a text names; 0 for anything else.
std::size_t code_at(std::string_view text) {
  const auto word_end = [&](std::size_t from, auto part) {
    while (from < text.size() && part(text[from])) ++from;
    return from;
  };
  const auto lower_or_dash = [](char c) { return (c >= 'a' && c <= 'z') || c == '-'; };
  for (const std::string_view name : {"accmst.dat", "accauto.dat"}) {
    if (starts_with_any_case(text, name) &&
        (text.size() == name.size() || !in_word(text[name.size()]))) {
      return name.size();
    }
  }
  for (const std::string_view tool : {"accredate --", "ulimit -n", "strace"}) {
    if (text.starts_with(tool)) return word_end(tool.size(), lower_or_dash);
  }
  if (text.starts_with('-')) {
    const std::size_t letter = text.starts_with("--") ? 2 : 1;
    if (letter < text.size() && std::isalpha(static_cast<unsigned char>(text[letter]))) {
      return word_end(letter + 1, lower_or_dash);
    }
    return 0;
  }
  const std::size_t end = word_end(0, in_word);
  const std::string_view word = text.substr(0, end);
  const bool capitals = std::all_of(word.begin(), word.end(),
                                    [](char c) { return (c >= 'A' && c <= 'Z') || c == '_'; });
  if (capitals && (word.starts_with("ERROR_") || (word.size() >= 3 && word[0] == 'E'))) {
    return end;
  }
  return 0;
}

// Phrases that a page links to the page that says more.
const std::pair<std::string_view, std::string_view> kLinks[] = {
    {"links and owners", "data-files.md#links-and-owners"},
    {"Windows code 28", "windows.md#the-windows-codes"},
};

// `text` as a Markdown table's cell.
std::string markdown(std::string_view text) {
  std::string plain(text);
  if (plain.starts_with("internal:")) plain = "*internal*" + plain.substr(8);
  std::string cell;
  for (std::size_t at = 0; at < plain.size();) {
    // A code starts a word; an option follows a space or a bracket.
    const char before = at == 0 ? ' ' : plain[at - 1];
    const bool starts = !in_word(before) && (plain[at] != '-' || before == ' ' || before == '(');
    const std::size_t length = starts ? code_at(std::string_view(plain).substr(at)) : 0;
    if (length > 0) {
      cell += "`" + plain.substr(at, length) + "`";
      at += length;
    } else {
      cell += plain[at++];
    }
  }
  cell = with_marks(std::move(cell), "*FILE*", "*NAME*");
  for (const auto& [phrase, target] : kLinks) {
    cell = replaced(cell, phrase, "[" + std::string(phrase) + "](" + std::string(target) + ")");
  }
  return cell;
}

std::string padded(int number, std::size_t width) {
  std::string cell = std::to_string(number);
  cell.resize(std::max(width, cell.size()), ' ');
  return cell;
}

// The tables of a Markdown page, by the name of their region.
std::string markdown_table(std::string_view name, Host host) {
  std::string table;
  if (name == "causes") {
    table = "| Cause | When | What to do |\n|-------|------|------------|\n";
    for (const run::CauseEntry& cause : run::cause_catalogue()) {
      table += "| " + markdown(cause.what.on(host)) + " | " + markdown(cause.when.on(host)) +
               " | " + markdown(cause.remedy.on(host)) + " |\n";
    }
  } else if (name == "statuses") {
    table =
        "| Status | Most often | Meaning | What to do |\n"
        "|--------|------------|---------|------------|\n";
    for (const run::StatusEntry& status : run::status_catalogue()) {
      table += "| " + padded(status.status, 6) + " | " + markdown(status.commonest.on(host)) +
               " | " + markdown(status.meaning.on(host)) + " | " +
               markdown(status.remedy.on(host)) + " |\n";
    }
  } else if (name == "errors") {
    table = "| Error | Meaning here | What to do |\n|-------|--------------|------------|\n";
    for (const run::ErrorEntry& entry : run::error_catalogue()) {
      table += "| " + padded(entry.number, 5) + " | " + markdown(entry.meaning.on(host)) + " | " +
               markdown(entry.remedy.on(host)) + " |\n";
    }
  } else if (name == "sites") {
    table = "| Site | Step |\n|------|-------|\n";
    for (const run::SiteEntry& site : run::site_catalogue()) {
      table += "| " + padded(accredate::rt::site_number(site.site), 4) + " | " +
               markdown(run::where_of(site.site)) + " |\n";
    }
  }
  return table;
}

// `text` as lines of a manual page, each at most 78 columns, none that roff could read as
// a request.
std::string roff(std::string_view text) {
  const std::string escaped =
      with_marks(replaced(replaced(std::string(text), "\\", "\\e"), "-", "\\-"), "\\fIFILE\\fR",
                 "\\fINAME\\fR");
  std::string lines, line;
  std::istringstream words(escaped);
  for (std::string word; words >> word;) {
    if (!line.empty() && line.size() + 1 + word.size() > 78) {
      lines += line + "\n";
      line.clear();
    }
    if (line.empty() && (word.front() == '.' || word.front() == '\'')) line = "\\&";
    line += (line.empty() || line == "\\&" ? "" : " ") + word;
  }
  return lines + line + "\n";
}

// The lists of the manual page, by the name of their region.
std::string roff_list(std::string_view name) {
  std::string list;
  if (name == "statuses") {
    for (const run::StatusEntry& status : run::status_catalogue()) {
      list += ".TP\n.B " + std::to_string(status.status) + "\n" +
              roff(status.meaning.on(Host::posix)) + ".br\n" +
              roff("What to do: " + std::string(status.remedy.on(Host::posix)));
    }
  } else if (name == "errors") {
    for (const run::ErrorEntry& entry : run::error_catalogue()) {
      list += ".TP 8\n.B " + std::to_string(static_cast<int>(entry.number)) + "\n" +
              roff(entry.meaning.on(Host::posix)) + ".br\n" +
              roff("What to do: " + std::string(entry.remedy.on(Host::posix)));
    }
  } else if (name == "sites") {
    for (const run::SiteEntry& site : run::site_catalogue()) {
      list += ".TP 8\n.B " + std::to_string(accredate::rt::site_number(site.site)) + "\n" +
              roff(run::where_of(site.site));
    }
  }
  return list;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

enum class Page : std::uint8_t { markdown_posix, markdown_windows, manual };

// The name of the region that `line` begins, if it is a region's begin comment:
// "<!-- begin NAME: made by scripts/docs ... -->", or on the manual page
// '.\" begin NAME: made by scripts/docs ...'.
std::optional<std::string> region_begun(std::string_view line, Page page) {
  const std::string_view open = page == Page::manual ? ".\\\" begin " : "<!-- begin ";
  const std::string_view made = ": made by scripts/docs ";
  const std::size_t colon = line.find(made);
  if (!line.starts_with(open) || colon == std::string_view::npos) return std::nullopt;
  if (page != Page::manual && !line.ends_with("-->")) return std::nullopt;
  return std::string(line.substr(open.size(), colon - open.size()));
}

// `source` with its regions made anew for `page`; `error` says what is wrong with it.
std::string made(const std::string& source, Page page, std::string& error) {
  const std::vector<std::string> lines = lines_of(source);
  std::string out;
  std::optional<std::string> region;
  bool left_out = false;
  for (const std::string& line : lines) {
    const bool windows = page == Page::markdown_windows;
    if (region) {
      const std::string end =
          page == Page::manual ? ".\\\" end " + *region : "<!-- end " + *region + " -->";
      if (line != end) continue;
      out += page == Page::manual ? roff_list(*region)
                                  : markdown_table(*region, windows ? Host::windows : Host::posix);
      if (!windows) out += line + "\n";
      region.reset();
      continue;
    }
    if ((region = region_begun(line, page))) {
      if (!windows) out += line + "\n";
      continue;
    }
    if (line == "<!-- zip: leave out -->" || line == "<!-- zip: end -->") {
      left_out = line == "<!-- zip: leave out -->";
      if (!windows) out += line + "\n";
      continue;
    }
    if (windows && left_out) continue;
    constexpr std::string_view kWindowsLine = "<!-- zip: instead ", kEnd = " -->";
    if (windows && line.starts_with(kWindowsLine) && line.ends_with(kEnd)) {
      out += line.substr(kWindowsLine.size(), line.size() - kWindowsLine.size() - kEnd.size());
      out += "\n";
      continue;
    }
    if (windows && line.starts_with("<!--")) continue;
    out += line + "\n";
  }
  if (region) error = "the region " + *region + " has no end";
  if (left_out) error = "a passage left out of the zip has no end";
  return out;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const bool check = !args.empty() && args[0] == "--check";
  if (args.size() != (check ? 2u : 1u)) {
    std::cerr << "usage: accredate_doc_tables [--check] SOURCES\n";
    return 2;
  }
  const std::string sources(args.back());
  struct Made {
    const char* source;
    const char* target;
    Page page;
  };
  const Made pages[] = {
      {"doc/errors.md", "doc/errors.md", Page::markdown_posix},
      {"doc/errors.md", "packaging/windows/doc/errors.md", Page::markdown_windows},
      {"doc/accredate.1", "doc/accredate.1", Page::manual},
  };
  int status = 0;
  for (const Made& m : pages) {
    std::string error;
    const std::string text = made(read_file(sources + "/" + m.source), m.page, error);
    if (!error.empty()) {
      std::cerr << m.source << ": " << error << "\n";
      return 2;
    }
    const std::string target = sources + "/" + m.target;
    if (read_file(target) == text) continue;
    if (check) {
      std::cerr << m.target << " is not what scripts/docs makes of the error catalogue\n";
      status = 1;
    } else {
      std::ofstream out(target, std::ios::binary);
      if (!(out << text) || !out.flush()) {
        std::cerr << "cannot write " << target << "\n";
        return 2;
      }
      std::cout << "wrote " << m.target << "\n";
    }
  }
  return status;
}
