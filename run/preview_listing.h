// The listing of a preview: what a run would do to each record of its pass, one line a
// record, and a summary line of the whole pass.
//
// A record line names the record, shows both date fields as the file holds them and as a
// run would write them, and says what a run would do to the record:
//
//   record 1: entry_date "02-05-2025" -> "04-05-2026", entry_date_text "05 FEB 25" -> "05 APR 26",
//   would change
//
// "unchanged" when the file holds the record whole and a run would write the same bytes,
// "would change" when it would write other bytes, "would be added" when the file does not
// hold the whole record (a run would add it, or complete it). ", no such day" follows
// when the new MM-DD-YYYY date names a day that its month does not have (04-31, 02-29 in
// a common year, or a day that is not two digits from 01). Field bytes are shown between
// double quotes: printable ASCII as it is, except that " and \ are written \" and \\; every
// other byte as \xHH with two lower-case hex digits.
//
// The summary line counts the records of the pass, those a run would change, those it
// would add and those whose new date names no day of its month, and says when a run
// would create ACCAUTO.DAT:
//
//   records in the pass: 4, would change: 2, would be added: 1, days not in their month: 1
//   records in the pass: 0, would change: 0, would be added: 0, days not in their month: 0,
//   ACCAUTO.DAT would be created
#ifndef ACCREDATE_RUN_PREVIEW_LISTING_H_
#define ACCREDATE_RUN_PREVIEW_LISTING_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "run/entry_pass.h"

namespace accredate::run {

// Bytes as a listing shows them: quoted, with the escapes above.
std::string shown_bytes(std::string_view bytes);

// Whether `entry_date` (MM-DD-YYYY) names a day of its month: the day two digits from 01
// up to the month's last day, taking the year's four digits for February.
bool names_a_day_of_its_month(std::string_view entry_date);

enum class EntryChange : std::uint8_t { unchanged, changed, added };

// What a run would do to the record.
EntryChange change_of(const StampedEntry& entry);

// The record's line, with its line break.
std::string record_line(const StampedEntry& entry);

// The counts of a pass.
class PreviewTally {
 public:
  void count(const StampedEntry& entry);
  // Counts that ACCAUTO.DAT is missing, so that a run would create it.
  void count_missing_file() { file_missing_ = true; }

  // Whether a run would create the file, or change or add any record counted so far.
  bool run_would_change_something() const { return file_missing_ || changed_ > 0 || added_ > 0; }

  // The summary line, with its line break.
  std::string summary_line() const;

 private:
  std::uint64_t records_ = 0;
  std::uint64_t changed_ = 0;
  std::uint64_t added_ = 0;
  std::uint64_t days_not_in_month_ = 0;
  bool file_missing_ = false;
};

}  // namespace accredate::run

#endif  // ACCREDATE_RUN_PREVIEW_LISTING_H_
