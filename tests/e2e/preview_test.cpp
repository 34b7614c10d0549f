// End-to-end tests of the previews: `accredate --dry-run` and `accredate --check`, with and
// without --as-of, run as a user runs them. Each test looks at what a user can see: the
// lines on the standard output, the report on the standard error stream, the exit status,
// and the working folder, which a preview must leave exactly as it was: the same names,
// sizes, bytes, permissions and modification times, and no ACCAUTO.DAT where there was
// none. Every listing is then held against a real run on the same files: the new fields a
// dry run shows are the bytes the run writes, and once the run is over both previews say
// that nothing is left to change.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "harness.h"

namespace accredate::e2e {
namespace {

using namespace std::string_literals;

const fs::path kExamples = ACCREDATE_EXAMPLES;

// The test's side of a listing's quoting: printable ASCII as it is, " and \ escaped, every
// other byte as \xHH.
std::string shown(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string s = "\"";
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      s += '\\';
      s += c;
    } else if (byte >= 0x20 && byte < 0x7F) {
      s += c;
    } else {
      s += "\\x";
      s += kHex[byte >> 4];
      s += kHex[byte & 0xF];
    }
  }
  return s + "\"";
}

// A record's description as a preview shows it: the description field without its
// trailing blanks.
std::string description_of(std::string_view record) {
  using R = files::AutoEntryRecord;
  std::string_view field = record.substr(R::kOffsets[R::description], R::kWidths[R::description]);
  while (field.ends_with(' ')) field.remove_suffix(1);
  return std::string(field);
}

