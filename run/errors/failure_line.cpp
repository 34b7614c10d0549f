/*
 * Builds one line of text from a subject, what happened and a remedy. The error's site picks the
 * file, and a look at that file on the platform may single out a cause, which then decides the
 * wording and the remedy. Without a cause, the host's words and the catalogue entry for the error
 * number fill those parts.
 */
#include "run/errors/failure_line.h"

#include <optional>

#include "files/auto_entry_record.h"
#include "files/master_values.h"
#include "rt/error_number.h"
#include "rt/shown_bytes.h"
#include "run/errors/error_catalogue.h"

namespace accredate::run {
namespace {

using platform::NameLook;
using rt::Site;

// `name` in `folder`, with the separator the folder's path uses (a backslash for a path
// that holds one and no slash). A folder the host could not tell ("." or empty) leaves
// the name alone.
std::string in_folder(std::string_view folder, std::string_view name) {
  if (folder.empty() || folder == ".") return std::string(name);
  const bool backslashes =
      folder.find('\\') != std::string_view::npos && folder.find('/') == std::string_view::npos;
  std::string path(folder);
  // A path that already ends in a separator gets no second one: "/" gives "/ACCMST.DAT". A path
  // with neither sign, such as "books", takes a slash.
  if (!path.ends_with('/') && !path.ends_with('\\')) path += backslashes ? '\\' : '/';
  return path + std::string(name);
}

// The cause that looking at `file` tells apart for `error`, if any.
std::optional<KnownCause> known_cause(platform::Platform& platform, const rt::RunError& error,
                                      std::string_view file) {
  namespace e = rt::error;
  // Number and site settle this case, so the name is not looked at. The same error at the opening
  // of the master file gets no cause.
  if (error.number == e::file_not_found && error.site == Site::open_entry_file) {
    return KnownCause::folder_gone;
  }
  const NameLook look = platform.look_at(file);
  // Tested ahead of the kind and the read-only mark, so a name that is both untrusted and
  // read-only gets this cause.
  if (error.number == e::access_denied && look.untrusted) return KnownCause::untrusted_name;
  if (error.number == e::access_denied && look.kind == NameLook::Kind::folder) {
    return KnownCause::folder_in_file;
  }
  // Only the entry file can get this cause; a read-only master file falls through to no cause.
  if (error.number == e::access_denied && look.kind == NameLook::Kind::file && look.read_only &&
      file_at(error.site) == files::AutoEntryRecord::kFileName) {
    return KnownCause::read_only_file;
  }
  if (error.number == e::end_of_data && look.kind == NameLook::Kind::file && look.size == 0) {
    return KnownCause::empty_master;
  }
  return std::nullopt;
}

}  // namespace

std::string failure_line(platform::Platform& platform, const rt::RunError& error,
                         std::string_view folder) {
  const ErrorEntry* const entry = find_error(error.number);
  // Stays empty when the error carries no failure of the host; the tests for empty words below
  // rely on that.
  const std::string words =
      error.cause ? platform.failure_text(error.cause->native) : std::string();
  const std::string_view file = file_at(error.site);
  std::optional<KnownCause> cause;
  std::string subject;
  if (file == files::AutoEntryRecord::kFileName || file == files::MasterFile::kFileName) {
    cause = known_cause(platform, error, file);
    // An empty optional compares unequal to any value, so a failure with no known cause also names
    // the file.
    if (cause != KnownCause::folder_gone) {
      subject = rt::shown_name(in_folder(folder, file));
    } else if (folder.empty() || folder == ".") {
      subject = "the folder the run is in";  // the host can no longer tell its path
    } else {
      subject = rt::shown_name(folder);
    }
  } else if (!file.empty()) {
    subject = std::string(file);
  } else if (const std::string where = where_of(error.site); !where.empty()) {
    subject = std::string(where);
  } else {
    subject = "error " + std::to_string(error.number);
  }

  std::string what;
  std::string_view remedy;
  if (cause) {
    const CauseEntry& known = cause_entry(*cause);
    what = std::string(known.what) + (words.empty() ? "" : " (" + words + ")");
    remedy = known.remedy;
  } else {
    // An error number without an entry and without host's words leaves both parts empty, and the
    // line then ends after the subject.
    what = !words.empty() ? words : entry != nullptr ? std::string(entry->meaning) : "";
    if (entry != nullptr) remedy = entry->remedy;
  }
  std::string line = "accredate: " + subject;
  if (!what.empty()) line += ": " + what;
  if (!remedy.empty()) line += "; what to do: " + std::string(remedy);
  return line;
}

}  // namespace accredate::run
