/*
 * Turns stamped entries into the text of a preview listing, one line for each record and one
 * summary line. For each entry, verdict_of compares the held dates with the stamped ones;
 * record_line then words that verdict and PreviewTally::count adds it to the running counts that
 * summary_line prints. The verdict is worked out once and passed to both, so the lines and the
 * totals rest on the same judgement. File bytes reach the text through the quoting routine, which
 * keeps control bytes from breaking a line.
 */
#include "run/preview_listing.h"

#include <array>
#include <optional>

#include "files/auto_entry_record.h"
#include "run/calendar.h"

namespace accredate::run {
namespace {

using files::AutoEntryRecord;

constexpr char kHexDigits[] = "0123456789abcdef";

// A date read as MM-DD-YYYY, as a count of months and a day.
struct ReadDate {
  std::int32_t months;  // year * 12 + month - 1
  int day;
};

// Yields nothing unless both dashes are in place and the numbers are in range. The day is checked
// against 31 whatever the month, so 04-31-2026 still reads as a date here. The dashes are indexed
// without a length check, so the caller must pass a full-width field.
std::optional<ReadDate> read_date(std::string_view entry_date) {
  const int month = value_of_digits(AutoEntryRecord::kDateMonth.of(entry_date));
  const int day = value_of_digits(AutoEntryRecord::kDateDay.of(entry_date));
  const int year = value_of_digits(AutoEntryRecord::kDateYear.of(entry_date));
  const std::size_t first_dash = AutoEntryRecord::kDateMonth.width;
  const std::size_t second_dash =
      AutoEntryRecord::kDateDay.offset + AutoEntryRecord::kDateDay.width;
  if (entry_date[first_dash] != '-' || entry_date[second_dash] != '-') return std::nullopt;
  if (month < 1 || month > 12 || day < 1 || day > 31 || year < 0) return std::nullopt;
  return ReadDate{year * 12 + month - 1, day};
}

}  // namespace

// Appends to `out` without clearing it. `byte_escape` is the text put before the two hex digits,
// so a caller chooses the notation.
void append_quoted(std::string& out, std::string_view bytes, std::string_view byte_escape) {
  out += '"';
  for (const char c : bytes) {
    // Where char is signed, a byte such as 0xE9 would be negative and the shift below would index
    // before the table. As unsigned it gives digits e and 9.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte >= 0x20 && byte <= 0x7E) {
      out += c;
    } else {
      out += byte_escape;
      out += kHexDigits[byte >> 4];
      out += kHexDigits[byte & 0xF];
    }
  }
  out += '"';
}

std::string shown_bytes(std::string_view bytes) {
  std::string shown;
  append_quoted(shown, bytes, "\\x");
  return shown;
}

// Drops the trailing spaces; a description of spaces alone comes out empty. The result is a view,
// so the bytes behind entry.description must outlive it.
std::string_view description_of(const StampedEntry& entry) {
  std::string_view description = entry.description;
  while (!description.empty() && description.back() == ' ') description.remove_suffix(1);
  return description;
}

// Unlike read_date, this does not look at the dashes, and it leaves the length of the month to
// is_day_of_month.
bool names_a_day_of_its_month(std::string_view entry_date) {
  const int month = value_of_digits(AutoEntryRecord::kDateMonth.of(entry_date));
  const int day = value_of_digits(AutoEntryRecord::kDateDay.of(entry_date));
  const int year = value_of_digits(AutoEntryRecord::kDateYear.of(entry_date));
  return is_day_of_month(year, month, day);
}

HeldDateWarnings held_date_warnings(std::string_view held, std::string_view stamped) {
  const std::optional<ReadDate> from = read_date(held);
  const std::optional<ReadDate> to = read_date(stamped);
  // A held field that is not a date, such as one of zero bytes, gives nothing to compare, so no
  // warning is raised.
  if (!from || !to) return {};
  // Counting in whole months makes the turn of a year an ordinary step: 12-2025 to 01-2026 is 1.
  // From 02-05-2025 to 04-05-2026 it is 24315 - 24301 = 14, so 13 months are skipped.
  const std::int32_t months_later = to->months - from->months;
  return {months_later < 0 || (months_later == 0 && to->day < from->day),
          months_later > 1 ? months_later - 1 : 0};
}

EntryChange change_of(const StampedEntry& entry) {
  // Tested before the dates, because a record held in part counts as added even when its date
  // fields already match.
  if (entry.bytes_in_file < static_cast<std::size_t>(AutoEntryRecord::kRecordLength)) {
    return EntryChange::added;
  }
  const bool same = entry.before.entry_date == entry.after.entry_date &&
                    entry.before.entry_date_text == entry.after.entry_date_text;
  return same ? EntryChange::unchanged : EntryChange::changed;
}

EntryVerdict verdict_of(const StampedEntry& entry) {
  return {change_of(entry), !names_a_day_of_its_month(entry.after.date()),
          held_date_warnings(entry.before.date(), entry.after.date())};
}

std::string record_line(const StampedEntry& entry, const EntryVerdict& verdict) {
  // Indexed by the value of EntryChange, so the order here must follow the enumerators, and a new
  // enumerator needs its own text.
  constexpr std::array<std::string_view, 3> kChanges = {"unchanged", "would change",
                                                        "would be added"};
  std::string line = "record " + std::to_string(entry.record_number);
  line += ": entry_date " + shown_bytes(entry.before.date());
  line += " -> " + shown_bytes(entry.after.date());
  line += ", entry_date_text " + shown_bytes(entry.before.date_text());
  line += " -> " + shown_bytes(entry.after.date_text());
  line += ", ";
  line += kChanges[static_cast<std::size_t>(verdict.change)];
  if (verdict.no_such_day) line += ", no such day";
  if (verdict.held.earlier) line += ", earlier than held";
  if (verdict.held.months_skipped > 0) {
    line += ", " + std::to_string(verdict.held.months_skipped) +
            (verdict.held.months_skipped == 1 ? " month skipped" : " months skipped");
  }
  line += ", description " + shown_bytes(description_of(entry));
  line += '\n';
  return line;
}

// The warnings are counted apart from the kind of change, so one record can raise several
// counters, and an unchanged record can still count as a day not in its month.
void PreviewTally::count(const EntryVerdict& verdict) {
  ++counts_.records;
  switch (verdict.change) {
    case EntryChange::unchanged:
      break;
    case EntryChange::changed:
      ++counts_.changed;
      break;
    case EntryChange::added:
      ++counts_.added;
      break;
  }
  if (verdict.no_such_day) ++counts_.days_not_in_month;
  if (verdict.held.earlier) ++counts_.earlier_than_held;
  if (verdict.held.months_skipped > 0) ++counts_.skipping_months;
}

std::string PreviewTally::summary_line() const {
  return "records in the pass: " + std::to_string(counts_.records) +
         ", would change: " + std::to_string(counts_.changed) +
         ", would be added: " + std::to_string(counts_.added) +
         ", days not in their month: " + std::to_string(counts_.days_not_in_month) +
         (counts_.file_missing
              ? ", " + std::string(AutoEntryRecord::kFileName) + " would be created"
              : "") +
         ", earlier than held: " + std::to_string(counts_.earlier_than_held) +
         ", skipping months: " + std::to_string(counts_.skipping_months) + "\n";
}

}  // namespace accredate::run
