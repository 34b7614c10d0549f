/*
 * Checks the error catalogue from two sides. The first two tests take the text of explanation()
 * apart, comparing its layout and words with the entry it was made from, and pin one entry's text
 * in full. The last test runs the programs on a fake platform with damaged data, an odd date or a
 * limited medium, and checks that the console report names the expected site and that the
 * catalogue lists this site under the returned error number. Every case builds its own platform
 * and programs, so no state passes from one to the next.
 */
#include "run/error_catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/fake_platform.h"
#include "rt/start.h"
#include "run/preview.h"
#include "run/redating_program.h"
#include "testing/fixtures.h"

namespace accredate::run {
namespace {

using platform::FakePlatform;
using rt::Site;

// The words of `text`, whatever spaces and line breaks part them.
std::vector<std::string> words_of(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (const char c : text) {
    // Several separators in a row give no empty word, since a word is stored only when it holds
    // something; std::exchange stores it and leaves an empty one to collect the next.
    if (c == ' ' || c == '\n') {
      if (!word.empty()) words.push_back(std::exchange(word, {}));
    } else {
      word += c;
    }
  }
  // A text that does not end in a separator still has its last word pending here.
  if (!word.empty()) words.push_back(word);
  return words;
}

TEST(ErrorCatalogue, ExplanationShowsEveryWordWithinEightyColumns) {
  for (const ErrorEntry& entry : error_catalogue()) {
    const std::string text = explanation(entry);
    SCOPED_TRACE(text);
    std::size_t line_start = 0;
    // Each pass measures one line without its line break, then moves line_start past that break.
    // After the loop line_start equals the size of the text only if the text ends with a break,
    // which the check below relies on.
    for (std::size_t end; (end = text.find('\n', line_start)) != std::string::npos;
         line_start = end + 1) {
      EXPECT_LE(end - line_start, 80u);
    }
    EXPECT_EQ(line_start, text.size()) << "the text ends with a line break";
    // The meaning, each site with its step, and the remedy, in that order and whole.
    std::string expected = "Error " + std::to_string(static_cast<int>(entry.number)) + " " +
                           std::string(entry.meaning) +
                           " Where in a run it can arise (the site, after \"at pgm-ctr:\" in "
                           "the report):";
    if (entry.sites.empty()) expected += " nowhere";
    for (const Site site : entry.sites) {
      expected += " " + std::to_string(rt::site_number(site)) + " " + std::string(where_of(site));
    }
    expected += " What to do: " + std::string(entry.remedy);
    // Comparing words instead of the raw text leaves the places of the line breaks open, yet a
    // word lost, doubled or moved by the wrapping still fails.
    EXPECT_EQ(words_of(text), words_of(expected));
  }
}

TEST(ErrorCatalogue, ExplanationOfAnError) {
  EXPECT_EQ(explanation(*find_error(62)),
            "Error 62\n"
            "  ACCMST.DAT ends (or holds a byte 0x1A) before its 25th value is complete; the\n"
            "  last value, when it is unquoted text, needs a line end after it\n"
            "\n"
            "Where in a run it can arise (the site, after \"at pgm-ctr:\" in the report):\n"
            "  40   reading the 25 master values\n"
            "\n"
            "What to do:\n"
            "  correct ACCMST.DAT\n");
  // Error 11 has no sites, so the heading must be followed by the word that says so instead of an
  // empty list.
  EXPECT_NE(explanation(*find_error(11)).find(" report):\n  nowhere\n"), std::string::npos);
  EXPECT_EQ(find_error(52), nullptr);
  EXPECT_EQ(find_error(0), nullptr);
  EXPECT_EQ(where_of(Site::none), "");
}

// Runs that end with an error the data files or the medium cause, not the failure of a
// call (the fault sweep covers those): each report names a pair the catalogue lists.
TEST(ErrorCatalogue, ListsTheSiteOfEveryErrorTheDataCause) {
  struct Case {
    std::string name;
    std::string master;
    std::string entries;
    Site site;
    std::optional<PreviewMode> preview{};
    std::optional<std::uint64_t> file_size_limit{};
    std::optional<std::size_t> output_limit{};
    platform::Date today{2026, 4, 10};
  };
  std::string overflowing = fixtures::master_file("1");
  // 40000 is above 32767, the largest value a whole number of the file can hold.
  overflowing.replace(0, 1, "40000");
  const std::string one = fixtures::record_for_day("05", 'a');
  const Case cases[] = {
      {"master file short", "1,2,3\r\n", one, Site::read_master_values},
      {"master value too large", overflowing, one, Site::read_master_values_end},
      {"year beyond four digits",
       fixtures::master_file("1"),
       one,
       Site::read_today,
       {},
       {},
       {},
       {10000, 1, 5}},
      {"medium full", fixtures::master_file("2"), one + one, Site::write_entry, {}, 90},
      {"output full",
       fixtures::master_file("2"),
       one + one,
       Site::print_output,
       PreviewMode::dry_run,
       {},
       10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform fake;
    fake.date = c.today;
    fake.files["ACCMST.DAT"] = c.master;
    fake.files["ACCAUTO.DAT"] = c.entries;
    fake.file_size_limit = c.file_size_limit;
    fake.output_limit = c.output_limit;
    RedatingProgram redating;
    // Both programs are built for every case; the fallback mode here only lets the constructor
    // run, and the preview is started just when the case sets a mode.
    PreviewProgram preview({c.preview.value_or(PreviewMode::dry_run), std::nullopt});
    const int status =
        rt::start_run(fake, c.preview ? static_cast<rt::Program&>(preview) : redating);
    EXPECT_EQ(fake.console, rt::run_error_report(status, c.site));
    const ErrorEntry* const entry = find_error(status);
    // The assertion leaves the test on a null entry, before the next check would dereference it.
    ASSERT_NE(entry, nullptr) << status;
    EXPECT_TRUE(std::ranges::find(entry->sites, c.site) != entry->sites.end())
        << "error " << status << " at site " << rt::site_number(c.site);
  }
}

}  // namespace
}  // namespace accredate::run
