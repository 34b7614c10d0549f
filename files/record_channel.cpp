#include "files/record_channel.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "files/failure_table.h"
#include "rt/error_number.h"
#include "rt/number_store.h"

namespace accredate::files {
namespace {

namespace error = rt::error;

constexpr std::int16_t kLongestRecord = 32735;
constexpr std::uint64_t kPositions = std::uint64_t{1} << 32;  // offsets must fit 32 bits

std::string in_capitals(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

// The record access of channel `number`, or null when it is not an open record channel.
RecordAccess* find_record(ChannelRegistry& channels, std::int16_t number) {
  FileChannel* channel = channels.find(number);
  return channel ? std::get_if<RecordAccess>(&channel->access) : nullptr;
}

// The open record channel `number`, or error 54.
FileChannel& record_channel(rt::Runtime& rt, ChannelRegistry& channels, std::int16_t number) {
  FileChannel* channel = channels.find(number);
  if (channel == nullptr || !std::holds_alternative<RecordAccess>(channel->access)) {
    rt::raise_run_error(rt, error::wrong_channel);
  }
  return *channel;
}

// The byte offset of record `record_number` in records of `length` bytes, or error 6
// (through the fault that storing the number notes) or 63.
std::uint64_t record_offset(rt::Runtime& rt, rt::Number record_number, std::size_t length) {
  const std::int32_t n = rt::store_int32(rt, record_number);
  if (n <= 0 || static_cast<std::uint64_t>(n) * length >= kPositions) {
    rt::raise_run_error(rt, error::bad_record_number);
  }
  return (static_cast<std::uint64_t>(n) - 1) * length;
}

}  // namespace

void open_record_channel(rt::Runtime& rt, ChannelRegistry& channels, std::int16_t number,
                         std::string_view name, std::int16_t record_length,
                         RecordOpening opening) {
  if (name.empty()) rt::raise_run_error(rt, error::empty_file_name);
  const std::string path = in_capitals(name);
  if (record_length < 1 || record_length > kLongestRecord) {
    rt::raise_run_error(rt, error::bad_argument);
  }
  if (channels.find(number) != nullptr) rt::raise_run_error(rt, error::channel_already_open);
  const auto length = static_cast<std::size_t>(record_length);
  // Given back by its destructor if the run ends before the channel is registered.
  rt::Room room = rt::Room::take(rt, length);

  RecordAccess record;
  record.read_only = opening == RecordOpening::read_only;
  platform::Platform& platform = rt.platform();
  platform::Opened opened = platform.open_existing(
      path, record.read_only ? platform::Access::read_only : platform::Access::read_write);
  if (opened.failure) {
    if (error_number_for(*opened.failure) != error::file_not_found) {
      raise_failure(rt, *opened.failure);
    }
    if (record.read_only) {
      record.file_missing = true;
      opened = {};
    } else {
      opened = platform.create_new(path);
      if (opened.failure) raise_failure(rt, *opened.failure);
    }
  }

  record.buffer.assign(length, std::byte{0});
  channels.add(FileChannel{number, opened.handle, std::move(record), std::move(room)});
}

std::vector<BoundField> bind_record_fields(rt::Runtime& rt, ChannelRegistry& channels,
                                           std::int16_t number,
                                           std::span<const std::size_t> widths) {
  auto& record = std::get<RecordAccess>(record_channel(rt, channels, number).access);
  const std::size_t length = record.buffer.size();
  std::vector<BoundField> bound;
  bound.reserve(widths.size());
  std::size_t offset = 0;
  for (const std::size_t width : widths) {
    if (width > length - offset) rt::raise_run_error(rt, error::fields_too_long);
    bound.push_back({number, FieldView{offset, width}});
    offset += width;
  }
  return bound;
}

std::size_t read_record(rt::Runtime& rt, ChannelRegistry& channels, std::int16_t number,
                        rt::Number record_number) {
  FileChannel& channel = record_channel(rt, channels, number);
  auto& record = std::get<RecordAccess>(channel.access);
  const std::span<std::byte> buffer(record.buffer);
  const std::uint64_t offset = record_offset(rt, record_number, buffer.size());
  const platform::Transfer read = record.file_missing
                                      ? platform::Transfer{}
                                      : rt.platform().read_at(channel.file, offset, buffer);
  // Whatever lies beyond the end of the file reads as zero bytes.
  std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(read.count), buffer.end(), std::byte{0});
  if (read.failure) raise_failure(rt, *read.failure);
  return read.count;
}

void write_record(rt::Runtime& rt, ChannelRegistry& channels, std::int16_t number,
                  rt::Number record_number) {
  FileChannel& channel = record_channel(rt, channels, number);
  auto& record = std::get<RecordAccess>(channel.access);
  const std::span<const std::byte> buffer(record.buffer);
  const std::uint64_t offset = record_offset(rt, record_number, buffer.size());
  if (record.read_only) {
    raise_failure(rt, platform::Failure::system(platform::SystemFailure::access_denied));
  }
  // From here on part of a record may have reached the operating system, so closing the
  // channel makes sure it reaches the medium.
  record.written = true;
  const platform::Transfer written = rt.platform().write_at(channel.file, offset, buffer);
  if (written.failure) raise_failure(rt, *written.failure);
  if (written.count < buffer.size()) rt::raise_run_error(rt, error::medium_full);
}

std::string_view field_bytes(ChannelRegistry& channels, const BoundField& field) {
  const RecordAccess* record = find_record(channels, field.channel);
  if (record == nullptr || field.view.offset + field.view.width > record->buffer.size()) {
    return {};
  }
  return {reinterpret_cast<const char*>(record->buffer.data()) + field.view.offset,
          field.view.width};
}

void assign_left(rt::Runtime& rt, ChannelRegistry& channels, const BoundField& field,
                 std::string_view text) {
  auto& buffer = std::get<RecordAccess>(record_channel(rt, channels, field.channel).access).buffer;
  // A field bound to an earlier channel of the same number, closed since, need not fit
  // this channel's buffer.
  if (field.view.offset + field.view.width > buffer.size()) {
    rt::raise_run_error(rt, error::wrong_channel);
  }
  std::byte* const target = buffer.data() + field.view.offset;
  const std::size_t copied = std::min(text.size(), field.view.width);
  std::memcpy(target, text.data(), copied);
  if (copied < field.view.width) std::memset(target + copied, ' ', field.view.width - copied);
}

}  // namespace accredate::files
