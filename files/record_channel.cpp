/*
 * Gives random access to files made of equal-length records, with one buffer per channel that
 * reads fill and writes send out. Opening checks its arguments, reserves the buffer's room, finds
 * or creates the file and registers the channel; the handle it returns is what reading, writing
 * and counting work through. Binding only computes where fields lie in the buffer, so a field's
 * bytes change with the next record read. Failures of the platform become run-time errors through
 * the failure table.
 */
#include "files/record_channel.h"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>

#include "files/failure_table.h"
#include "rt/error_number.h"

namespace accredate::files {
namespace {

namespace error = rt::error;

constexpr std::int16_t kLongestRecord = 32735;
constexpr std::uint64_t kPositions = std::uint64_t{1} << 32;  // records must end below 2^32

// The byte offset of record `record_number` of the channel, or error 63.
std::uint64_t record_offset(rt::Runtime& runtime, const RecordChannelHandle& channel,
                            std::int32_t record_number) {
  // Both bounds matter to the offset below: zero would wrap around in the unsigned subtraction,
  // and a number above `last_record` would end at or past 2^32.
  if (record_number <= 0 || record_number > channel.last_record) {
    rt::raise_run_error(runtime, error::bad_record_number);
  }
  // Widened before multiplying, since the product can exceed 32 bits signed. With 128-byte
  // records, record 3 starts at 256.
  return (static_cast<std::uint64_t>(record_number) - 1) * channel.buffer.size();
}

}  // namespace

// The channel must be a record channel with a non-empty buffer, as its size is the divisor here.
// For length 128 the last record is 33554431; for length 1 the quotient exceeds the 32-bit signed
// range and is capped at 2147483647.
RecordChannelHandle::RecordChannelHandle(FileChannel& channel)
    : state(std::get<RecordChannelState>(channel.state)),
      file(channel.file),
      buffer(state.buffer),
      // n * length reaches 2^32 exactly when n exceeds (2^32 - 1) / length.
      last_record(static_cast<std::int32_t>(std::min<std::uint64_t>(
          (kPositions - 1) / buffer.size(), std::numeric_limits<std::int32_t>::max()))) {}

RecordChannelHandle open_record_channel(rt::Runtime& runtime, ChannelRegistry& channels,
                                        std::int16_t number, std::string_view name,
                                        std::int16_t record_length, RecordOpening opening) {
  if (name.empty()) rt::raise_run_error(runtime, error::empty_file_name);
  const std::string path = name_in_capitals(name);
  if (record_length < 1 || record_length > kLongestRecord) {
    rt::raise_run_error(runtime, error::bad_argument);
  }
  // Checked before any file is touched, because the registry requires an unused number and a
  // refused opening must not leave a new file behind.
  if (channels.find(number) != nullptr) rt::raise_run_error(runtime, error::channel_already_open);
  const auto length = static_cast<std::size_t>(record_length);
  // Given back by its destructor if the run ends before the channel is registered.
  rt::Room room = rt::Room::reserve(runtime, length);

  RecordChannelState record;
  record.trial = opening == RecordOpening::trial;
  platform::Platform& platform = runtime.platform();
  platform::Opened opened = platform.open_existing(path, platform::Access::read_write);
  if (opened.failure) {
    // Compares the mapped error, not the system code, so an invalid drive also goes on to the
    // creation attempt.
    if (error_number_for(*opened.failure) != error::file_not_found) {
      raise_failure(runtime, *opened.failure);
    }
    if (record.trial) {
      opened.failure = platform.could_create(path);
      // The channel then has no usable file handle, so reading and counting test this flag before
      // using the file.
      record.file_missing = !opened.failure;
    } else {
      opened = platform.create_new(path);
      if (!opened.failure) record.created = path;
    }
    // Another run may have made the file since it was not found: it is opened instead.
    if (opened.failure && opened.failure->is(platform::SystemFailure::file_exists)) {
      opened = platform.open_existing(path, platform::Access::read_write);
    }
    if (opened.failure) raise_failure(runtime, *opened.failure);
  }

  record.buffer.assign(length, std::byte{0});
  // The handle is made from the registered channel, not from the local `record`, whose contents
  // have been moved away.
  FileChannel& channel =
      channels.add(FileChannel{number, opened.handle, std::move(record), std::move(room)});
  return RecordChannelHandle(channel);
}

std::vector<BoundField> bind_record_fields(rt::Runtime& runtime, ChannelRegistry& channels,
                                           std::int16_t number,
                                           std::span<const std::size_t> widths) {
  const auto& record = std::get<RecordChannelState>(
      channel_of_kind<RecordChannelState>(runtime, channels, number).state);
  const std::size_t length = record.buffer.size();
  std::vector<BoundField> bound;
  bound.reserve(widths.size());
  std::size_t offset = 0;
  for (const std::size_t width : widths) {
    // Subtracting keeps the test free of overflow, as `offset` never exceeds `length`. For length
    // 10, widths 4 and 6 get offsets 0 and 4; a further width of 1 fails, but 0 fits.
    if (width > length - offset) rt::raise_run_error(runtime, error::fields_too_long);
    bound.push_back({number, ByteStretch{offset, width}});
    offset += width;
  }
  return bound;
}

std::size_t read_record(rt::Runtime& runtime, const RecordChannelHandle& channel,
                        std::int32_t record_number) {
  const std::span<std::byte> buffer = channel.buffer;
  const std::uint64_t offset = record_offset(runtime, channel, record_number);
  const platform::Transfer read = channel.state.file_missing
                                      ? platform::Transfer{}
                                      : runtime.platform().read_at(channel.file, offset, buffer);
  // Whatever lies beyond the end of the file reads as zero bytes.
  std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(read.count), buffer.end(), std::byte{0});
  // Raised only after the fill, so even a failed read leaves no bytes of the previous record
  // behind the part delivered.
  if (read.failure) raise_failure(runtime, *read.failure);
  // May be short: in a 300-byte file with 128-byte records, record 3 delivers 44 bytes and 84
  // zeros.
  return read.count;
}

