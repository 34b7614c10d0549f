// The pass over the automatic entries, as a run and a preview both make it.
//
// `pass_over_entries` opens ACCAUTO.DAT before it touches the master file, reads the
// number of automatic entries from ACCMST.DAT, takes today's date, and then, for records
// 1 up to that number, reads each record and stamps its two date fields in the record
// buffer with the entry's period. When ACCAUTO.DAT is open for update (a run) the stamped
// record is written back under its own number; when the settings name an `EntryHandler`
// (a preview) the stamped record is then handed to it.
//
// When the settings name a `PassAccount`, the facts of the whole pass go into it before
// the first record: that a trial found no ACCAUTO.DAT (a run would create it), the count
// as ACCMST.DAT writes it (its seventh value's field) with the last record of the pass that
// it gives, the date taken (YYYY-MM-DD), and how many records ACCAUTO.DAT holds and how
// many of them lie past the last record of the pass (from the file's size; not when the
// host cannot tell it). Without
// a handler (a run that keeps its account for --verbose or --log) each record is counted in
// it too; a handler counts what it is shown. Records after the last one are neither read,
// written nor handed on. When the pass is over every channel is closed. Any failure is a
// run-time error that ends the pass at once.
//
// The counter and the test. The limit is the count as the master file gives it, a
// single; the record number counts by one from 1, and the pass goes on while the limit
// is not less than the record number. No step rounds the record number, so it is a whole
// number: the pass works out its last record once, from the limit, before the first
// record (`last_record_of_pass`), and counts in a 32-bit integer, with no floating-point
// work on any record. So:
//   - Nothing in the pass can note a fault, and no record checks for one. A 32-bit
//     counter could only overflow beyond 2^31 - 1, and the record channel refuses record
//     71,582,789, whose end passes 2^32, with error 63 long before: that refusal is the
//     channel's, made when the pass asks to read that record (site 90), after records 1
//     to 71,582,788 are written.
//   - A limit that is not a number compares equal to every record number and never ends
//     the pass; like a limit of 2^31 or more, it runs the pass into that error 63.
//   - A site is marked before the two steps of a record that can fail, the read (90) and
//     the write (170); the sites of the steps around them where nothing can fail keep
//     their numbers in rt/site.h.
// The pass finds the channel of ACCAUTO.DAT once, when it opens it, and reads, stores and
// writes through it without a look-up.
#ifndef ACCREDATE_RUN_PASS_ENTRY_PASS_H_
#define ACCREDATE_RUN_PASS_ENTRY_PASS_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "files/channel_registry.h"
#include "files/record_channel.h"
#include "platform/platform.h"
#include "rt/runtime.h"
#include "run/pass/pass_account.h"
#include "run/pass/stamped_entry.h"

namespace accredate::run {

struct PassSettings {
  files::RecordOpening opening = files::RecordOpening::update;  // update: write back
  std::optional<platform::Date> as_of;  // the date to take in place of the clock's
  EntryHandler* handler = nullptr;      // shown every stamped record, when there is one
  // Given the pass's facts, when there is one; without a handler, also the counts of the
  // records, without the warnings against the held date.
  PassAccount* account = nullptr;
  bool facts_only = false;  // the account gets the pass's facts alone, never a record's count
};

void pass_over_entries(rt::Runtime& runtime, files::ChannelRegistry& channels,
                       const PassSettings& settings);

// The last record number that the pass's test admits for `limit`: the largest whole
// number n from 1 with the limit not less than n; 0 when the limit is less than 1. A
// limit that is not a number, or one of 2^31 or more, admits every positive 32-bit
// number (the record channel ends such a pass first).
std::int32_t last_record_of_pass(float limit);

}  // namespace accredate::run

#endif  // ACCREDATE_RUN_PASS_ENTRY_PASS_H_
