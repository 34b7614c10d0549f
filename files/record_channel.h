// Record channels: a file read and written in fixed-length records, numbered from 1,
// through the channel's record buffer and the fields bound to it. Every operation completes
// or ends the run with a run-time error (the host's failures by the failure tables). Each
// read or write is one positioned transfer of one record: nothing is cached, read ahead or
// deferred. Record n begins at byte (n - 1) * length; n below 1, or n * length of 2^32 or
// more, is error 63.
#ifndef ACCREDATE_FILES_RECORD_CHANNEL_H_
#define ACCREDATE_FILES_RECORD_CHANNEL_H_

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "files/byte_stretch.h"
#include "files/channel_registry.h"
#include "rt/number.h"
#include "rt/runtime.h"

namespace accredate::files {

// A field bound to a record channel's buffer: its place, not a copy of its bytes.
struct BoundField {
  std::int16_t channel;
  ByteStretch bytes;  // its bytes within the record buffer
};

// How a record channel uses its file: read and written, a missing file created empty
// (update); or opened the same way, but nothing is created or written, a missing file
// reading as empty when the host says it could be created (trial).
enum class RecordOpening : std::uint8_t { update, trial };

// An open record channel, found once so that a pass does not look it up for every record.
// It owns neither buffer nor state (the registry's FileChannel does) and is valid until
// the channel is closed.
struct RecordChannelHandle {
  explicit RecordChannelHandle(FileChannel& channel);  // `channel` is a record channel

  RecordChannelState& state;
  platform::FileHandle file;
  std::span<std::byte> buffer;  // the record buffer, record length bytes
  std::int32_t last_record;     // the highest record number whose end lies below 2^32
};

// Opens file `name` (used with a to z in capitals) as record channel `number`, in this order: error
// 64 for an empty name, 5 for a record length outside 1 to 32735, 55 when `number` is
// open, 14 for the buffer's room. The file is opened without locks, for reading and
// writing; where it is not there (error 53), `update` creates it and `trial` asks
// Platform::could_create and opens no file when it could. A create that finds the file
// there after all (another run made it) opens it instead, once. Any other failure ends
// the run with the room given back and nothing registered. Nothing is read.
RecordChannelHandle open_record_channel(rt::Runtime& runtime, ChannelRegistry& channels,
                                        std::int16_t number, std::string_view name,
                                        std::int16_t record_length,
                                        RecordOpening opening = RecordOpening::update);

// Binds consecutive stretches of the record buffer, of the given widths, from its first
// byte. Error 54 when `number` is not an open record channel; 50 when a field would reach
// beyond the record length.
std::vector<BoundField> bind_record_fields(rt::Runtime& runtime, ChannelRegistry& channels,
                                           std::int16_t number,
                                           std::span<const std::size_t> widths);

// Reads record `record_number` into the whole buffer and returns how many of its bytes
// the file holds; the part beyond the end of the file reads as zero bytes.
std::size_t read_record(rt::Runtime& runtime, const RecordChannelHandle& channel,
                        std::int32_t record_number);

// Writes the whole buffer as record `record_number`, extending the file if need be. Error
// 75 on a trial's channel; 61 when fewer bytes were stored without a failure (a full
// medium or a file-size limit).
void write_record(rt::Runtime& runtime, const RecordChannelHandle& channel,
                  std::int32_t record_number);

// How many records the file holds now, a short last one counted, from one question for
// its size; 0 for a channel without a file, none when the host cannot tell.
std::optional<std::uint64_t> records_in_file(rt::Runtime& runtime,
                                             const RecordChannelHandle& channel);

// The bytes of a bound field as the buffer holds them now (a view, not a copy).
std::string_view field_bytes(const RecordChannelHandle& channel, const BoundField& field);

// Stores `bytes` into a bound field exactly as wide; cannot fail. (The width is part of
// the type so that the copy, made for every record, compiles to a few moves.)
template <std::size_t kWidth>
void assign_whole_field(const RecordChannelHandle& channel, const BoundField& field,
                        const std::array<char, kWidth>& bytes) {
  assert(field.bytes.width == kWidth);
  std::memcpy(channel.buffer.data() + field.bytes.offset, bytes.data(), kWidth);
}

}  // namespace accredate::files

#endif  // ACCREDATE_FILES_RECORD_CHANNEL_H_
