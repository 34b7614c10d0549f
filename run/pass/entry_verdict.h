// What a run does to each record of its pass (its verdict), and the counts of a pass:
// what a preview lists and sums up, and what a run's account counts.
//
// "unchanged" when the file holds the record whole and a run would write the same bytes,
// "would change" when it would write other bytes, "would be added" when the file does not
// hold the whole record (a run would add it, or complete it). The warnings, in this order:
//   ", no such day"        the new MM-DD-YYYY date names a day that its month does not
//                          have (04-31, 02-29 in a common year, or a day that is not two
//                          digits from 01);
//   ", earlier than held"  the new date is earlier than the entry_date the record holds;
//   ", N months skipped"   ("1 month skipped") the new date is in a later month than the
//                          month after the one held: N months between them are never dated.
// The last two need both dates readable (see held_date_warnings); otherwise neither is
// given.
//
// The summary line counts the records of the pass, those a run would change, those it
// would add and those whose new date names no day of its month, says when a run would
// create ACCAUTO.DAT, and then counts the records whose new date is earlier than held and
// those that skip months:
//
//   records in the pass: 4, would change: 2, would be added: 1, days not in their month: 1,
//   earlier than held: 0, skipping months: 2
//   records in the pass: 0, would change: 0, would be added: 0, days not in their month: 0,
//   ACCAUTO.DAT would be created, earlier than held: 0, skipping months: 0
//
// Both words of the counts (a run's and a preview's) then say how many records of
// ACCAUTO.DAT lie past the last record of the pass, when there are any, and show the count
// as ACCMST.DAT writes it when it is not a plain number (digits alone), with the last
// record of the pass it gives:
//
//   ..., records past the count: 6, the count in ACCMST.DAT, "x5", reads as 0
#ifndef ACCREDATE_RUN_PASS_ENTRY_VERDICT_H_
#define ACCREDATE_RUN_PASS_ENTRY_VERDICT_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "run/pass/stamped_entry.h"

namespace accredate::run {

// Whether `entry_date` (MM-DD-YYYY) names a day of its month: the day two digits from 01
// up to the month's last day, taking the year's four digits for February.
bool names_a_day_of_its_month(std::string_view entry_date);

// What the new date says against the date the record holds. Both are read as MM-DD-YYYY:
// a month 01 to 12, a day 01 to 31 and four digits of a year, with "-" between them. When
// either cannot be read so, there is no warning.
struct HeldDateWarnings {
  bool earlier = false;             // the new date comes before the one held
  std::int32_t months_skipped = 0;  // the months after the held date's month and before
                                    // the new date's month
};
HeldDateWarnings held_date_warnings(std::string_view held, std::string_view stamped);

enum class EntryChange : std::uint8_t { unchanged, changed, added };

// What a preview calls `change`: "unchanged", "would change" or "would be added".
std::string_view name_of(EntryChange change);

// What a run would do to the record.
EntryChange change_of(const StampedEntry& entry);

// Everything a preview says about one record besides its bytes.
struct EntryVerdict {
  EntryChange change;
  bool no_such_day;  // the new date names no day of its month
  HeldDateWarnings held;
};
EntryVerdict verdict_of(const StampedEntry& entry);

// The counts of a pass, a run's or a preview's.
struct PassCounts {
  std::uint64_t records = 0;
  std::uint64_t changed = 0;
  std::uint64_t added = 0;
  std::uint64_t days_not_in_month = 0;
  std::uint64_t earlier_than_held = 0;
  std::uint64_t skipping_months = 0;
  bool file_missing = false;         // a run would create ACCAUTO.DAT
  std::uint64_t past_the_count = 0;  // records of ACCAUTO.DAT after the last of the pass
  std::optional<std::uint64_t> records_in_file;  // ACCAUTO.DAT's records before the pass
  std::optional<std::string> count_text;         // the count as ACCMST.DAT writes it, once read
  std::int32_t last_record = 0;                  // the last record of the pass that the count gives
};

// Whether the count's text reads as a plain number: one or more digits, nothing else.
bool is_plain_number(std::string_view text);

// What a run that ended well tells unasked, in one sentence without a line break, when
// its pass met either: a count that is not a plain number, with its text and the number
// it read as; and records added past the end of ACCAUTO.DAT (the last record of the pass
// less the records the file held before it). Empty when there is neither.
//
//   the count of entries in ACCMST.DAT is written "x5", not as a plain number, and was
//   read as 0
//   ACCMST.DAT counts 50 entries but ACCAUTO.DAT held 6: 44 new entries, blank but for
//   their dates, were added at its end
std::string unasked_warning(const PassCounts& counts);

// The words of the counts: a run's say what it did, a preview's what a run would do.
enum class CountWords : std::uint8_t { run, preview };

// `counts` in `words`, without a line break. A run's counts are the records of the pass,
// those changed, those added and the days not in their month; a preview's are its summary
// line.
std::string counts_text(const PassCounts& counts, CountWords words);

// The counts of a pass, kept record by record, for a preview and for a run alike.
class PassTally {
 public:
  void count(const EntryVerdict& verdict);
  // Counts a record without the warnings against the held date, as a run's account does.
  void count(EntryChange change, bool no_such_day) {
    ++counts_.records;
    counts_.changed += change == EntryChange::changed ? 1 : 0;
    counts_.added += change == EntryChange::added ? 1 : 0;
    counts_.days_not_in_month += no_such_day ? 1 : 0;
  }
  // Counts that ACCAUTO.DAT is missing, so that a run would create it.
  void count_missing_file() { counts_.file_missing = true; }
  // Notes the count as ACCMST.DAT writes it and the last record of the pass it gives.
  void note_count(std::string_view text, std::int32_t last_record) {
    counts_.count_text = text;
    counts_.last_record = last_record;
  }
  // Notes how many records ACCAUTO.DAT holds before the pass (a short last one counted),
  // once the count is noted, and so those that lie past the last record of the pass.
  void note_records_in_file(std::uint64_t records) {
    counts_.records_in_file = records;
    const auto last = static_cast<std::uint64_t>(counts_.last_record);
    counts_.past_the_count = records > last ? records - last : 0;
  }

  const PassCounts& counts() const { return counts_; }

  // Whether a run would create the file, or change or add any record counted so far.
  // Warnings do not count.
  bool run_would_change_something() const {
    return counts_.file_missing || counts_.changed > 0 || counts_.added > 0;
  }

  // The summary line of a preview, with its line break.
  std::string summary_line() const;

 private:
  PassCounts counts_;
};

}  // namespace accredate::run

#endif  // ACCREDATE_RUN_PASS_ENTRY_VERDICT_H_
