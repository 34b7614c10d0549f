// One record of the pass as a handler is shown it, and the handler: what a preview is
// given of every stamped record (entry_pass.h).
#ifndef ACCREDATE_RUN_PASS_STAMPED_ENTRY_H_
#define ACCREDATE_RUN_PASS_STAMPED_ENTRY_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "rt/runtime.h"
#include "run/pass/entry_verdict.h"
#include "run/pass/pass_stamps.h"

namespace accredate::run {

// One record of the pass, stamped in the channel's record buffer.
struct StampedEntry {
  std::int32_t record_number;
  std::size_t bytes_in_file;  // how many of the record's bytes the file held
  EntryDateBytes before;      // the two date fields as they were read (with a handler)
  EntryDateBytes after;       // the two date fields as stamped
  // The description and amount fields as read, in the record buffer (valid in receive).
  std::string_view description;
  std::string_view amount;
  EntryVerdict verdict;  // what a run does to the record, with the held date's warnings
};

// What the pass does with each stamped record.
class EntryHandler {
 public:
  virtual ~EntryHandler() = default;
  // Called for every record of the pass, in order; the pass's facts are in its account.
  virtual void receive(rt::Runtime& runtime, const StampedEntry& entry) = 0;
};

}  // namespace accredate::run

#endif  // ACCREDATE_RUN_PASS_STAMPED_ENTRY_H_
