#include "run/preview/preview_listing.h"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "rt/shown_bytes.h"
#include "run/preview/preview_json.h"
#include "testing/fixtures.h"

namespace accredate::run {
namespace {

using namespace std::string_literals;

constexpr std::size_t kWhole = fixtures::kRecordLength;  // a record wholly in the file

EntryDateBytes dates(std::string_view date, std::string_view date_text) {
  EntryDateBytes bytes{};
  std::copy_n(date.begin(), bytes.entry_date.size(), bytes.entry_date.begin());
  std::copy_n(date_text.begin(), bytes.entry_date_text.size(), bytes.entry_date_text.begin());
  return bytes;
}

// An 8-byte amount and a 24-byte description, as the record holds them.
constexpr std::string_view kAmount = "  850.00";
constexpr std::string_view kRent = "WORKSHOP RENT           ";

// A record as the pass shows it, judged `change` (and `no_such_day`) as the pass judges it
// (entry_pass_test.cpp), with the warnings against the held date.
StampedEntry stamped_entry(std::int32_t number, std::size_t bytes_in_file, EntryDateBytes before,
                           EntryDateBytes after, EntryChange change, bool no_such_day = false,
                           std::string_view description = kRent) {
  return {number,
          bytes_in_file,
          before,
          after,
          description,
          kAmount,
          {change, no_such_day, held_date_warnings(before.date(), after.date())}};
}

std::string line_of(const StampedEntry& entry) { return record_line(entry, entry.verdict); }

TEST(PreviewListingTest, ARecordLineShowsBothFieldsBeforeAndAfterWhatARunWouldDoAndTheEntry) {
  struct Case {
    StampedEntry entry;
    std::string line;
  };
  const std::string zero_description(24, '\0'), blanks(24, ' ');
  const Case cases[] = {
      {stamped_entry(1, kWhole, dates("02-05-2026", "05 FEB 26"), dates("03-05-2026", "05 MAR 26"),
                     EntryChange::changed),
       R"(record 1: entry_date "02-05-2026" -> "03-05-2026", entry_date_text "05 FEB 26" -> "05 MAR 26", would change, description "WORKSHOP RENT")"},
      {stamped_entry(2, kWhole, dates("03-15-2026", "15 MAR 26"), dates("03-15-2026", "15 MAR 26"),
                     EntryChange::unchanged),
       R"(record 2: entry_date "03-15-2026" -> "03-15-2026", entry_date_text "15 MAR 26" -> "15 MAR 26", unchanged, description "WORKSHOP RENT")"},
      {stamped_entry(3, kWhole, dates("03-15-2026", "15 FEB 26"), dates("03-15-2026", "15 MAR 26"),
                     EntryChange::changed),
       R"(record 3: entry_date "03-15-2026" -> "03-15-2026", entry_date_text "15 FEB 26" -> "15 MAR 26", would change, description "WORKSHOP RENT")"},
      {stamped_entry(4, kWhole, dates("04-31-2026", "31 APR 26"), dates("04-31-2026", "31 APR 26"),
                     EntryChange::unchanged, true),
       R"(record 4: entry_date "04-31-2026" -> "04-31-2026", entry_date_text "31 APR 26" -> "31 APR 26", unchanged, no such day, description "WORKSHOP RENT")"},
      // Beyond the end of the file: nothing held to compare with, and a zero description.
      {stamped_entry(71582788, 0, dates(std::string(10, '\0'), std::string(9, '\0')),
                     dates("04-\0\0-2026"s, "\0\0 APR 26"s), EntryChange::added, true,
                     zero_description),
       R"(record 71582788: entry_date "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00" -> "04-\x00\x00-2026", entry_date_text "\x00\x00\x00\x00\x00\x00\x00\x00\x00" -> "\x00\x00 APR 26", would be added, no such day, description "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00")"},
      // A record the file holds only in part would be completed, its fields unchanged.
      {stamped_entry(5, kWhole - 1, dates("04-05-2026", "05 APR 26"),
                     dates("04-05-2026", "05 APR 26"), EntryChange::added),
       R"(record 5: entry_date "04-05-2026" -> "04-05-2026", entry_date_text "05 APR 26" -> "05 APR 26", would be added, description "WORKSHOP RENT")"},
      // Every warning at once, after what a run would do; the description keeps its inner
      // and leading blanks and is escaped like the dates.
      {stamped_entry(6, kWhole, dates("05-31-2026", "31 MAY 26"), dates("04-31-2026", "31 APR 26"),
                     EntryChange::changed, true, "  \"A\\B\"\tX              "),
       R"(record 6: entry_date "05-31-2026" -> "04-31-2026", entry_date_text "31 MAY 26" -> "31 APR 26", would change, no such day, earlier than held, description "  \"A\\B\"\x09X")"},
      {stamped_entry(7, kWhole, dates("01-20-2026", "20 JAN 26"), dates("03-20-2026", "20 MAR 26"),
                     EntryChange::changed, false, blanks),
       R"(record 7: entry_date "01-20-2026" -> "03-20-2026", entry_date_text "20 JAN 26" -> "20 MAR 26", would change, 1 month skipped, description "")"},
      {stamped_entry(8, kWhole, dates("02-28-2025", "28 FEB 25"), dates("12-28-2026", "28 DEC 26"),
                     EntryChange::changed),
       R"(record 8: entry_date "02-28-2025" -> "12-28-2026", entry_date_text "28 FEB 25" -> "28 DEC 26", would change, 21 months skipped, description "WORKSHOP RENT")"},
  };
  for (const Case& c : cases) EXPECT_EQ(line_of(c.entry), c.line + "\n");
}

// The text listing and the JSON document call each change by the same words.
TEST(PreviewListingTest, TheTextAndTheJsonNameEachChangeAlike) {
  struct Case {
    StampedEntry entry;
    std::string change;
  };
  const EntryDateBytes march = dates("03-15-2026", "15 MAR 26");
  const Case cases[] = {
      {stamped_entry(1, kWhole, march, march, EntryChange::unchanged), "unchanged"},
      {stamped_entry(2, kWhole, dates("02-15-2026", "15 FEB 26"), march, EntryChange::changed),
       "would change"},
      {stamped_entry(3, 0, march, march, EntryChange::added), "would be added"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    JsonListing json;
    EXPECT_NE(std::string(json.record(c.entry, c.entry.verdict))
                  .find("\"change\": \"" + c.change + "\","),
              std::string::npos);
    EXPECT_NE(line_of(c.entry).find(", " + c.change + ", description"), std::string::npos);
  }
}

// The months between the date held and the new one are those no run dates; a new date
// before the one held means a clock that was, or is, wrong.
TEST(PreviewListingTest, TheNewDateIsHeldAgainstTheDateTheRecordHolds) {
  struct Case {
    std::string held;
    std::string stamped;
    bool earlier;
    std::int32_t months_skipped;
  };
  const Case cases[] = {
      {"03-05-2026", "04-05-2026", false, 0},  // the month after
      {"04-05-2026", "04-05-2026", false, 0},  // the same day
      {"04-20-2026", "04-05-2026", true, 0},   // the same month, an earlier day
      {"04-05-2026", "04-20-2026", false, 0},  // the same month, a later day
      {"03-31-2026", "05-01-2026", false, 1},  // April is skipped, though 31 days passed
      {"12-15-2025", "01-15-2026", false, 0},  // across the year's end
      {"11-15-2025", "01-15-2026", false, 1},
      {"01-15-2026", "12-15-2025", true, 0},
      {"05-10-2027", "04-10-2026", true, 0},
      {"02-28-2025", "02-28-2026", false, 11},
      {"01-01-0001", "12-31-9999", false, 119986},
      {"02-31-2026", "04-31-2026", false, 1},  // dates a run writes need not be real days
      // Dates that cannot be read warn of nothing.
      {std::string(10, '\0'), "04-05-2026", false, 0},
      {"13-05-2025", "04-05-2026", false, 0},
      {"00-05-2025", "04-05-2026", false, 0},
      {"01-00-2025", "04-05-2026", false, 0},
      {"01-32-2025", "04-05-2026", false, 0},
      {"01/05/2025", "04-05-2026", false, 0},
      {"01-05-25  ", "04-05-2026", false, 0},
      {"1-05-2025 ", "04-05-2026", false, 0},
      {"05-05-2026", "04-\0\0-2026"s, false, 0},
      {"01-05-2025", "04-\xc3\xa9-2026", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(rt::shown_bytes(c.held) + " -> " + rt::shown_bytes(c.stamped));
    const HeldDateWarnings warnings = held_date_warnings(c.held, c.stamped);
    EXPECT_EQ(warnings.earlier, c.earlier);
    EXPECT_EQ(warnings.months_skipped, c.months_skipped);
  }
}

TEST(PreviewListingTest, TheSummaryCountsEachKindOfRecord) {
  PassTally tally;
  EXPECT_EQ(tally.summary_line(),
            "records in the pass: 0, would change: 0, would be added: 0, days not in their "
            "month: 0, earlier than held: 0, skipping months: 0\n");
  EXPECT_FALSE(tally.run_would_change_something());
  const auto count = [](PassTally& t, const StampedEntry& entry) { t.count(entry.verdict); };

  const EntryDateBytes april_5 = dates("04-05-2026", "05 APR 26");
  const EntryDateBytes april_31 = dates("04-31-2026", "31 APR 26");
  const EntryDateBytes may_5 = dates("05-05-2026", "05 MAY 26");
  const EntryDateBytes january_5 = dates("01-05-2026", "05 JAN 26");
  count(tally, stamped_entry(1, kWhole, april_5, april_5, EntryChange::unchanged));
  count(tally, stamped_entry(2, kWhole, april_31, april_31, EntryChange::unchanged, true));
  EXPECT_FALSE(tally.run_would_change_something()) << "a day that does not exist is no change";
  count(tally, stamped_entry(3, kWhole, may_5, april_5, EntryChange::changed));
  count(tally, stamped_entry(4, kWhole, dates("03-31-2026", "31 MAR 26"), april_31,
                             EntryChange::changed, true));
  count(tally, stamped_entry(5, 0, april_5, april_5, EntryChange::added));
  count(tally, stamped_entry(6, 0, april_31, april_31, EntryChange::added, true));
  count(tally, stamped_entry(7, kWhole, january_5, april_5, EntryChange::changed));
  count(tally, stamped_entry(8, kWhole, dates("01-31-2026", "31 JAN 26"), april_31,
                             EntryChange::changed, true));
  EXPECT_TRUE(tally.run_would_change_something());
  EXPECT_EQ(tally.summary_line(),
            "records in the pass: 8, would change: 4, would be added: 2, days not in their "
            "month: 4, earlier than held: 1, skipping months: 2\n");
  tally.count_missing_file();
  EXPECT_TRUE(tally.summary_line().ends_with(
      "days not in their month: 4, ACCAUTO.DAT would be created, earlier than held: 1, "
      "skipping months: 2\n"));

  PassTally only_added;
  count(only_added, stamped_entry(1, 30, april_5, april_5, EntryChange::added));
  EXPECT_TRUE(only_added.run_would_change_something());
}

}  // namespace
}  // namespace accredate::run