std::vector<std::string> lines_of(const std::string& output) {
  std::vector<std::string> lines;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

using Snapshot = FolderImage;

class EndToEndPreview : public EndToEnd {
 protected:
  // Sets the modification time of every name in the working folder, and of the folder
  // itself, to long ago, and returns what the folder then holds.
  Snapshot aged_snapshot() { return aged_image_of(work()); }
  Snapshot snapshot() const { return image_of(work()); }

  void copy_examples() {
    for (const char* name : {"ACCMST.DAT", "ACCAUTO.DAT"}) {
      const std::optional<std::string> bytes = slurp(kExamples / name);
      ASSERT_TRUE(bytes.has_value()) << "the example data is missing: " << kExamples / name;
      write(name, *bytes);
    }
  }
};

// The settings of a preview: `mode` (--dry-run or --check), on the clock's date `today`,
// with --as-of `as_of` when one is given.
RunSettings preview(const char* mode, const char* today, const char* as_of = nullptr) {
  RunSettings settings = on(today);
  settings.arguments = {mode};
  if (as_of != nullptr) settings.arguments.insert(settings.arguments.end(), {"--as-of", as_of});
  return settings;
}

// ---------------------------------------------------------------------------------------
// What both previews print, and agreement with a run
// ---------------------------------------------------------------------------------------

struct ListingCase {
  const char* name;
  const char* today;                        // the clock's date, YYYY-MM-DD
  const char* as_of = nullptr;              // the previews' --as-of; a run takes this date
  bool example_data = false;                // both files copied from examples/
  std::string master = "";                  // ACCMST.DAT otherwise
  std::optional<std::string> entries = {};  // ACCAUTO.DAT otherwise; none: no such file
  std::vector<std::string> lines = {};      // the dry run's record lines
  std::string summary;                      // the summary line of both previews
  int check_status;                         // --check's exit status
};

void PrintTo(const ListingCase& c, std::ostream* os) { *os << c.name; }

class PreviewListing : public EndToEndPreview, public ::testing::WithParamInterface<ListingCase> {};

TEST_P(PreviewListing, ShowsWhatARunWritesAndChangesNothing) {
  const ListingCase& c = GetParam();
  if (c.example_data) {
    ASSERT_NO_FATAL_FAILURE(copy_examples());
  } else {
    write("ACCMST.DAT", c.master);
    if (c.entries) write("ACCAUTO.DAT", *c.entries);
  }
  const std::string entries_before = read("ACCAUTO.DAT").value_or("");
  const Snapshot before = aged_snapshot();

  const Outcome listed = run(preview("--dry-run", c.today, c.as_of));
  EXPECT_EQ(listed.status, 0);
  EXPECT_EQ(listed.report, "");
  EXPECT_EQ(listed.output, joined(c.lines) + c.summary + "\n");
  EXPECT_EQ(snapshot(), before) << "a dry run changed the folder";

  const Outcome checked = run(preview("--check", c.today, c.as_of));
  EXPECT_EQ(checked.status, c.check_status);
  EXPECT_EQ(checked.report, "");
  EXPECT_EQ(checked.output, c.summary + "\n");
  EXPECT_EQ(snapshot(), before) << "a check changed the folder";

  // A run on the same date writes exactly the new fields the dry run showed.
  expect_normal_end(run(on(c.as_of != nullptr ? c.as_of : c.today)));
  const std::string entries_after = read("ACCAUTO.DAT").value_or("");
  const std::vector<std::string> lines = lines_of(listed.output);
  ASSERT_EQ(lines.size(), c.lines.size() + 1);
  std::vector<std::string> unchanged;
  for (std::size_t i = 0; i < c.lines.size(); ++i) {
    SCOPED_TRACE("record " + std::to_string(i + 1));
    const std::string old_record = record_of(entries_before, i);
    const std::string new_record = record_of(entries_after, i);
    const std::string head = "record " + std::to_string(i + 1) + ": entry_date ";
    EXPECT_TRUE(lines[i].starts_with(head + shown(date_of(old_record)) + " -> " +
                                     shown(date_of(new_record)) + ", entry_date_text " +
                                     shown(date_text_of(old_record)) + " -> " +
                                     shown(date_text_of(new_record)) + ", "))
        << lines[i] << "\nbut the run wrote " << ::testing::PrintToString(new_record);
    EXPECT_TRUE(lines[i].ends_with(", description " + shown(description_of(old_record))))
        << lines[i];
    // Once the run has written them, the dates are those held: no warning but the day's.
    const bool no_such_day = lines[i].find(", no such day, ") != std::string::npos;
    unchanged.push_back(head + shown(date_of(new_record)) + " -> " + shown(date_of(new_record)) +
                        ", entry_date_text " + shown(date_text_of(new_record)) + " -> " +
                        shown(date_text_of(new_record)) + ", unchanged" +
                        (no_such_day ? ", no such day" : "") + ", description " +
                        shown(description_of(new_record)));
  }

  // After the run, nothing is left for a run to do.
  const Outcome rechecked = run(preview("--check", c.today, c.as_of));
  EXPECT_EQ(rechecked.status, 0);
  EXPECT_EQ(rechecked.report, "");
  EXPECT_NE(rechecked.output.find(", would change: 0, would be added: 0, "), std::string::npos)
      << rechecked.output;
  const Outcome relisted = run(preview("--dry-run", c.today, c.as_of));
  EXPECT_EQ(relisted.status, 0);
  EXPECT_EQ(relisted.output, joined(unchanged) + rechecked.output);
}

// An automatic entry whose two date fields hold `entry_date` and `entry_date_text`,
// whatever bytes they are; its day is the first two bytes of `entry_date_text`.
std::string entry_with(std::string_view entry_date, std::string_view entry_date_text) {
  return stamped(entry("01", "ENTRY"), entry_date, entry_date_text);
}

// `n` zero bytes as a listing shows them, without the quotes.
std::string zero_bytes_shown(std::size_t n) {
  std::string shown;
  for (std::size_t i = 0; i < n; ++i) shown += R"(\x00)";
  return shown;
}

const std::string kZeroDate = "\"" + zero_bytes_shown(10) + "\"";
const std::string kZeroText = "\"" + zero_bytes_shown(9) + "\"";

// A record beyond the end of the file, as a preview on a day of April 2026 shows it: its
// date held cannot be read, so there is no warning but the day's.
std::string zero_record_in_april(int number) {
  return "record " + std::to_string(number) + ": entry_date " + kZeroDate +
         R"( -> "04-\x00\x00-2026", entry_date_text )" + kZeroText +
         R"( -> "\x00\x00 APR 26", would be added, no such day, description ")" +
         zero_bytes_shown(24) + "\"";
}

std::string days(std::initializer_list<const char*> list) {
  std::string file;
  int i = 0;
  for (const char* day : list) file += entry(day, "ENTRY " + std::to_string(++i));
  return file;
}

