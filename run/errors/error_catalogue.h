// The catalogue of the run-time errors as a user reads it: for every number the utility
// can report (rt/error_number.h), what it means, the sites at which a run can end with it
// and what to do; and for every site (rt/site.h), the step of the run it marks and the
// file it concerns. These texts live here alone: `accredate --explain N` prints them,
// the plain words after a report (failure_line.h) draw on them, and the tables of error
// numbers and sites in the user's documentation and the manual page say the same (a test
// holds each of their rows to this catalogue).
#ifndef ACCREDATE_RUN_ERRORS_ERROR_CATALOGUE_H_
#define ACCREDATE_RUN_ERRORS_ERROR_CATALOGUE_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "rt/error_number.h"
#include "rt/site.h"

namespace accredate::run {

struct ErrorEntry {
  rt::error::ErrorNumber number;
  std::string_view commonest;  // the commonest cause, in a few words
  std::string_view meaning;
  std::string_view remedy;          // what to do
  std::span<const rt::Site> sites;  // where a run can end with it, in increasing order
};

struct SiteEntry {
  rt::Site site;
  std::string_view step;  // the step it marks, without the word that it is kept
};

// The causes of a failure that the utility tells apart by looking at the file, or at the
// folder, once the run has failed; each has its own words and its own remedy.
enum class KnownCause : std::uint8_t {
  folder_gone,     // ACCAUTO.DAT cannot be created: the folder the run is in is gone
  folder_in_file,  // a folder stands under the data file's name
  read_only_file,  // ACCAUTO.DAT has the read-only mark
  empty_master,    // ACCMST.DAT holds no byte
  untrusted_name,  // the rule for links, special files and second names refused the name
};

struct CauseEntry {
  KnownCause cause;
  std::string_view what;    // what the user is told happened
  std::string_view remedy;  // what to do
};

// One entry for each number of rt::error::kErrorNumbers, in the same order.
std::span<const ErrorEntry> error_catalogue();

// One entry for each site but Site::none, in increasing order.
std::span<const SiteEntry> site_catalogue();

// The entry of error `number`; none when the utility never reports that number.
const ErrorEntry* find_error(int number);

// One entry for each KnownCause, in the same order.
std::span<const CauseEntry> cause_catalogue();

// The words and the remedy of `cause`.
const CauseEntry& cause_entry(KnownCause cause);

// The step of the run that `site` marks, and for a kept site (rt::can_fail) that nothing
// can fail there; empty for Site::none.
std::string where_of(rt::Site site);

// The file that the step at `site` works on: "ACCAUTO.DAT", "ACCMST.DAT" or "the standard
// output"; empty for the steps that work on no file (taking today's date, building the new
// dates).
std::string_view file_at(rt::Site site);

// What `accredate --explain` prints for the error: its number and commonest cause on the
// first line, then its meaning, the sites with the step each marks, and what to do, each
// part under its heading, wrapped to 80 columns.
std::string explanation(const ErrorEntry& entry);

}  // namespace accredate::run

#endif  // ACCREDATE_RUN_ERRORS_ERROR_CATALOGUE_H_
