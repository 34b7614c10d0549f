// The pass over the automatic entries, as a run and a preview both make it.
//
// `pass_over_entries` opens ACCAUTO.DAT before it touches the master file, reads the
// number of automatic entries from ACCMST.DAT, takes today's date, and then, for records
// 1 up to that number, reads each record and stamps its two date fields in the record
// buffer with the entry's period. When ACCAUTO.DAT is open for update (a run) the stamped
// record is written back under its own number; when the settings name an `EntryHandler`
// (a preview) the stamped record is handed to it. Records after the last one are neither
// read, written nor handed on. When the pass is over every channel is closed. Any failure
// is a run-time error that ends the pass at once.
#ifndef ACCREDATE_RUN_ENTRY_PASS_H_
#define ACCREDATE_RUN_ENTRY_PASS_H_

#include <cstddef>
#include <optional>

#include "files/channel_registry.h"
#include "files/record_channel.h"
#include "platform/platform.h"
#include "rt/number.h"
#include "rt/runtime.h"
#include "run/entry_period.h"

namespace accredate::run {

// One record of the pass, stamped in the channel's record buffer.
struct StampedEntry {
  rt::Number record_number;
  std::size_t bytes_in_file;  // how many of the record's bytes the file held
  EntryDateBytes before;      // the two date fields as they were read (with a handler)
  EntryDateBytes after;       // the two date fields as stamped
};

// What the pass does with each stamped record.
class EntryHandler {
 public:
  virtual ~EntryHandler() = default;
  // Called for every record of the pass, in order, while its stamped bytes are in the
  // buffer of the entry file's channel.
  virtual void take(rt::Runtime& rt, files::ChannelRegistry& channels,
                    const StampedEntry& entry) = 0;
  // Called once, before any record, when ACCAUTO.DAT opened only for reading was not
  // there: the pass reads it as an empty file, and a run would create it.
  virtual void take_missing_file() = 0;
};

struct PassSettings {
  files::RecordOpening opening = files::RecordOpening::update;  // update: write back
  std::optional<platform::Date> as_of;  // the date to take in place of the clock's
  EntryHandler* handler = nullptr;      // shown every stamped record, when there is one
};

void pass_over_entries(rt::Runtime& rt, files::ChannelRegistry& channels,
                       const PassSettings& settings);

}  // namespace accredate::run

#endif  // ACCREDATE_RUN_ENTRY_PASS_H_
