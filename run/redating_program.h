// The utility's run: one pass over the automatic entries that writes every stamped record
// back under its own number.
//
// `run_redating` opens ACCAUTO.DAT for reading and writing (creating it when missing)
// before it touches the master file, reads the number of automatic entries from
// ACCMST.DAT, and stamps records 1 up to that number with their period, each read,
// stamped in its two date fields and written back. Records after the last processed one
// are neither read nor written. Any failure is a run-time error that ends the run at
// once; records already written stay written.
#ifndef ACCREDATE_RUN_REDATING_PROGRAM_H_
#define ACCREDATE_RUN_REDATING_PROGRAM_H_

#include "files/channel_registry.h"
#include "rt/runtime.h"
#include "rt/start.h"

namespace accredate::run {

void run_redating(rt::Runtime& runtime, files::ChannelRegistry& channels);

// The utility as start-up runs it: the logic, and the channels it keeps open, which the
// end of the run closes when an error left them open.
class RedatingProgram final : public rt::Program {
 public:
  void run(rt::Runtime& runtime) override;
  void close_everything(rt::Runtime& runtime) noexcept override;

 private:
  files::ChannelRegistry channels_;
};

}  // namespace accredate::run

#endif  // ACCREDATE_RUN_REDATING_PROGRAM_H_