void write_record(rt::Runtime& runtime, const RecordChannelHandle& channel,
                  std::int32_t record_number) {
  const std::span<const std::byte> buffer = channel.buffer;
  const std::uint64_t offset = record_offset(runtime, channel, record_number);
  // Refused before `written` is set, so a trial channel never counts as written.
  if (channel.state.trial) {
    raise_failure(runtime, platform::Failure::system(platform::SystemFailure::access_denied));
  }
  // From here on part of a record may have reached the operating system, so closing the
  // channel makes sure it reaches the medium.
  channel.state.written = true;
  const platform::Transfer written = runtime.platform().write_at(channel.file, offset, buffer);
  if (written.failure) raise_failure(runtime, *written.failure);
  // A short write without a reported failure is taken as a full medium.
  if (written.count < buffer.size()) rt::raise_run_error(runtime, error::medium_full);
}

std::optional<std::uint64_t> records_in_file(rt::Runtime& runtime,
                                             const RecordChannelHandle& channel) {
  if (channel.state.file_missing) return 0;
  const std::optional<std::uint64_t> size = runtime.platform().file_size(channel.file);
  if (!size) return std::nullopt;
  const std::uint64_t length = channel.buffer.size();
  // Rounds up so that a partial last record counts: 300 bytes at length 128 give 3, an empty file
  // 0.
  return (*size + length - 1) / length;
}

// The view points into the channel's buffer and must not outlive it. Offset and width are not
// checked here; they rely on the binding done for the same channel.
std::string_view field_bytes(const RecordChannelHandle& channel, const BoundField& field) {
  return {reinterpret_cast<const char*>(channel.buffer.data()) + field.bytes.offset,
          field.bytes.width};
}

}  // namespace accredate::files
