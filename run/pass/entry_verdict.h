// What a run does to each record of its pass (its verdict), and the counts of a pass that
// a preview lists and sums up and a run's account gives. The words of both, and what each
// warning means, are in doc/previews.md. A record's change and its day are judged once, by
// the pass (entry_pass.cpp), for a preview and a run's account alike.
#ifndef ACCREDATE_RUN_PASS_ENTRY_VERDICT_H_
#define ACCREDATE_RUN_PASS_ENTRY_VERDICT_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace accredate::run {

// What the new date says against the date the record holds. Both are read as MM-DD-YYYY:
// a month 01 to 12, a day 01 to 31 and four digits of a year, with "-" between them. When
// either cannot be read so, there is no warning.
struct HeldDateWarnings {
  bool earlier = false;             // the new date comes before the one held
  std::int32_t months_skipped = 0;  // the months after the held date's month and before
                                    // the new date's month
};
HeldDateWarnings held_date_warnings(std::string_view held, std::string_view stamped);

// What a run does to a record: writes the same bytes, other bytes, or adds (or completes)
// a record that the file does not hold whole.
enum class EntryChange : std::uint8_t { unchanged, changed, added };

// What a preview calls `change`: "unchanged", "would change" or "would be added".
std::string_view name_of(EntryChange change);

// Everything a preview says about one record besides its bytes. A run's account leaves
// `held` empty unless the run has a log.
struct EntryVerdict {
  EntryChange change = EntryChange::unchanged;
  bool no_such_day = false;  // the new date names no day of its month
  HeldDateWarnings held;
};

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

// The words of the counts: a run's say what it did, a preview's what a run would do; a
// logged run's are a run's for its log, which also counts the records that skip months.
enum class CountWords : std::uint8_t { run, logged_run, preview };

// `counts` in `words`, without a line break. A run's counts are the records of the pass,
// those changed, those added and the days not in their month; a logged run's add how many
// skip months ("skipping months: N", as a preview says it); a preview's are its summary
// line.
std::string counts_text(const PassCounts& counts, CountWords words);

// The counts of a pass, kept record by record, for a preview and for a run alike.
class PassTally {
 public:
  void count(const EntryVerdict& verdict) {
    ++counts_.records;
    counts_.changed += verdict.change == EntryChange::changed ? 1 : 0;
    counts_.added += verdict.change == EntryChange::added ? 1 : 0;
    counts_.days_not_in_month += verdict.no_such_day ? 1 : 0;
    counts_.earlier_than_held += verdict.held.earlier ? 1 : 0;
    counts_.skipping_months += verdict.held.months_skipped > 0 ? 1 : 0;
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
