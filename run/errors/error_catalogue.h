// The catalogue of what a user reads of the run-time errors, the exit statuses 2 and 3 and
// the sites (rt/error_number.h, rt/site.h): each error's meaning, sites and remedy, and the
// causes that the plain words after a report tell apart. The texts live here alone, in the
// words of each host where the hosts differ; --explain prints them, failure_line.h draws on
// them, and scripts/docs writes the tables of doc/errors.md and the manual page from them.
#ifndef ACCREDATE_RUN_ERRORS_ERROR_CATALOGUE_H_
#define ACCREDATE_RUN_ERRORS_ERROR_CATALOGUE_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "rt/error_number.h"
#include "rt/site.h"

namespace accredate::run {

// The hosts whose users read the texts: each has its own causes, codes and remedies.
enum class Host : std::uint8_t { posix, windows };

#ifdef _WIN32
inline constexpr Host kThisHost = Host::windows;
#else
inline constexpr Host kThisHost = Host::posix;
#endif

// A text in the words of each host: the Windows one, when it is not empty, in place of the
// POSIX one.
struct HostText {
  std::string_view posix;
  std::string_view windows{};

  constexpr std::string_view on(Host host) const {
    return host == Host::windows && !windows.empty() ? windows : posix;
  }
};

struct ErrorEntry {
  rt::error::ErrorNumber number;
  HostText commonest;  // the commonest cause, in a few words
  HostText meaning;
  HostText remedy;                  // what to do
  std::span<const rt::Site> sites;  // where a run can end with it, in increasing order
};

// An exit status that is no error number: what it means and what to do.
struct StatusEntry {
  int status;
  HostText commonest;
  HostText meaning;
  HostText remedy;
};

struct SiteEntry {
  rt::Site site;
  std::string_view step;  // the step it marks, without the word that it is kept
};

// The causes of a failure that the utility tells apart by looking at the file, or at the
// folder, once the run has failed; each has its own words and its own remedy.
enum class KnownCause : std::uint8_t {
  folder_gone,       // ACCAUTO.DAT cannot be created: the folder the run is in is gone
  folder_in_file,    // a folder stands under the data file's name
  read_only_file,    // ACCAUTO.DAT has the read-only mark
  empty_master,      // ACCMST.DAT holds no byte
  untrusted_name,    // the rule for links, special files and second names refused the name
  held_elsewhere,    // another program holds the file (a sharing or lock violation, a lease)
  case_variant,      // the data file is missing, but a name that differs in case is there
  not_books_folder,  // the run failed at ACCAUTO.DAT in a folder that holds no ACCMST.DAT
};

// In a cause's texts, kFileMark stands for the data file's name and kFoundMark for the
// name in another case that stands in the folder.
inline constexpr std::string_view kFileMark = "{file}";
inline constexpr std::string_view kFoundMark = "{found}";

struct CauseEntry {
  KnownCause cause;
  HostText when;    // when the utility tells it apart, for the documentation
  HostText what;    // what the user is told happened
  HostText remedy;  // what to do
};

// One entry for each number of rt::error::kErrorNumbers, in the same order.
std::span<const ErrorEntry> error_catalogue();

// The exit statuses 2 and 3, in increasing order.
std::span<const StatusEntry> status_catalogue();

// One entry for each site but Site::none, in increasing order.
std::span<const SiteEntry> site_catalogue();

// The entry of error `number`; none when the utility never reports that number.
const ErrorEntry* find_error(int number);

// One entry for each KnownCause, in the same order.
std::span<const CauseEntry> cause_catalogue();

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
std::string explanation(const ErrorEntry& entry, Host host = kThisHost);

// What `accredate --explain N` prints for `number`: an error that some site can raise, or
// the exit status 2 or 3; none for any other number.
std::optional<std::string> explanation_of(int number, Host host = kThisHost);

}  // namespace accredate::run

#endif  // ACCREDATE_RUN_ERRORS_ERROR_CATALOGUE_H_
