// The listing of a preview, one line a record: the record, both date fields as held and
// as a run would write them, its verdict and warnings, and its description, field bytes
// shown as rt/shown_bytes.h shows them (doc/previews.md). The summary line is the tally's.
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
