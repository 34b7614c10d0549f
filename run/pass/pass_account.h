// What a pass did so far, kept as it goes for a preview and for a run that accounts for
// itself (--verbose, --log): the date it took and its counts.
#ifndef ACCREDATE_RUN_PASS_PASS_ACCOUNT_H_
#define ACCREDATE_RUN_PASS_PASS_ACCOUNT_H_

#include <optional>
#include <string>
#include <string_view>

#include "rt/runtime.h"
#include "run/pass/entry_pass.h"
#include "run/pass/entry_verdict.h"

namespace accredate::run {

struct PassAccount {
  std::optional<std::string> date_taken;  // YYYY-MM-DD
  PreviewTally tally;
};

// Keeps the account of a pass from the records it is shown.
class AccountKeeper final : public EntryHandler {
 public:
  explicit AccountKeeper(PassAccount& account) : account_(account) {}
  void receive(rt::Runtime& runtime, const StampedEntry& entry) override;
  void note_missing_file() override { account_.tally.count_missing_file(); }
  void note_date_taken(std::string_view date) override { account_.date_taken = date; }

 private:
  PassAccount& account_;
};

}  // namespace accredate::run

#endif  // ACCREDATE_RUN_PASS_PASS_ACCOUNT_H_