// Each line of a listing is two literals joined, not two lines missing a comma.
// NOLINTBEGIN(bugprone-suspicious-missing-comma)
INSTANTIATE_TEST_SUITE_P(
    EndToEnd, PreviewListing,
    ::testing::Values(
        // The example data, last stamped in March 2026; its sixth record lies beyond the
        // count of 5. The clock is years away: the previews take --as-of, the run the clock.
        ListingCase{
            .name = "ExampleDataInMarchWithAsOf",
            .today = "2020-06-15",
            .as_of = "2026-03-10",
            .example_data = true,
            .lines = {R"(record 1: entry_date "03-01-2026" -> "03-01-2026")"
                      R"(, entry_date_text "01 MAR 26" -> "01 MAR 26", unchanged)"
                      R"(, description "WORKSHOP RENT")",
                      R"(record 2: entry_date "03-05-2026" -> "03-05-2026")"
                      R"(, entry_date_text "05 MAR 26" -> "05 MAR 26", unchanged)"
                      R"(, description "VAN LEASE")",
                      R"(record 3: entry_date "02-15-2026" -> "02-15-2026")"
                      R"(, entry_date_text "15 FEB 26" -> "15 FEB 26", unchanged)"
                      R"(, description "INSURANCE PREMIUM")",
                      R"(record 4: entry_date "02-28-2026" -> "02-28-2026")"
                      R"(, entry_date_text "28 FEB 26" -> "28 FEB 26", unchanged)"
                      R"(, description "LOAN INTEREST")",
                      R"(record 5: entry_date "01-31-2026" -> "02-31-2026")"
                      R"(, entry_date_text "31 JAN 26" -> "31 FEB 26", would change, no such day)"
                      R"(, description "WEBSITE HOSTING")"},
            .summary = "records in the pass: 5, would change: 1, would be added: 0, "
                       "days not in their month: 1, earlier than held: 0, skipping months: 0, "
                       "records past the count: 1",
            .check_status = 1},
        ListingCase{.name = "ExampleDataInApril",
                    .today = "2026-04-10",
                    .example_data = true,
                    .lines = {R"(record 1: entry_date "03-01-2026" -> "04-01-2026")"
                              R"(, entry_date_text "01 MAR 26" -> "01 APR 26", would change)"
                              R"(, description "WORKSHOP RENT")",
                              R"(record 2: entry_date "03-05-2026" -> "04-05-2026")"
                              R"(, entry_date_text "05 MAR 26" -> "05 APR 26", would change)"
                              R"(, description "VAN LEASE")",
                              R"(record 3: entry_date "02-15-2026" -> "03-15-2026")"
                              R"(, entry_date_text "15 FEB 26" -> "15 MAR 26", would change)"
                              R"(, description "INSURANCE PREMIUM")",
                              R"(record 4: entry_date "02-28-2026" -> "03-28-2026")"
                              R"(, entry_date_text "28 FEB 26" -> "28 MAR 26", would change)"
                              R"(, description "LOAN INTEREST")",
                              R"(record 5: entry_date "01-31-2026" -> "03-31-2026")"
                              R"(, entry_date_text "31 JAN 26" -> "31 MAR 26", would change)"
                              R"(, 1 month skipped, description "WEBSITE HOSTING")"},
                    .summary = "records in the pass: 5, would change: 5, would be added: 0, "
                               "days not in their month: 0, earlier than held: 0, "
                               "skipping months: 1, records past the count: 1",
                    .check_status = 1},
        ListingCase{.name = "RecordsBeyondTheEndOfTheFile",
                    .today = "2026-04-10",
                    .master = master_file("3"),
                    .entries = days({"05"}),
                    .lines = {R"(record 1: entry_date "02-05-2025" -> "04-05-2026")"
                              R"(, entry_date_text "05 FEB 25" -> "05 APR 26", would change)"
                              R"(, 13 months skipped, description "ENTRY 1")",
                              zero_record_in_april(2), zero_record_in_april(3)},
                    .summary = "records in the pass: 3, would change: 1, would be added: 2, "
                               "days not in their month: 2, earlier than held: 0, "
                               "skipping months: 1",
                    .check_status = 1},
        // The file ends 30 bytes into record 2, past both date fields, which already hold
        // what a run writes: the run still adds the missing bytes.
        ListingCase{
            .name = "PartialLastRecordIsAdded",
            .today = "2026-04-10",
            .master = master_file("2"),
            .entries = entry("05", "ENTRY 1") + entry_with("03-15-2026", "15 MAR 26").substr(0, 30),
            .lines = {R"(record 1: entry_date "02-05-2025" -> "04-05-2026")"
                      R"(, entry_date_text "05 FEB 25" -> "05 APR 26", would change)"
                      R"(, 13 months skipped, description "ENTRY 1")",
                      // The description is cut short after two bytes.
                      R"(record 2: entry_date "03-15-2026" -> "03-15-2026")"
                      R"(, entry_date_text "15 MAR 26" -> "15 MAR 26", would be added)"
                      R"(, description "EN)" +
                          zero_bytes_shown(22) + "\""},
            .summary = "records in the pass: 2, would change: 1, would be added: 1, "
                       "days not in their month: 0, earlier than held: 0, skipping months: 1",
            .check_status = 1},
        // A damaged count reads as 0: no record is in the pass, and the six in the file
        // are said to lie past it, with the count as the file writes it.
        ListingCase{.name = "DamagedCountShowsItsTextAndTheRecordsPastIt",
                    .today = "2026-04-10",
                    .master = master_file("x5"),
                    .entries = days({"01", "02", "03", "04", "05", "06"}),
                    .summary = "records in the pass: 0, would change: 0, would be added: 0, "
                               "days not in their month: 0, earlier than held: 0, "
                               "skipping months: 0, records past the count: 6, "
                               R"(the count in ACCMST.DAT, "x5", reads as 0)",
                    .check_status = 0},
        // A count of 1.5 takes record 1; a short last record counts as one past it.
        ListingCase{.name = "FractionalCountAndAShortRecordPastIt",
                    .today = "2026-04-10",
                    .master = master_file("1.5"),
                    .entries = days({"05", "06"}) + entry("07", "ENTRY 3").substr(0, 10),
                    .lines = {R"(record 1: entry_date "02-05-2025" -> "04-05-2026")"
                              R"(, entry_date_text "05 FEB 25" -> "05 APR 26", would change)"
                              R"(, 13 months skipped, description "ENTRY 1")"},
                    .summary = "records in the pass: 1, would change: 1, would be added: 0, "
                               "days not in their month: 0, earlier than held: 0, "
                               "skipping months: 1, records past the count: 2, "
                               R"(the count in ACCMST.DAT, "1.5", reads as 1)",
                    .check_status = 1},
        // Days are compared as unsigned bytes: above 127 sorts after every digit (the
        // month before), a zero byte before them (this month).
        ListingCase{.name = "ZeroBytesAndBytesAbove127",
                    .today = "2026-04-10",
                    .master = master_file("3"),
                    .entries = entry_with("\xff\xfe-05-2025",
                                          "05 F\x80"
                                          "B 25") +
                               entry_with("02-\xc3\xa9-2025", "\xc3\xa9 FEB 25") +
                               entry_with(std::string(10, '\0'),
                                          "\0"
                                          "7 FEB 25"s),
                    // No date held can be read, so none warns.
                    .lines = {R"(record 1: entry_date "\xff\xfe-05-2025" -> "04-05-2026")"
                              R"(, entry_date_text "05 F\x80B 25" -> "05 APR 26", would change)"
                              R"(, description "ENTRY")",
                              R"(record 2: entry_date "02-\xc3\xa9-2025" -> "03-\xc3\xa9-2026")"
                              R"(, entry_date_text "\xc3\xa9 FEB 25" -> "\xc3\xa9 MAR 26")"
                              R"(, would change, no such day, description "ENTRY")",
                              "record 3: entry_date " + kZeroDate +
                                  R"( -> "04-\x007-2026")"
                                  R"(, entry_date_text "\x007 FEB 25" -> "\x007 APR 26")"
                                  R"(, would change, no such day, description "ENTRY")"},
                    .summary = "records in the pass: 3, would change: 3, would be added: 0, "
                               "days not in their month: 2, earlier than held: 0, "
                               "skipping months: 0",
                    .check_status = 1},
        ListingCase{
            .name = "QuotesAndBackslashesInTheFields",
            .today = "2026-04-10",
            .master = master_file("1"),
            .entries = entry_with("0\"-05-\\025", "\"\\ FEB 25"),
            .lines =
                {R"(record 1: entry_date "0\"-05-\\025" -> "04-\"\\-2026")"
                 R"(, entry_date_text "\"\\ FEB 25" -> "\"\\ APR 26", would change, no such day)"
                 R"(, description "ENTRY")"},
            .summary = "records in the pass: 1, would change: 1, would be added: 0, "
                       "days not in their month: 1, earlier than held: 0, skipping months: 0",
            .check_status = 1},
        ListingCase{
            .name = "TheThirtyFirstOfApril",
            .today = "2026-05-10",
            .master = master_file("3"),
            .entries = days({"31", "30", "10"}),
            .lines = {R"(record 1: entry_date "02-31-2025" -> "04-31-2026")"
                      R"(, entry_date_text "31 FEB 25" -> "31 APR 26", would change, no such day)"
                      R"(, 13 months skipped, description "ENTRY 1")",
                      R"(record 2: entry_date "02-30-2025" -> "04-30-2026")"
                      R"(, entry_date_text "30 FEB 25" -> "30 APR 26", would change)"
                      R"(, 13 months skipped, description "ENTRY 2")",
                      R"(record 3: entry_date "02-10-2025" -> "05-10-2026")"
                      R"(, entry_date_text "10 FEB 25" -> "10 MAY 26", would change)"
                      R"(, 14 months skipped, description "ENTRY 3")"},
            .summary = "records in the pass: 3, would change: 3, would be added: 0, "
                       "days not in their month: 1, earlier than held: 0, skipping months: 3",
            .check_status = 1},
        ListingCase{
            .name = "TheTwentyNinthOfFebruaryInACommonYear",
            .today = "2026-03-05",
            .master = master_file("1"),
            .entries = days({"29"}),
            .lines = {R"(record 1: entry_date "02-29-2025" -> "02-29-2026")"
                      R"(, entry_date_text "29 FEB 25" -> "29 FEB 26", would change, no such day)"
                      R"(, 11 months skipped, description "ENTRY 1")"},
            .summary = "records in the pass: 1, would change: 1, would be added: 0, "
                       "days not in their month: 1, earlier than held: 0, skipping months: 1",
            .check_status = 1},
        ListingCase{.name = "TheTwentyNinthOfFebruaryInALeapYear",
                    .today = "2026-04-10",
                    .as_of = "2028-03-05",
                    .master = master_file("1"),
                    .entries = days({"29"}),
                    .lines = {R"(record 1: entry_date "02-29-2025" -> "02-29-2028")"
                              R"(, entry_date_text "29 FEB 25" -> "29 FEB 28", would change)"
                              R"(, 35 months skipped, description "ENTRY 1")"},
                    .summary = "records in the pass: 1, would change: 1, would be added: 0, "
                               "days not in their month: 0, earlier than held: 0, "
                               "skipping months: 1",
                    .check_status = 1},
        ListingCase{.name = "JanuaryEntryNotYetDueGoesToDecemberOfTheYearBefore",
                    .today = "2026-01-05",
                    .master = master_file("2"),
                    .entries = days({"20", "03"}),
                    .lines = {R"(record 1: entry_date "02-20-2025" -> "12-20-2025")"
                              R"(, entry_date_text "20 FEB 25" -> "20 DEC 25", would change)"
                              R"(, 9 months skipped, description "ENTRY 1")",
                              R"(record 2: entry_date "02-03-2025" -> "01-03-2026")"
                              R"(, entry_date_text "03 FEB 25" -> "03 JAN 26", would change)"
                              R"(, 10 months skipped, description "ENTRY 2")"},
                    .summary = "records in the pass: 2, would change: 2, would be added: 0, "
                               "days not in their month: 0, earlier than held: 0, "
                               "skipping months: 2",
                    .check_status = 1},
        // The clock says April 2026; --as-of moves the previews to January 2027.
        ListingCase{.name = "AsOfTakesThePlaceOfTheClock",
                    .today = "2026-04-10",
                    .as_of = "2027-01-05",
                    .master = master_file("2"),
                    .entries = days({"20", "03"}),
                    .lines = {R"(record 1: entry_date "02-20-2025" -> "12-20-2026")"
                              R"(, entry_date_text "20 FEB 25" -> "20 DEC 26", would change)"
                              R"(, 21 months skipped, description "ENTRY 1")",
                              R"(record 2: entry_date "02-03-2025" -> "01-03-2027")"
                              R"(, entry_date_text "03 FEB 25" -> "03 JAN 27", would change)"
                              R"(, 22 months skipped, description "ENTRY 2")"},
                    .summary = "records in the pass: 2, would change: 2, would be added: 0, "
                               "days not in their month: 0, earlier than held: 0, "
                               "skipping months: 2",
                    .check_status = 1},
        // A date before the ones the records hold (a clock that was wrong at the last run,
        // or is wrong now) is a warning; a run still writes it.
        ListingCase{.name = "DatesEarlierThanHeld",
                    .today = "2026-04-10",
                    .as_of = "2024-06-15",
                    .master = master_file("3"),
                    .entries = days({"20", "03", "15"}),
                    .lines = {R"(record 1: entry_date "02-20-2025" -> "05-20-2024")"
                              R"(, entry_date_text "20 FEB 25" -> "20 MAY 24", would change)"
                              R"(, earlier than held, description "ENTRY 1")",
                              R"(record 2: entry_date "02-03-2025" -> "06-03-2024")"
                              R"(, entry_date_text "03 FEB 25" -> "03 JUN 24", would change)"
                              R"(, earlier than held, description "ENTRY 2")",
                              R"(record 3: entry_date "02-15-2025" -> "06-15-2024")"
                              R"(, entry_date_text "15 FEB 25" -> "15 JUN 24", would change)"
                              R"(, earlier than held, description "ENTRY 3")"},
                    .summary = "records in the pass: 3, would change: 3, would be added: 0, "
                               "days not in their month: 0, earlier than held: 3, "
                               "skipping months: 0",
                    .check_status = 1},
        // A missing ACCAUTO.DAT reads as an empty file, and is not created; a run would
        // create it, even with nothing to write into it.
        ListingCase{.name = "MissingEntryFile",
                    .today = "2026-04-10",
                    .master = master_file("2"),
                    .lines = {zero_record_in_april(1), zero_record_in_april(2)},
                    .summary = "records in the pass: 2, would change: 0, would be added: 2, "
                               "days not in their month: 2, ACCAUTO.DAT would be created, "
                               "earlier than held: 0, skipping months: 0",
                    .check_status = 1},
        ListingCase{.name = "CountOfZeroWithoutAnEntryFile",
                    .today = "2026-04-10",
                    .master = master_file("0"),
                    .summary = "records in the pass: 0, would change: 0, would be added: 0, "
                               "days not in their month: 0, ACCAUTO.DAT would be created, "
                               "earlier than held: 0, skipping months: 0",
                    .check_status = 1}),
    [](const ::testing::TestParamInfo<ListingCase>& row) { return std::string(row.param.name); });
