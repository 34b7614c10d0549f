#include "run/errors/failure_line.h"

#include <array>
#include <optional>

#include "files/auto_entry_record.h"
#include "files/master_values.h"
#include "rt/error_number.h"
#include "rt/shown_bytes.h"

namespace accredate::run {
namespace {

using platform::NameLook;
using platform::SystemFailure;
using rt::Site;

constexpr std::string_view kEntryFile = files::AutoEntryRecord::kFileName;
constexpr std::string_view kMasterFile = files::MasterFile::kFileName;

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

// The cause told apart, the data file it concerns, and the name in another case found
// in its place.
struct Found {
  KnownCause cause;
  std::string_view file;
  std::string other_case{};
};

// The forms in other letter case that copies of the data file `name` (upper case) usually
// have: accmst.dat, Accmst.dat, Accmst.Dat, ACCMST.dat, accmst.DAT.
std::array<std::string, 5> case_variants(std::string_view name) {
  const std::size_t dot = name.find('.');
  std::string lower(name);
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  std::string first = lower;
  first[0] = name[0];
  std::string each = first;
  each[dot + 1] = name[dot + 1];
  return {lower, first, each, std::string(name.substr(0, dot)) + lower.substr(dot),
          lower.substr(0, dot) + std::string(name.substr(dot))};
}

// The first of the case variants of the data file `name` that stands in the folder.
std::optional<std::string> other_case_of(platform::Platform& platform, std::string_view name) {
  for (std::string& variant : case_variants(name)) {
    if (platform.look_at(variant).kind != NameLook::Kind::nothing) return std::move(variant);
  }
  return std::nullopt;
}

// The cause that looking at `file` (and the folder) tells apart for `error`, if any.
std::optional<Found> known_cause(platform::Platform& platform, const rt::RunError& error,
                                 std::string_view file) {
  namespace e = rt::error;
  if (error.number == e::file_not_found && error.site == Site::open_entry_file) {
    return Found{KnownCause::folder_gone, file};
  }
  if (error.cause && (error.cause->is(SystemFailure::sharing_violation) ||
                      error.cause->is(SystemFailure::lock_violation))) {
    return Found{KnownCause::held_elsewhere, file};
  }
  // A folder without the master file is not the books' folder, or holds it under a name
  // in another case, as files copied from another system may.
  const bool master_missing =
      file == kEntryFile
          ? platform.look_at(kMasterFile).kind == NameLook::Kind::nothing
          : error.number == e::file_not_found && error.site == Site::open_master_file;
  if (master_missing) {
    if (std::optional<std::string> other = other_case_of(platform, kMasterFile)) {
      return Found{KnownCause::case_variant, kMasterFile, std::move(*other)};
    }
    if (file == kEntryFile) return Found{KnownCause::not_books_folder, file};
  }
  const NameLook look = platform.look_at(file);
  if (error.number == e::access_denied && look.untrusted) {
    return Found{KnownCause::untrusted_name, file};
  }
  if (error.number == e::access_denied && look.kind == NameLook::Kind::folder) {
    return Found{KnownCause::folder_in_file, file};
  }
  if (error.number == e::access_denied && look.kind == NameLook::Kind::file && look.read_only &&
      file == kEntryFile) {
    return Found{KnownCause::read_only_file, file};
  }
  if (error.number == e::end_of_data && look.kind == NameLook::Kind::file && look.size == 0) {
    return Found{KnownCause::empty_master, file};
  }
  return std::nullopt;
}

// A cause's text with the names it stands for.
std::string with_names(std::string_view text, const Found& found) {
  std::string words(text);
  for (const auto& [mark, name] : {std::pair{kFileMark, std::string(found.file)},
                                   std::pair{kFoundMark, rt::shown_name(found.other_case)}}) {
    for (std::size_t at; (at = words.find(mark)) != std::string::npos;) {
      words.replace(at, mark.size(), name);
    }
  }
  return words;
}

}  // namespace

std::string failure_line(platform::Platform& platform, const rt::RunError& error,
                         std::string_view folder, Host host) {
  const ErrorEntry* const entry = find_error(error.number);
  const std::string words =
      error.cause ? platform.failure_text(error.cause->native) : std::string();
  const std::string_view file = file_at(error.site);
  std::optional<Found> found;
  std::string subject;
  if (file == kEntryFile || file == kMasterFile) {
    found = known_cause(platform, error, file);
    const bool names_folder = found && (found->cause == KnownCause::folder_gone ||
                                        found->cause == KnownCause::not_books_folder);
    if (!names_folder) {
      subject = rt::shown_name(in_folder(folder, found ? found->file : file));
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

  std::string what, remedy;
  if (found) {
    const CauseEntry& known = cause_entry(found->cause);
    what = with_names(known.what.on(host), *found) + (words.empty() ? "" : " (" + words + ")");
    remedy = with_names(known.remedy.on(host), *found);
  } else {
    what = !words.empty() ? words : entry != nullptr ? std::string(entry->meaning.on(host)) : "";
    if (entry != nullptr) remedy = entry->remedy.on(host);
  }
  std::string line = "accredate: " + subject;
  if (!what.empty()) line += ": " + what;
  if (!remedy.empty()) line += "; what to do: " + remedy;
  return line;
}

}  // namespace accredate::run
