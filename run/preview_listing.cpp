#include "run/preview_listing.h"

#include <array>

#include "files/auto_entry_record.h"
#include "run/calendar.h"

namespace accredate::run {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

}  // namespace

std::string shown_bytes(std::string_view bytes) {
  std::string shown = "\"";
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      shown += '\\';
      shown += c;
    } else if (byte >= 0x20 && byte <= 0x7E) {
      shown += c;
    } else {
      shown += "\\x";
      shown += kHexDigits[byte >> 4];
      shown += kHexDigits[byte & 0xF];
    }
  }
  shown += '"';
  return shown;
}

bool names_a_day_of_its_month(std::string_view entry_date) {
  using Record = files::AutoEntryRecord;
  const int month = value_of_digits(Record::kDateMonth.of(entry_date));
  const int day = value_of_digits(Record::kDateDay.of(entry_date));
  const int year = value_of_digits(Record::kDateYear.of(entry_date));
  return is_day_of_month(year, month, day);
}

EntryChange change_of(const StampedEntry& entry) {
  if (entry.bytes_in_file < static_cast<std::size_t>(files::AutoEntryRecord::kRecordLength)) {
    return EntryChange::added;
  }
  const bool same = entry.before.entry_date == entry.after.entry_date &&
                    entry.before.entry_date_text == entry.after.entry_date_text;
  return same ? EntryChange::unchanged : EntryChange::changed;
}

std::string record_line(const StampedEntry& entry) {
  constexpr std::array<std::string_view, 3> kChanges = {"unchanged", "would change",
                                                        "would be added"};
  std::string line = "record " + std::to_string(static_cast<std::uint64_t>(entry.record_number));
  line += ": entry_date " + shown_bytes(entry.before.date());
  line += " -> " + shown_bytes(entry.after.date());
  line += ", entry_date_text " + shown_bytes(entry.before.date_text());
  line += " -> " + shown_bytes(entry.after.date_text());
  line += ", ";
  line += kChanges[static_cast<std::size_t>(change_of(entry))];
  if (!names_a_day_of_its_month(entry.after.date())) line += ", no such day";
  line += '\n';
  return line;
}

void PreviewTally::count(const StampedEntry& entry) {
  ++records_;
  switch (change_of(entry)) {
    case EntryChange::unchanged:
      break;
    case EntryChange::changed:
      ++changed_;
      break;
    case EntryChange::added:
      ++added_;
      break;
  }
  if (!names_a_day_of_its_month(entry.after.date())) ++days_not_in_month_;
}

std::string PreviewTally::summary_line() const {
  return "records in the pass: " + std::to_string(records_) +
         ", would change: " + std::to_string(changed_) +
         ", would be added: " + std::to_string(added_) +
         ", days not in their month: " + std::to_string(days_not_in_month_) +
         (file_missing_
              ? ", " + std::string(files::AutoEntryRecord::kFileName) + " would be created"
              : "") +
         "\n";
}

}  // namespace accredate::run
