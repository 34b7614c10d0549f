// What a user reads of the run-time errors, the exit statuses 2 and 3, the sites, and the
// causes that the plain words after a report tell apart, in each host's words where they
// differ: the only copy. --explain prints it, failure_line.h draws on it, and scripts/docs
// writes the tables of doc/errors.md and of the manual page from it.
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

// A text in each host's words: the Windows one, when not empty, in place of the POSIX one.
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

// The causes that looking at the file or the folder tells apart once the run has failed.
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

// The step that `site` marks (for a kept site, saying so); empty for Site::none.
std::string where_of(rt::Site site);

// The file that the step at `site` works on ("the standard output" too); empty for none.
std::string_view file_at(rt::Site site);

// What `accredate --explain` prints for the error, wrapped to 80 columns.
std::string explanation(const ErrorEntry& entry, Host host = kThisHost);

// What `accredate --explain N` prints for `number`: an error that some site can raise, or
// the exit status 2 or 3; none for any other number.
std::optional<std::string> explanation_of(int number, Host host = kThisHost);

}  // namespace accredate::run

#endif  // ACCREDATE_RUN_ERRORS_ERROR_CATALOGUE_H_
