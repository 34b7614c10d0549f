// What a pass did so far, kept as it goes for a preview and for a run that accounts for
// itself (--verbose, --log): the date it took and its counts.
#ifndef ACCREDATE_RUN_PASS_PASS_ACCOUNT_H_
#define ACCREDATE_RUN_PASS_PASS_ACCOUNT_H_

#include <optional>
#include <string>

#include "run/pass/entry_verdict.h"

namespace accredate::run {

struct PassAccount {
  std::optional<std::string> date_taken;  // YYYY-MM-DD
  PassTally tally;
};

}  // namespace accredate::run

#endif  // ACCREDATE_RUN_PASS_PASS_ACCOUNT_H_
