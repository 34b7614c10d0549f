// The pass over the automatic entries, as a run and a preview both make it.
//
// `pass_over_entries` opens ACCAUTO.DAT before it touches the master file, reads the count
// from ACCMST.DAT, takes today's date, then reads records 1 up to the count, stamps each
// one's two date fields (pass_stamps.h) and writes it back (a run) and/or shows it, with
// its verdict, to an `EntryHandler` (a preview). A `PassAccount` is given the pass's facts
// before the first record (the file missing, the count's text and last record, the date
// taken, the records in the file and those past the count) and, without a handler, each
// record's verdict. When the pass is over every channel is closed; any failure is a
// run-time error that ends it.
//
// The counter. The limit is the count, a single; the pass goes on while it is not less
// than the record number, so the last record is worked out once (`last_record_of_pass`)
// and counted in a 32-bit integer, with no floating-point work and no check of pending
// faults on any record. The record channel refuses record 71,582,789, whose end passes
// 2^32, with error 63 at its read (site 90), long before that counter could overflow; so
// a limit that is not a number, or of 2^31 or more, runs the pass into that error. Only
// the read (90) and the write (170) of a record mark a site.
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

// What an account without a handler is given of each record: nothing (the pass's facts
// alone), its counts, or its counts with its warnings against the held date.
enum class RecordCounting : std::uint8_t { none, counts, counts_and_held };

struct PassSettings {
  files::RecordOpening opening = files::RecordOpening::update;  // update: write back
  std::optional<platform::Date> as_of;  // the date to take in place of the clock's
  EntryHandler* handler = nullptr;      // shown every stamped record, when there is one
  // Given the pass's facts, when there is one; without a handler, also what `counting`
  // says of each record.
  PassAccount* account = nullptr;
  RecordCounting counting = RecordCounting::counts;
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
