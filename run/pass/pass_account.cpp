#include "run/pass/pass_account.h"

namespace accredate::run {

void AccountKeeper::receive(rt::Runtime& /*runtime*/, const StampedEntry& entry) {
  // A run's account has no use for the warnings against the held date.
  account_.tally.count({change_of(entry), !names_a_day_of_its_month(entry.after.date()), {}});
}

}  // namespace accredate::run
