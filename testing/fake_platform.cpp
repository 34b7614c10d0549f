/*
 * Serves file calls from in-memory maps and sets that a test fills beforehand and inspects
 * afterwards. An open handle holds just a name, an access mode and a read position; the bytes are
 * looked up in `files` again at each transfer, so a change made through one handle shows through
 * the others. The calls that can be made to fail pass through begin_file_call(), which records and
 * numbers them and hands back a planned failure before files are touched. Queries such as
 * file_size() bypass it, so they take no number and cannot shift a planned one.
 */
#include "testing/fake_platform.h"

#include <algorithm>
#include <cstring>

namespace accredate::platform {
namespace {

constexpr Failure kBadHandle = Failure::unnamed();  // a handle that is not open

}  // namespace

// The number is compared for equality with a count that includes the calls already made. After
// three calls, 4 hits the next one, while 3 never matches and its plan stays in the list.
void FakePlatform::fail_file_call(std::size_t n, Failure failure, Persistence persistence) {
  plans_.push_back({n, std::nullopt, failure, persistence});
}

// Plans of the same kind queue up: two added with `once` fail the next two such calls, in the
// order they were added.
void FakePlatform::fail_next(Call kind, Failure failure, Persistence persistence) {
  plans_.push_back({std::nullopt, kind, failure, persistence});
}

// Failed calls count too, as a call is recorded before its failure is decided.
std::size_t FakePlatform::count(Call kind) const {
  return static_cast<std::size_t>(std::count_if(
      calls.begin(), calls.end(), [kind](const CallRecord& r) { return r.call == kind; }));
}

std::optional<Failure> FakePlatform::begin_file_call(CallRecord record) {
  ++file_calls_;
  // Read before the record is moved into `calls`.
  const Call kind = record.call;
  calls.push_back(std::move(record));
  // A lasting failure answers before the plans are searched, so plans still waiting are neither
  // used nor removed.
  if (failing_from_then_on_) return failing_from_then_on_;
  for (auto it = plans_.begin(); it != plans_.end(); ++it) {
    // A plan with a number ignores kinds. The first match in order of adding wins, and one call
    // uses up at most one plan.
    const bool hit = it->at_call ? *it->at_call == file_calls_ : it->kind == kind;
    if (!hit) continue;
    // Copied because erasing the plan invalidates the iterator.
    const Plan plan = *it;
    plans_.erase(it);
    if (plan.persistence == Persistence::from_then_on) failing_from_then_on_ = plan.failure;
    return plan.failure;
  }
  return std::nullopt;
}

// The pointer leads into a map node: opening or closing other handles leaves it valid, closing
// this one does not.
FakePlatform::OpenFile* FakePlatform::find(FileHandle file) {
  const auto it = open_.find(file.value);
  return it == open_.end() ? nullptr : &it->second;
}

Opened FakePlatform::open_existing(std::string_view name, Access access) {
  if (auto failure = begin_file_call({Call::open_existing, std::string(name)})) {
    return {{}, failure};
  }
  // Tested before existence, so an untrusted name is denied even when `files` has no such entry.
  if (folders.contains(name) || untrusted.contains(name)) {
    return {{}, Failure::system(SystemFailure::access_denied)};
  }
  if (!files.contains(name)) return {{}, Failure::system(SystemFailure::file_not_found)};
  if (access == Access::read_write && read_only.contains(name)) {
    return {{}, Failure::system(SystemFailure::access_denied)};
  }
  // Numbers only go up, so a closed handle does not come to mean a file opened later.
  const int handle = next_handle_++;
  open_[handle] = {std::string(name), access};
  return {FileHandle{handle}, std::nullopt};
}

Opened FakePlatform::create_new(std::string_view name) {
  if (auto failure = begin_file_call({Call::create_new, std::string(name)})) {
    return {{}, failure};
  }
  // A taken name reports file_exists even when create_failure is set; could_create() keeps the
  // same order so that both give the same answer.
  if (folders.contains(name) || files.contains(name)) {
    return {{}, Failure::system(SystemFailure::file_exists)};
  }
  if (create_failure) return {{}, create_failure};
  files.emplace(std::string(name), std::string());
  const int handle = next_handle_++;
  open_[handle] = {std::string(name), Access::read_write};
  return {FileHandle{handle}, std::nullopt};
}

std::optional<Failure> FakePlatform::could_create(std::string_view name) {
  if (auto failure = begin_file_call({Call::could_create, std::string(name)})) return failure;
  if (folders.contains(name) || files.contains(name)) {
    return Failure::system(SystemFailure::file_exists);
  }
  return create_failure;
}

Transfer FakePlatform::read_next(FileHandle file, std::span<std::byte> into) {
  OpenFile* open = find(file);
  // A handle that is not open is still recorded, with an empty name, and takes a number; a planned
  // failure goes before kBadHandle.
  if (auto failure = begin_file_call({Call::read_next, open ? open->name : "", 0, into.size()})) {
    return {0, failure};
  }
  if (open == nullptr) return {0, kBadHandle};
  const std::string& bytes = files[open->name];
  // Clamping keeps the subtraction below from wrapping if the file has become shorter than the
  // position. Five bytes read through a 4-byte buffer come as 4, then 1, then 0 without a failure,
  // which marks the end.
  const std::size_t from = std::min<std::uint64_t>(open->position, bytes.size());
  const std::size_t n = std::min(into.size(), bytes.size() - from);
  std::memcpy(into.data(), bytes.data() + from, n);
  open->position += n;
  return {n, std::nullopt};
}

Transfer FakePlatform::read_at(FileHandle file, std::uint64_t offset, std::span<std::byte> into) {
  OpenFile* open = find(file);
  if (auto failure =
          begin_file_call({Call::read_at, open ? open->name : "", offset, into.size()})) {
    return {0, failure};
  }
  if (open == nullptr) return {0, kBadHandle};
  const std::string& bytes = files[open->name];
  // At or past the end is an empty transfer, not a failure; returning here also keeps the
  // subtraction from wrapping. The position of read_next() is not moved.
  if (offset >= bytes.size()) return {0, std::nullopt};
  const std::size_t n = std::min<std::size_t>(into.size(), bytes.size() - offset);
  std::memcpy(into.data(), bytes.data() + offset, n);
  return {n, std::nullopt};
}

Transfer FakePlatform::write_at(FileHandle file, std::uint64_t offset,
                                std::span<const std::byte> from) {
  OpenFile* open = find(file);
  if (auto failure =
          begin_file_call({Call::write_at, open ? open->name : "", offset, from.size()})) {
    return {0, failure};
  }
  // A handle opened for reading gets the same failure as one that is not open.
  if (open == nullptr || open->access != Access::read_write) return {0, kBadHandle};
  std::string& bytes = files[open->name];
  std::size_t n = from.size();
  if (file_size_limit) {
    // With a limit of 10, 8 bytes at offset 6 are cut to 4, and a write at offset 10 or beyond
    // stores nothing.
    n = offset >= *file_size_limit ? 0 : std::min<std::uint64_t>(n, *file_size_limit - offset);
  }
  // Returns before the resize, so a write that stores nothing does not lengthen the file.
  if (n == 0) return {0, std::nullopt};
  // Grows only, filling a gap with zeros: 3 bytes at offset 10 of a 4-byte file make it 13 long.
  if (bytes.size() < offset + n) bytes.resize(offset + n, '\0');
  std::memcpy(bytes.data() + offset, from.data(), n);
  return {n, std::nullopt};
}

// Writes reach `files` at once, so there is nothing to carry out here.
std::optional<Failure> FakePlatform::flush(FileHandle file) {
  OpenFile* open = find(file);
  if (auto failure = begin_file_call({Call::flush, open ? open->name : ""})) return failure;
  if (open == nullptr) return kBadHandle;
  return std::nullopt;
}

std::optional<Failure> FakePlatform::close(FileHandle file) {
  OpenFile* open = find(file);
  // Unlike in the other calls, a planned failure does not return at once, since the handle must
  // still be dropped.
  auto failure = begin_file_call({Call::close, open ? open->name : ""});
  if (open == nullptr) return failure ? failure : kBadHandle;
  open_.erase(file.value);  // the handle is gone, failure or not
  return failure;
}

bool FakePlatform::close_removing_if_empty(FileHandle file, std::string_view name) {
  OpenFile* open = find(file);
  const auto failure = begin_file_call({Call::close_removing_if_empty, std::string(name)});
  if (open == nullptr) return false;
  // Copied because the erase below destroys the entry that holds it.
  const std::string open_name = open->name;
  open_.erase(file.value);
  const auto it = files.find(name);
  // A true result means the file was removed; in every other case it stays, though the handle is
  // closed.
  const bool unused = !failure && open_name == name && it != files.end() && it->second.empty() &&
                      !other_names.contains(open_name);
  if (unused) files.erase(it);
  return unused;
}

Opened FakePlatform::open_log(std::string_view name) {
  if (name == kStandardOutputName) return open_log_file(Call::open_stream_log, kOutputLog);
  return open_log_file(Call::open_log, name);
}

Opened FakePlatform::open_log_file(Call kind, std::string_view name) {
  if (auto failure = begin_file_call({kind, std::string(name)})) return {{}, failure};
  if (folders.contains(name) || read_only.contains(name)) {
    return {{}, Failure::system(SystemFailure::access_denied)};
  }
  // Keeps the bytes of a log that already exists, so appending continues after them.
  files.try_emplace(std::string(name));
  const int handle = next_handle_++;
  open_[handle] = {std::string(name), Access::read_write};
  return {FileHandle{handle}, std::nullopt};
}

Transfer FakePlatform::append(FileHandle file, std::string_view bytes) {
  OpenFile* open = find(file);
  // Looked up before the call is recorded, so that the record's offset is the log's length before
  // the append.
  std::string* const log = open ? &files[open->name] : nullptr;
  if (auto failure = begin_file_call(
          {Call::append, open ? open->name : "", log ? log->size() : 0, bytes.size()})) {
    return {0, failure};
  }
  if (log == nullptr) return {0, kBadHandle};
  std::size_t n = bytes.size();
  // With a limit of 10 and 7 bytes in the log, 5 more are cut to 3. The inner minimum makes the
  // room zero, not a wrapped number, for a log already over the limit.
  if (file_size_limit)
    n = std::min<std::uint64_t>(
        n, *file_size_limit - std::min<std::uint64_t>(*file_size_limit, log->size()));
  log->append(bytes.substr(0, n));
  return {n, std::nullopt};
}

// No lock is kept, so holding a log that is already held succeeds as well.
std::optional<Failure> FakePlatform::hold_log(FileHandle file) {
  OpenFile* open = find(file);
  if (auto failure = begin_file_call({Call::hold_log, open ? open->name : ""})) return failure;
  if (open == nullptr) return kBadHandle;
  return std::nullopt;
}

std::optional<std::size_t> FakePlatform::whole_append_size(FileHandle file) {
  const OpenFile* open = find(file);
  calls.push_back({Call::whole_append_size, open ? open->name : ""});
  return log_pipe_size;
}

std::optional<std::uint64_t> FakePlatform::file_size(FileHandle file) {
  const OpenFile* open = find(file);
  calls.push_back({Call::file_size, open ? open->name : ""});
  if (open == nullptr) return std::nullopt;
  return files[open->name].size();
}

std::optional<std::byte> FakePlatform::last_byte(FileHandle file) {
  const OpenFile* open = find(file);
  // A failure is a byte that cannot be read: none.
  if (begin_file_call({Call::last_byte, open ? open->name : ""})) return std::nullopt;
  if (open == nullptr || files[open->name].empty()) return std::nullopt;
  return static_cast<std::byte>(files[open->name].back());
}

bool FakePlatform::is_same_file(FileHandle file, std::string_view name) {
  calls.push_back({Call::is_same_file, std::string(name)});
  // Names are taken as they are: one name is one file, unless other_names gives it another.
  const OpenFile* open = find(file);
  // A second name needs its own entry in `files` to be matched.
  if (open == nullptr || !files.contains(name)) return false;
  const auto other = other_names.find(open->name);
  return open->name == name || (other != other_names.end() && other->second == name);
}

bool FakePlatform::is_console(FileHandle file) {
  const OpenFile* open = find(file);
  return open != nullptr && open->name == console_file;
}

NameLook FakePlatform::look_at(std::string_view name) {
  calls.push_back({Call::look_at, std::string(name)});
  const bool refused = untrusted.contains(name);
  // A name listed both as a folder and as a file is reported as a folder.
  if (folders.contains(name)) return {.kind = NameLook::Kind::folder, .untrusted = refused};
  const auto file = files.find(name);
  if (file == files.end()) return {.untrusted = refused};
  return {NameLook::Kind::file, read_only.contains(name), file->second.size(), refused};
}

std::string FakePlatform::failure_text(int native) {
  return native == 0 ? std::string() : "failure " + std::to_string(native);
}

std::optional<Failure> FakePlatform::enter_folder(std::string_view name) {
  if (auto failure = begin_file_call({Call::enter_folder, std::string(name)})) return failure;
  // current_folder changes only when both checks pass; a refused name leaves the earlier folder in
  // place.
  if (files.contains(name)) return Failure::system(SystemFailure::not_a_folder);
  if (!folders.contains(name)) return Failure::system(SystemFailure::file_not_found);
  current_folder = name;
  return std::nullopt;
}

std::optional<Failure> FakePlatform::take_folder_owner_identity() {
  return begin_file_call({Call::take_folder_owner_identity, ""});
}

std::optional<std::string> FakePlatform::current_folder_path() {
  calls.push_back({Call::current_folder_path, ""});
  return folder_path;
}

LocalTime FakePlatform::local_time() {
  calls.push_back({Call::local_time, ""});
  return {date, hour, minute, second};
}

Transfer FakePlatform::write_stream(StandardStream stream, std::string_view bytes) {
  // Console writes take no number, cannot be made to fail and are stored whole.
  if (stream == StandardStream::console) {
    calls.push_back({Call::write_console, ""});
    console.append(bytes);
    return {bytes.size(), std::nullopt};
  }
  if (auto failure = begin_file_call({Call::write_output, "", output.size(), bytes.size()})) {
    return {0, failure};
  }
  // With a limit of 10 and 7 bytes held, the room is 3, so a 5-byte write reports 3 and no
  // failure.
  const std::size_t room =
      output_limit ? *output_limit - std::min(*output_limit, output.size()) : bytes.size();
  const std::size_t stored = std::min(room, bytes.size());
  output.append(bytes.substr(0, stored));
  return {stored, std::nullopt};
}

}  // namespace accredate::platform