// NOLINTEND(bugprone-suspicious-missing-comma)

// A preview meets ACCAUTO.DAT as a run would: where the run is refused the file, or could
// not create it, both previews end with the run's report and status, print nothing, and
// leave every byte, time and name of the folder as it was.
TEST_F(EndToEndPreview, EndsWithTheErrorOfARunThatCouldNotWriteOrCreateTheFile) {
  if (unprivileged_refusal()) GTEST_SKIP() << *unprivileged_refusal();
  constexpr fs::perms kReadOnly =
      fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  struct Case {
    const char* name;
    bool entries_there;
    fs::perms folder;  // the working folder's permissions
  };
  const std::vector<Case> cases = {
      {"read-only ACCAUTO.DAT", true, fs::perms::all},
      {"a folder the user may not add to", false,
       kReadOnly | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::permissions(work(), fs::perms::all);
    fs::remove(work() / "ACCAUTO.DAT");
    write("ACCMST.DAT", master_file("2"));
    if (c.entries_there) {
      write("ACCAUTO.DAT", days({"05", "15"}));
      fs::permissions(work() / "ACCAUTO.DAT", kReadOnly);
    }
    const Snapshot before = aged_snapshot();
    fs::permissions(work(), c.folder);
    const Snapshot restricted = snapshot();

    for (const char* mode : {"--dry-run", "--check"}) {
      for (const char* format : {"--format=text", "--format=json"}) {
        SCOPED_TRACE(std::string(mode) + " " + format);
        RunSettings settings = preview(mode, "2026-04-10");
        settings.arguments.emplace_back(format);
        settings.without_privileges = true;
        expect_run_error(run(settings), 75, report(75, 10));
        EXPECT_EQ(snapshot(), restricted);
      }
    }
    RunSettings settings = on("2026-04-10");
    settings.without_privileges = true;
    expect_run_error(run(settings), 75, report(75, 10));
    EXPECT_EQ(snapshot(), restricted);
    fs::permissions(work(), fs::perms::all);
    EXPECT_EQ(snapshot().at("ACCMST.DAT"), before.at("ACCMST.DAT"));
  }
}

// Where the run could create ACCAUTO.DAT, a preview says it would, and still creates
// nothing: no name, and no new time on the folder.
TEST_F(EndToEndPreview, AFileThatCouldBeCreatedIsNotCreated) {
  if (unprivileged_refusal()) GTEST_SKIP() << *unprivileged_refusal();
  write("ACCMST.DAT", master_file("1"));
  fs::permissions(work(), fs::perms::all);
  const Snapshot before = aged_snapshot();
  for (const bool unprivileged : {false, true}) {
    for (const char* mode : {"--dry-run", "--check"}) {
      SCOPED_TRACE(std::string(mode) + (unprivileged ? ", unprivileged" : ""));
      RunSettings settings = preview(mode, "2026-04-10");
      settings.without_privileges = unprivileged;
      const Outcome outcome = run(settings);
      EXPECT_EQ(outcome.status, mode == "--check"s ? 1 : 0);
      EXPECT_EQ(outcome.report, "");
      EXPECT_NE(outcome.output.find("ACCAUTO.DAT would be created"), std::string::npos);
      EXPECT_EQ(snapshot(), before);
    }
  }
}

// ---------------------------------------------------------------------------------------
// The command line
// ---------------------------------------------------------------------------------------

struct CommandLineCase {
  const char* name;
  std::vector<std::string> arguments;
  int status;
  std::string output;
  std::string report;
};

void PrintTo(const CommandLineCase& c, std::ostream* os) { *os << c.name; }

class PreviewCommandLine : public EndToEndPreview,
                           public ::testing::WithParamInterface<CommandLineCase> {};

// ACCAUTO.DAT holds one entry for the 20th that a run on the clock's date would change,
// so a refused command line that ran anyway would show in the folder.
TEST_P(PreviewCommandLine, IsReadAsTypedAndARefusalTouchesNothing) {
  const CommandLineCase& c = GetParam();
  write("ACCMST.DAT", master_file("1"));
  write("ACCAUTO.DAT", days({"20"}));
  const Snapshot before = aged_snapshot();

  RunSettings settings = on("2026-04-10");
  settings.arguments = c.arguments;
  const Outcome outcome = run(settings);
  EXPECT_EQ(outcome.status, c.status);
  EXPECT_EQ(outcome.output, c.output);
  EXPECT_EQ(outcome.report, c.report);
  EXPECT_EQ(snapshot(), before);
}

std::string refused(const std::string& why) {
  return "accredate: " + why + "\nSee 'accredate --help'.\n";
}

const std::string kOneChangeInJanuary2027 =
    "records in the pass: 1, would change: 1, would be added: 0, days not in their month: 0, "
    "earlier than held: 0, skipping months: 1\n";

INSTANTIATE_TEST_SUITE_P(
    EndToEnd, PreviewCommandLine,
    ::testing::Values(
        CommandLineCase{"AsOfJoinedWithEqualsBeforeTheMode",
                        {"--as-of=2027-01-05", "--check"},
                        1,
                        kOneChangeInJanuary2027,
                        ""},
        CommandLineCase{"WordBesideAPreview",
                        {"--dry-run", "--as-of", "2027-01-05", "ACCMST.DAT"},
                        2,
                        "",
                        refused("unexpected argument \"ACCMST.DAT\"")},
        CommandLineCase{"SlashOptionAsAWindowsUserTypesIt",
                        {"/dry-run", "--as-of", "2027-01-05"},
                        2,
                        "",
                        "accredate: unexpected argument \"/dry-run\"\nDid you mean --dry-run?\n"},
        CommandLineCase{"EndOfOptionsWithNothingAfterIt",
                        {"--dry-run", "--as-of", "2027-01-05", "--"},
                        0,
                        R"(record 1: entry_date "02-20-2025" -> "12-20-2026")"
                        R"(, entry_date_text "20 FEB 25" -> "20 DEC 26", would change)"
                        R"(, 21 months skipped, description "ENTRY 1")"
                        "\n" +
                            kOneChangeInJanuary2027,
                        ""},
        CommandLineCase{"MistypedDryRun",
                        {"--dryrun"},
                        2,
                        "",
                        "accredate: unknown option \"--dryrun\"\nDid you mean --dry-run?\n"},
        CommandLineCase{
            "MistypedCheck", {"--check-only"}, 2, "", refused("unknown option \"--check-only\"")},
        CommandLineCase{"UnknownOptionBesideAMode",
                        {"--dry-run", "--quiet"},
                        2,
                        "",
                        refused("unknown option \"--quiet\"")},
        CommandLineCase{
            "UnknownShortOption", {"--check", "-n"}, 2, "", refused("unknown option \"-n\"")},
        CommandLineCase{"AsOfWithoutAMode",
                        {"--as-of", "2026-04-10"},
                        2,
                        "",
                        refused("--as-of needs --dry-run or --check: a run always takes "
                                "today's date")},
        CommandLineCase{"AsOfWithoutADate",
                        {"--dry-run", "--as-of"},
                        2,
                        "",
                        refused("--as-of needs a date, written YYYY-MM-DD")},
        CommandLineCase{"AsOfTwice",
                        {"--check", "--as-of", "2027-01-05", "--as-of=2027-01-06"},
                        2,
                        "",
                        refused("--as-of is given more than once")},
        CommandLineCase{"BothModes",
                        {"--dry-run", "--check"},
                        2,
                        "",
                        refused("--dry-run and --check cannot be used together")},
        CommandLineCase{"DayThatItsMonthDoesNotHave",
                        {"--check", "--as-of", "2026-02-29"},
                        2,
                        "",
                        refused("--as-of takes a day of the calendar, not \"2026-02-29\": "
                                "February 2026 has days 01 to 28")},
        CommandLineCase{"MonthThirteen",
                        {"--dry-run", "--as-of=2026-13-01"},
                        2,
                        "",
                        refused("--as-of takes a day of the calendar, not \"2026-13-01\": "
                                "the months are 01 to 12")},
        CommandLineCase{"DigitsMissing",
                        {"--dry-run", "--as-of", "2026-4-10"},
                        2,
                        "",
                        refused("--as-of takes a date written YYYY-MM-DD, not \"2026-4-10\"")},
        CommandLineCase{"YearZero",
                        {"--check", "--as-of", "0000-01-01"},
                        2,
                        "",
                        refused("--as-of takes a day of the calendar, not \"0000-01-01\": "
                                "the years are 0001 to 9999")},
        CommandLineCase{"FormatWithoutAPreview",
                        {"--format=json"},
                        2,
                        "",
                        refused("--format needs --dry-run or --check: a run prints nothing")},
        CommandLineCase{"FormatThatIsNotKnown",
                        {"--check", "--format", "csv"},
                        2,
                        "",
                        refused("--format takes text or json, not \"csv\"")},
        CommandLineCase{"FormatTextIsTheListing",
                        {"--check", "--format", "text", "--as-of=2027-01-05"},
                        1,
                        kOneChangeInJanuary2027,
                        ""},
        // The option's value is the next argument, as getopt takes it.
        CommandLineCase{"AsOfFollowedByAnOption",
                        {"--dry-run", "--as-of", "--check"},
                        2,
                        "",
                        refused("--as-of takes a date written YYYY-MM-DD, not \"--check\"")}),
    [](const ::testing::TestParamInfo<CommandLineCase>& row) {
      return std::string(row.param.name);
    });

// ---------------------------------------------------------------------------------------
// Failures: those of a run, with the lines printed before them
// ---------------------------------------------------------------------------------------

enum class EntryFile { records, missing, folder };

struct FailureCase {
  const char* name;
  EntryFile entries = EntryFile::records;  // three entries, for the 5th, 15th and 20th
  std::optional<std::string> master = master_file("3");  // none: no ACCMST.DAT
  RunSettings settings = on("2026-04-10");
  int number;
  int site;
  std::string listed = "";  // what the dry run prints before the error
  bool a_run_fails_alike = true;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class PreviewFailure : public EndToEndPreview, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(PreviewFailure, EndsAsARunEndsAndChangesNothing) {
  const FailureCase& c = GetParam();
  if (c.settings.injection) {
    if (const std::optional<std::string>& why = strace_refusal()) GTEST_SKIP() << *why;
  }
  if (c.master) write("ACCMST.DAT", *c.master);
  if (c.entries == EntryFile::records) write("ACCAUTO.DAT", days({"05", "15", "20"}));
  if (c.entries == EntryFile::folder) fs::create_directory(work() / "ACCAUTO.DAT");
  const Snapshot before = aged_snapshot();

  for (const char* mode : {"--dry-run", "--check"}) {
    SCOPED_TRACE(mode);
    RunSettings settings = c.settings;
    settings.arguments = {mode};
    const Outcome outcome = run(settings);
    EXPECT_EQ(outcome.status, c.number);
    EXPECT_EQ(outcome.report, report(c.number, c.site));
    EXPECT_EQ(outcome.output, mode == "--dry-run"s ? c.listed : "");
    EXPECT_EQ(snapshot(), before);
  }
  if (c.a_run_fails_alike) expect_run_error(run(c.settings), c.number, report(c.number, c.site));
}

RunSettings output_on_dev_full() {
  RunSettings settings = on("2026-04-10");
  settings.output_device = "/dev/full";
  return settings;
}

RunSettings third_record_read_fails() {
  RunSettings settings = on("2026-04-10");
  settings.injection = Injection{"ACCAUTO.DAT", "pread64:error=EIO:when=3"};
  return settings;
}

INSTANTIATE_TEST_SUITE_P(
    EndToEnd, PreviewFailure,
    ::testing::Values(
        FailureCase{.name = "MissingMasterFile", .master = std::nullopt, .number = 53, .site = 30},
        FailureCase{.name = "MissingMasterFileAndEntryFile",
                    .entries = EntryFile::missing,
                    .master = std::nullopt,
                    .number = 53,
                    .site = 30},
        FailureCase{.name = "MasterFileEndsEarly",
                    .master = "3,2026,1,12,0,0,3\r\n",
                    .number = 62,
                    .site = 40},
        FailureCase{
            .name = "EntryFileIsAFolder", .entries = EntryFile::folder, .number = 75, .site = 10},
        // A run prints nothing, so only a preview meets a full standard output.
        FailureCase{.name = "StandardOutputFull",
                    .settings = output_on_dev_full(),
                    .number = 61,
                    .site = 190,
                    .a_run_fails_alike = false},
        FailureCase{.name = "ThirdRecordReadFails",
                    .settings = third_record_read_fails(),
                    .number = 57,
                    .site = 90,
                    .listed = R"(record 1: entry_date "02-05-2025" -> "04-05-2026")"
                              R"(, entry_date_text "05 FEB 25" -> "05 APR 26", would change)"
                              R"(, 13 months skipped, description "ENTRY 1")"
                              "\n"
                              R"(record 2: entry_date "02-15-2025" -> "03-15-2026")"
                              R"(, entry_date_text "15 FEB 25" -> "15 MAR 26", would change)"
                              R"(, 12 months skipped, description "ENTRY 2")"
                              "\n"}),
    [](const ::testing::TestParamInfo<FailureCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace accredate::e2e
