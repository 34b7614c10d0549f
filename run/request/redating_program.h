// The utility's run: one pass (run/pass/entry_pass.h) that writes every stamped record
// back under its own number, ACCAUTO.DAT opened for update and created when missing. Any
// failure ends the run at once; records already written stay written. Made for --verbose
// or --log it keeps its account (run_account.h), which --verbose prints when the pass is
// over; with --log it also counts the records whose new date skips months, which only the
// log's line says. A plain run keeps the pass's facts alone. A run that ends well and met a count
// that is not a plain number, or added records at the end of ACCAUTO.DAT, says so on the
// console in one line (unasked_warning, run/pass/entry_verdict.h); its status stays 0.
#ifndef ACCREDATE_RUN_REQUEST_REDATING_PROGRAM_H_
#define ACCREDATE_RUN_REQUEST_REDATING_PROGRAM_H_

#include <optional>
#include <string>
#include <utility>

#include "files/channel_registry.h"
#include "files/standard_output.h"
#include "rt/runtime.h"
#include "rt/start.h"
#include "run/request/run_account.h"

namespace accredate::run {

// How a run keeps its account, for --verbose or --log.
struct RunAccounting {
  bool print = false;   // --verbose: print it when the pass is over
  bool logged = false;  // --log: also count the records whose new date skips months
  std::string folder;   // the account's name for the current folder
};

// The utility as start-up runs it: the logic, and the channels it keeps open, which the
// end of the run closes when an error left them open.
class RedatingProgram final : public rt::Program {
 public:
  RedatingProgram() = default;
  // A run that keeps its account as `accounting` says.
  explicit RedatingProgram(std::optional<RunAccounting> accounting)
      : accounting_(std::move(accounting)) {}

  void run(rt::Runtime& runtime) override;
  void close_everything(rt::Runtime& runtime) noexcept override;

  // What the run did, when it keeps its account.
  const PassAccount& account() const { return account_; }

 private:
  std::optional<RunAccounting> accounting_;  // none: the run keeps no account
  PassAccount account_;
  files::ChannelRegistry channels_;
  files::StandardOutput output_;
};

}  // namespace accredate::run

#endif  // ACCREDATE_RUN_REQUEST_REDATING_PROGRAM_H_
