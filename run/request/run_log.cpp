#include "run/request/run_log.h"

#include <algorithm>
#include <array>

#include "files/auto_entry_record.h"
#include "files/failure_table.h"
#include "files/master_values.h"
#include "platform/host_policy.h"
#include "rt/error_number.h"
#include "rt/shown_bytes.h"
#include "rt/start.h"
#include "rt/today.h"
#include "run/request/refusals.h"

namespace accredate::run {
namespace {

// The data files, which no log may be.
constexpr std::array<std::string_view, 2> kDataFiles = {files::AutoEntryRecord::kFileName,
                                                        files::MasterFile::kFileName};

// Whether `a` and `b` are the same name in any letter case (ASCII letters).
bool same_name_in_any_case(std::string_view a, std::string_view b) {
  const auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

std::string_view log_file_name(std::string_view name) {
  if (name.size() >= 2 && name[1] == ':' &&
      ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'))) {
    name.remove_prefix(2);
  }
  // From the last part back: ".." passes over the part before it, and a part of dots and
  // spaces alone is the folder it is in.
  std::size_t up = 0;
  for (bool last = true;; last = false) {
    const std::size_t separator = name.find_last_of("/\\");
    const bool first = separator == std::string_view::npos;
    std::string_view part = first ? name : name.substr(separator + 1);
    if (last && part.empty()) return {};  // a name that ends in a folder
    part = part.substr(0, std::min(part.size(), part.find(':')));
    const bool parent = part == "..";
    part = part.substr(0, part.find_last_not_of(". ") + 1);
    if (parent) {
      ++up;
    } else if (!part.empty()) {
      if (up == 0) return part;
      --up;
    }
    if (first) return {};
    name = name.substr(0, separator);
  }
}

namespace {

// The refusal of the open log `handle` named `name` when it is a data file of the
// current folder.
std::optional<Refusal> refusal_on_data_file(platform::Platform& platform,
                                            platform::FileHandle handle, std::string_view name) {
  for (const std::string_view data_file : kDataFiles) {
    if (platform.is_same_file(handle, data_file)) {
      return Refusal{"the log " + rt::shown_name(name) + " is the data file " +
                     std::string(data_file)};
    }
  }
  return std::nullopt;
}

// Whether `failure` says that another program holds the file without sharing it, or has
// locked the part that a call reached.
bool is_held(const platform::Failure& failure) {
  return failure.is(platform::SystemFailure::sharing_violation) ||
         failure.is(platform::SystemFailure::lock_violation);
}

// Why a log that another program holds took no line.
constexpr std::string_view kHeldWords =
    "another program has it open, or it takes this command's output (then name the log -): "
    "close that program before the next run";

}  // namespace

std::string log_line(const platform::LocalTime& began, std::string_view account, int status,
                     const std::optional<rt::RunError>& error) {
  const platform::Date& date = began.date;
  const auto two_digits = [](int value) { return rt::fixed_digits(value, 2); };
  std::string line = std::to_string(date.year) + "-" + two_digits(date.month) + "-" +
                     two_digits(date.day) + " " + two_digits(began.hour) + ":" +
                     two_digits(began.minute) + ":" + two_digits(began.second) + " ";
  line += account;
  line += "; exit status " + std::to_string(status);
  if (error) {
    line += ", error " + std::to_string(error->number) + " at site " +
            std::to_string(rt::site_number(error->site));
  }
  return line + "\n";
}

bool is_standard_output_log(std::string_view name) {
  return name == kStandardOutputLog || name == "/dev/stdout";
}

OpenedLog open_named_log(platform::Platform& platform, std::string_view name) {
  // The name alone refuses a data file of any folder, before anything stands under it.
  for (const std::string_view data_file : kDataFiles) {
    if (same_name_in_any_case(log_file_name(name), data_file)) {
      return {{},
              Refusal{"the log " + rt::shown_name(name) + " has the name of the data file " +
                      std::string(data_file)}};
    }
  }
  const platform::Opened opened = platform.open_log(name);
  if (!opened.failure) {
    std::optional<Refusal> refusal = refusal_on_data_file(platform, opened.handle, name);
    if (refusal) platform.close(opened.handle);
    return {opened.handle, std::move(refusal)};
  }
  const platform::Failure& failure = *opened.failure;
  if (is_held(failure)) return {{}, std::nullopt};
  // A folder under the name (even one named with a slash at its end) is a folder, whatever
  // the host's failure says; a device that is not ready is, for a log, most often a pipe.
  std::string why(reason_of(failure));
  if (platform::is_folder(platform, name)) {
    why = ": it is a folder";
  } else if (files::error_number_for(failure) == rt::error::drive_not_ready) {
    why = platform.look_at(name).kind == platform::NameLook::Kind::other
              ? ": it is a pipe that nobody reads, or a device that is not there"
              : ": its drive or network path is not there or cannot be reached";
  } else if (why.empty() && name != kStandardOutputLog) {
    // No words of ours: the host's own, which say more than the error's number.
    if (const std::string words = platform.failure_text(failure.native); !words.empty()) {
      why = ": " + words;
    }
  }
  return {{}, Refusal{"cannot open the log " + rt::shown_name(name) + why}};
}

RunLog::RunLog(platform::Platform& platform, std::string_view name, platform::FileHandle handle)
    : platform_(platform),
      name_(name),
      handle_(handle),
      began_(platform.local_time()),
      open_(handle != platform::FileHandle{}) {}

RunLog::~RunLog() {
  if (open_) platform_.close(handle_);
}

std::optional<Refusal> RunLog::refuse_on_data_file() {
  if (!open_) return std::nullopt;
  return refusal_on_data_file(platform_, handle_, name_);
}

int RunLog::finish(const Account& account, int status, const std::optional<rt::RunError>& error,
                   bool console_line_open) {
  if (!open_) return line_lost(kHeldWords, status, error, console_line_open);
  std::string line = log_line(began_, account(0), status, error);
  // Each try leaves out of the folder's path as many more bytes as the line is too long,
  // until it fits or the whole path is left out. A try may make the line longer, since the
  // words that say how many bytes are left out count too: the next one leaves out more.
  const std::optional<std::size_t> whole = platform_.whole_append_size(handle_);
  for (std::size_t left_out = 0; whole && line.size() > *whole;) {
    left_out += line.size() - *whole;
    std::string shorter = log_line(began_, account(left_out), status, error);
    if (shorter == line) break;
    line = std::move(shorter);
  }
  // Held, no other run can append between the look at the last byte and this run's
  // append. A log that cannot be held still gets its line, as one append.
  platform_.hold_log(handle_);
  // A line that an earlier run left cut short (on a full medium) is ended first, so that
  // this one stands on a line of its own; so is the report's line, when the log is the
  // console and cannot be read (a pipe, a terminal).
  const std::optional<std::byte> last = platform_.last_byte(handle_);
  if (last ? *last != std::byte{'\n'} : console_line_open && platform_.is_console(handle_)) {
    line.insert(0, 1, '\n');
  }
  const bool too_long = whole && line.size() > *whole;
  const platform::Transfer written =
      too_long ? platform::Transfer{} : platform_.append(handle_, line);
  std::optional<platform::Failure> failure = written.failure;
  // A console that refused the line (a full pipe or terminal) would hold the run on the
  // message that says so: the status alone tells it.
  const bool console_refused = failure && platform_.is_console(handle_);
  const std::optional<platform::Failure> closing = platform_.close(handle_);
  open_ = false;
  if (!failure) failure = closing;
  if (written.count == line.size() && !failure) return status;
  std::string why = "the medium is full";
  if (too_long) {
    why = "it is longer than the " + std::to_string(*whole) + " bytes that the log takes whole";
  } else if (failure && is_held(*failure)) {
    why = kHeldWords;
  } else if (failure) {
    const std::string number = std::to_string(files::error_number_for(*failure));
    why = "error " + number + " (see accredate --explain " + number + ")";
  }
  return line_lost(console_refused ? std::string() : why, status, error, console_line_open);
}

int RunLog::line_lost(std::string_view why, int status, const std::optional<rt::RunError>& error,
                      bool console_line_open) {
  if (!why.empty()) {
    platform_.write_console(std::string(console_line_open ? "\n" : "") + "accredate: the log " +
                            rt::shown_name(name_) +
                            " did not take this run's line: " + std::string(why) + "\n");
  }
  return error || status == rt::kNotStartedStatus ? status : kLogNotWrittenStatus;
}

}  // namespace accredate::run
