/*
 * Turns the dates of a record and the counts of a pass into warnings and text. Two dates are
 * compared by reading each into a running month number and a day; the pass tallies the result, and
 * the text functions later read only the finished PassCounts. They change no state, so their
 * wording depends on the count and the file's size having been noted first. The run and preview
 * wordings share one builder, which keeps their common figures in the same order.
 */
#include "run/pass/entry_verdict.h"

#include <algorithm>
#include <array>
#include <optional>

#include "files/auto_entry_record.h"
#include "files/master_values.h"
#include "rt/calendar.h"
#include "rt/shown_bytes.h"

namespace accredate::run {
namespace {

using files::AutoEntryRecord;

// A date read as MM-DD-YYYY, as a count of months and a day.
struct ReadDate {
  // Consecutive months differ by one even across a year's end: 12-2025 gives 24311 and 01-2026
  // gives 24312.
  std::int32_t months;  // year * 12 + month - 1
  int day;
};

// The dashes are indexed without a length check, so the caller must pass the whole date field. Day
// 31 passes in any month, since only the range is tested.
std::optional<ReadDate> read_date(std::string_view entry_date) {
  const int month = rt::value_of_digits(AutoEntryRecord::kDateMonth.of(entry_date));
  const int day = rt::value_of_digits(AutoEntryRecord::kDateDay.of(entry_date));
  const int year = rt::value_of_digits(AutoEntryRecord::kDateYear.of(entry_date));
  const std::size_t first_dash = AutoEntryRecord::kDateMonth.width;
  const std::size_t second_dash =
      AutoEntryRecord::kDateDay.offset + AutoEntryRecord::kDateDay.width;
  if (entry_date[first_dash] != '-' || entry_date[second_dash] != '-') return std::nullopt;
  if (month < 1 || month > 12 || day < 1 || day > 31 || year < 0) return std::nullopt;
  return ReadDate{year * 12 + month - 1, day};
}

}  // namespace

HeldDateWarnings held_date_warnings(std::string_view held, std::string_view stamped) {
  const std::optional<ReadDate> from = read_date(held);
  const std::optional<ReadDate> to = read_date(stamped);
  if (!from || !to) return {};
  // From 01-31-2026 to 04-10-2026 is 3 months, so 2 are skipped, February and March. The next
  // month, or the same one, skips none.
  const std::int32_t months_later = to->months - from->months;
  return {months_later < 0 || (months_later == 0 && to->day < from->day),
          months_later > 1 ? months_later - 1 : 0};
}

std::string_view name_of(EntryChange change) {
  // Indexed by the enum's value, so the order must follow EntryChange.
  constexpr std::array<std::string_view, 3> kNames = {"unchanged", "would change",
                                                      "would be added"};
  return kNames[static_cast<std::size_t>(change)];
}

bool is_plain_number(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

namespace {

// What the counts say of the count itself and of the records past it, when they have
// anything to say.
std::string past_the_count_text(const PassCounts& counts) {
  // Each part starts with a comma because the result is appended to a line that already has
  // counts.
  std::string text;
  if (counts.past_the_count > 0) {
    text += ", records past the count: " + std::to_string(counts.past_the_count);
  }
  if (counts.count_text && !is_plain_number(*counts.count_text)) {
    text += ", the count in " + std::string(files::MasterFile::kFileName) + ", " +
            rt::shown_bytes(*counts.count_text) + ", reads as " +
            std::to_string(counts.last_record);
  }
  return text;
}

}  // namespace

std::string unasked_warning(const PassCounts& counts) {
  std::string text;
  if (counts.count_text && !is_plain_number(*counts.count_text)) {
    text = "the count of entries in " + std::string(files::MasterFile::kFileName) + " is written " +
           rt::shown_bytes(*counts.count_text) + ", not as a plain number, and was read as " +
           std::to_string(counts.last_record);
  }
  // Clamped before the cast, as a negative number would become a huge unsigned one and report
  // false additions.
  const auto last = static_cast<std::uint64_t>(std::max(counts.last_record, 0));
  if (counts.records_in_file && last > *counts.records_in_file) {
    // With a count of 50 and 6 records held, 44 are new. A short last record is among those held,
    // so completing it isn't told here, though the tally counts it as added.
    const std::uint64_t added = last - *counts.records_in_file;
    if (!text.empty()) text += "; ";
    text += std::string(files::MasterFile::kFileName) + " counts " + std::to_string(last) +
            (last == 1 ? " entry" : " entries") + " but " +
            std::string(AutoEntryRecord::kFileName) + " held " +
            (*counts.records_in_file == 0 ? "none" : std::to_string(*counts.records_in_file)) +
            ": " + std::to_string(added) +
            (added == 1 ? " new entry, blank but for its dates, was"
                        : " new entries, blank but for their dates, were") +
            " added at its end";
  }
  return text;
}

std::string counts_text(const PassCounts& counts, CountWords words) {
  const bool preview = words == CountWords::preview;
  std::string text = "records in the pass: " + std::to_string(counts.records) +
                     (preview ? ", would change: " : ", changed: ") +
                     std::to_string(counts.changed) +
                     (preview ? ", would be added: " : ", added: ") + std::to_string(counts.added) +
                     ", days not in their month: " + std::to_string(counts.days_not_in_month);
  const std::string skipping = ", skipping months: " + std::to_string(counts.skipping_months);
  // A plain run shows neither held-date count, because its pass judges records without those
  // warnings and both would stay zero.
  if (preview) {
    if (counts.file_missing)
      text += ", " + std::string(AutoEntryRecord::kFileName) + " would be created";
    text += ", earlier than held: " + std::to_string(counts.earlier_than_held) + skipping;
  } else if (words == CountWords::logged_run) {
    text += skipping;
  }
  return text + past_the_count_text(counts);
}

std::string PassTally::summary_line() const {
  return counts_text(counts_, CountWords::preview) + "\n";
}

}  // namespace accredate::run
