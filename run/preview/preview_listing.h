// The listing of a preview: what a run would do to each record of its pass, one line a
// record (the summary line of the whole pass is the tally's, run/pass/entry_verdict.h).
//
// A record line names the record, shows both date fields as the file holds them and as a
// run would write them, says what a run would do to the record (its verdict), adds the
// warnings that apply, and ends with the entry's description:
//
//   record 1: entry_date "02-05-2025" -> "04-05-2026", entry_date_text "05 FEB 25" -> "05 APR 26",
//   would change, 13 months skipped, description "LOAN INTEREST"
//
// The description is the description field without its trailing blanks. Field bytes are
// shown as rt/shown_bytes.h shows them.
#ifndef ACCREDATE_RUN_PREVIEW_PREVIEW_LISTING_H_
#define ACCREDATE_RUN_PREVIEW_PREVIEW_LISTING_H_

#include <string>
#include <string_view>

#include "run/pass/entry_pass.h"
#include "run/pass/entry_verdict.h"

namespace accredate::run {

// The description a preview shows: the description field without its trailing blanks.
std::string_view description_of(const StampedEntry& entry);

// The record's line, with its line break.
std::string record_line(const StampedEntry& entry, const EntryVerdict& verdict);

}  // namespace accredate::run

#endif  // ACCREDATE_RUN_PREVIEW_PREVIEW_LISTING_H_
