// The catalogue of the run-time errors as a user reads it: for every number the utility
// can report (rt/error_number.h), what it means, the sites at which a run can end with it
// and what to do; and for every site (rt/site.h), the step of the run it marks. These
// texts live here alone: `accredate --explain N` prints them, and the tables of error
// numbers and sites in the user's documentation and the manual page say the same (a test
// holds each of their rows to this catalogue).
#ifndef ACCREDATE_RUN_ERROR_CATALOGUE_H_
#define ACCREDATE_RUN_ERROR_CATALOGUE_H_

#include <span>
#include <string>
#include <string_view>

#include "rt/error_number.h"
#include "rt/site.h"

namespace accredate::run {

struct ErrorEntry {
  rt::error::ErrorNumber number;
  std::string_view meaning;
  std::string_view remedy;          // what to do
  std::span<const rt::Site> sites;  // where a run can end with it, in increasing order
};

struct SiteEntry {
  rt::Site site;
  std::string_view where;
};

// One entry for each number of rt::error::kErrorNumbers, in the same order.
std::span<const ErrorEntry> error_catalogue();

// One entry for each site but Site::none, in increasing order.
std::span<const SiteEntry> site_catalogue();

// The entry of error `number`; none when the utility never reports that number.
const ErrorEntry* find_error(int number);

// The step of the run that `site` marks.
std::string_view where_of(rt::Site site);

// What `accredate --explain` prints for the error: its number and meaning, the sites with
// the step each marks, and what to do, each part under its heading, wrapped to 80 columns.
std::string explanation(const ErrorEntry& entry);

}  // namespace accredate::run

#endif  // ACCREDATE_RUN_ERROR_CATALOGUE_H_
