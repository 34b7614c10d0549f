/*
 * Checks the listing's text and counts against literal expected strings, without opening a file.
 * Two helpers build entries from plain date strings and a count of bytes held, and the tests pass
 * these to the functions under test. The cases sit in tables, with rows chosen at the edges: the
 * first and last printable bytes, the last days of months, and a record one byte short. The
 * summary test instead feeds one tally step by step, so the order of its calls matters.
 */
#include "run/preview_listing.h"

#include <string>

#include <gtest/gtest.h>

namespace accredate::run {
namespace {

using namespace std::string_literals;

// Copies exactly as many bytes as each array holds, so both arguments must be at least that long:
// ten for the date and nine for the text. A shorter string would be read past its end.
EntryDateBytes dates(std::string_view date, std::string_view date_text) {
  EntryDateBytes bytes{};
  std::copy_n(date.begin(), bytes.entry_date.size(), bytes.entry_date.begin());
  std::copy_n(date_text.begin(), bytes.entry_date_text.size(), bytes.entry_date_text.begin());
  return bytes;
}

// `bytes_in_file` decides whether the record counts as whole: the cases use 60 for a whole record,
// and 59, 30 or 0 for one that a run would complete or add.
StampedEntry stamped_entry(rt::Number number, std::size_t bytes_in_file, EntryDateBytes before,
                           EntryDateBytes after) {
  return {number, bytes_in_file, before, after};
}

TEST(PreviewListingTest, BytesAreShownQuotedWithEveryUnprintableByteEscaped) {
  // Rows with zero bytes carry the s suffix, since a plain literal would end at its first zero.
  // Space and ~ are the ends of the range shown as it is, and \x7F is the first byte past it.
  const std::pair<std::string, std::string> cases[] = {
      {"04-05-2026", R"("04-05-2026")"},
      {"", R"("")"},
      {"  ~ ", R"("  ~ ")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"C:\\ACC", R"("C:\\ACC")"},
      {"\0\0-\x1A"s, R"("\x00\x00-\x1a")"},
      {"\x7F\x80\xE9\xFF\t\r\n"s, R"("\x7f\x80\xe9\xff\x09\x0d\x0a")"},
  };
  for (const auto& [bytes, shown] : cases) EXPECT_EQ(shown_bytes(bytes), shown);
}

TEST(PreviewListingTest, TheNewDateMustNameADayOfItsMonth) {
  // February covers the whole leap-year rule: 2024 has a 29th, 2100 does not because it is a
  // century, and 2000 does because it divides by 400. The rows with blanks, letters or zero bytes
  // need a day that is not two digits to be refused.
  const std::pair<std::string, bool> cases[] = {
      {"01-01-2026", true},
      {"01-31-2026", true},
      {"04-30-2026", true},
      {"04-31-2026", false},
      {"11-31-2026", false},
      {"12-31-2025", true},
      {"02-28-2026", true},
      {"02-29-2026", false},
      {"02-29-2024", true},
      {"02-29-2000", true},
      {"02-29-2100", false},
      {"02-30-2024", false},
      {"04-00-2026", false},
      {"04-\0\0-2026"s, false},
      {"04- 5-2026", false},
      {"04-5 -2026", false},
      {"04-AB-2026", false},
      {"04-99-2026", false},
      // A year that is not four digits (a clock far from today) counts as a common year.
      {"02-29-   0", false},
      {"02-28-   0", true},
  };
  for (const auto& [date, names_a_day] : cases) {
    // Names the failing row with its bytes escaped, so that a date holding zero bytes can still be
    // read in the test's output.
    SCOPED_TRACE(shown_bytes(date));
    EXPECT_EQ(names_a_day_of_its_month(date), names_a_day);
  }
}

TEST(PreviewListingTest, ARecordLineShowsBothFieldsBeforeAndAfterAndWhatARunWouldDo) {
  struct Case {
    StampedEntry entry;
    std::string line;
  };
  // The rows separate the reasons for each wording: both fields differ, neither does, one does,
  // the day does not exist, nothing is held, and 59 of 60 bytes are held.
  const Case cases[] = {
      {stamped_entry(1, 60, dates("02-05-2025", "05 FEB 25"), dates("04-05-2026", "05 APR 26")),
       R"(record 1: entry_date "02-05-2025" -> "04-05-2026", entry_date_text "05 FEB 25" -> "05 APR 26", would change)"},
      {stamped_entry(2, 60, dates("03-15-2026", "15 MAR 26"), dates("03-15-2026", "15 MAR 26")),
       R"(record 2: entry_date "03-15-2026" -> "03-15-2026", entry_date_text "15 MAR 26" -> "15 MAR 26", unchanged)"},
      // Only one of the two fields differs: still a change.
      {stamped_entry(3, 60, dates("03-15-2026", "15 FEB 26"), dates("03-15-2026", "15 MAR 26")),
       R"(record 3: entry_date "03-15-2026" -> "03-15-2026", entry_date_text "15 FEB 26" -> "15 MAR 26", would change)"},
      {stamped_entry(4, 60, dates("04-31-2026", "31 APR 26"), dates("04-31-2026", "31 APR 26")),
       R"(record 4: entry_date "04-31-2026" -> "04-31-2026", entry_date_text "31 APR 26" -> "31 APR 26", unchanged, no such day)"},
      {stamped_entry(71582788, 0, dates(std::string(10, '\0'), std::string(9, '\0')),
                     dates("04-\0\0-2026"s, "\0\0 APR 26"s)),
       R"(record 71582788: entry_date "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00" -> "04-\x00\x00-2026", entry_date_text "\x00\x00\x00\x00\x00\x00\x00\x00\x00" -> "\x00\x00 APR 26", would be added, no such day)"},
      // A record the file holds only in part would be completed: added, even when the
      // fields it holds are already right.
      {stamped_entry(5, 59, dates("04-05-2026", "05 APR 26"), dates("04-05-2026", "05 APR 26")),
       R"(record 5: entry_date "04-05-2026" -> "04-05-2026", entry_date_text "05 APR 26" -> "05 APR 26", would be added)"},
  };
  // The raw strings leave out the closing line break, so it is added here and is part of what is
  // compared.
  for (const Case& c : cases) EXPECT_EQ(record_line(c.entry), c.line + "\n");
}

TEST(PreviewListingTest, TheSummaryCountsEachKindOfRecord) {
  PreviewTally tally;
  EXPECT_EQ(
      tally.summary_line(),
      "records in the pass: 0, would change: 0, would be added: 0, days not in their month: 0\n");
  EXPECT_FALSE(tally.run_would_change_something());

  const EntryDateBytes april_5 = dates("04-05-2026", "05 APR 26");
  const EntryDateBytes april_31 = dates("04-31-2026", "31 APR 26");
  // Records 1 and 2 keep their bytes, so neither makes a run change anything, though record 2
  // already adds to the days not in their month.
  tally.count(stamped_entry(1, 60, april_5, april_5));
  tally.count(stamped_entry(2, 60, april_31, april_31));
  EXPECT_FALSE(tally.run_would_change_something()) << "a day that does not exist is no change";
  // Record 3 is the one change, and records 4 and 5 are added because the file holds none of their
  // bytes, although their dates are equal. Records 2, 3 and 5 carry 04-31, which gives the 3
  // expected below.
  tally.count(stamped_entry(3, 60, dates("03-31-2026", "31 MAR 26"), april_31));
  tally.count(stamped_entry(4, 0, april_5, april_5));
  tally.count(stamped_entry(5, 0, april_31, april_31));
  EXPECT_TRUE(tally.run_would_change_something());
  EXPECT_EQ(
      tally.summary_line(),
      "records in the pass: 5, would change: 1, would be added: 2, days not in their month: 3\n");

  // A fresh tally has no changed record, so the answer here rests on the added count alone. The 30
  // bytes held make the record a partial one.
  PreviewTally only_added;
  only_added.count(stamped_entry(1, 30, april_5, april_5));
  EXPECT_TRUE(only_added.run_would_change_something());
}

}  // namespace
}  // namespace accredate::run
