// Record channels: a file read and written in fixed-length records, addressed by record
// number from 1, through the channel's record buffer and the fields bound to it.
//
// Every operation either completes or ends the run with a run-time error; operating-system
// and device failures end it with the error that the failure tables give them. Each read
// or write of a record is one positioned transfer of exactly one record: nothing is
// cached, read ahead or deferred, and the record buffer is the only copy in memory.
//
// A record number is a whole number n from 1; a number of 0 or less, or one whose
// n * record length is 2^32 or more, is error 63. Record n begins at byte
// (n - 1) * record length.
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

// A field bound to a record channel's buffer: a view, not a copy. What it shows changes
// with every read of a record and every assignment into the buffer.
struct BoundField {
  std::int16_t channel;
  ByteStretch bytes;  // its bytes within the record buffer
};

// How a record channel uses its file.
enum class RecordOpening : std::uint8_t {
  // Read and written; a missing file is created, empty.
  update,
  // A trial of `update`: the file is opened as `update` opens it, for reading and
  // writing, but nothing is created or written. A missing file reads as an empty one
  // when the host says it could be created.
  trial,
};

// A handle on an open record channel, found once: what a pass over its records reads and
// writes through, without looking the channel up for every record. Reads and writes
// through it change the channel's buffer and state; it owns neither (the registry's
// FileChannel does) and is valid until the channel is closed.
struct RecordChannelHandle {
  explicit RecordChannelHandle(FileChannel& channel);  // `channel` is a record channel

  RecordChannelState& state;
  platform::FileHandle file;
  std::span<std::byte> buffer;  // the record buffer, record length bytes
  std::int32_t last_record;     // the highest record number whose end lies below 2^32
};

// Opens file `name` as record channel `number` with records of `record_length` bytes.
// In this order: error 64 for an empty name; the name is used with a to z in capitals
// and otherwise as given; error 5 for a record length outside 1 to 32735; 55 when
// `number` is open already; the record buffer's room from the byte budget (14). The file
// is opened without locks, for reading and writing. When that fails because the file is
// not there (a failure that maps to error 53), `update` creates it; `trial` asks the host
// whether it could be created (Platform::could_create), and opens the channel without a
// file when it could. A create (or its trial) that finds the file there after all
// (another run made it in between) opens it instead, once. Any other failure, or a
// failure to create (or the answer that creating would fail), ends the run with its
// error, the buffer's room given back and nothing registered. The file's contents are not read.
// Returns the channel opened.
RecordChannelHandle open_record_channel(rt::Runtime& runtime, ChannelRegistry& channels,
                                        std::int16_t number, std::string_view name,
                                        std::int16_t record_length,
                                        RecordOpening opening = RecordOpening::update);

// Binds consecutive stretches of channel `number`'s record buffer, of the given widths
// and starting from its first byte, and returns them in order. Error 54 when the channel
// is not an open record channel; error 50 when a field would reach beyond the record
// length. The buffer is neither read nor changed.
std::vector<BoundField> bind_record_fields(rt::Runtime& runtime, ChannelRegistry& channels,
                                           std::int16_t number,
                                           std::span<const std::size_t> widths);

// Reads record `record_number` into the buffer, replacing all of it, and returns how
// many of its bytes the file holds (the record length for a record wholly inside the
// file). The part of the record beyond the end of the file reads as zero bytes and the
// file is not changed. Error 63 for the record number.
std::size_t read_record(rt::Runtime& runtime, const RecordChannelHandle& channel,
                        std::int32_t record_number);

// Writes the whole buffer as record `record_number`, extending the file when the record
// ends beyond it; the buffer is not changed. Error 63 for the record number; 75 (access
// denied) when the channel was opened for a trial; 61 when fewer bytes than the record
// length were stored without a failure (a full medium or a file-size limit).
void write_record(rt::Runtime& runtime, const RecordChannelHandle& channel,
                  std::int32_t record_number);

// How many records the file of `channel` holds now, a short last one counted, found from
// the file's size with one question to the host and no read; 0 for a channel without a
// file, none when the host cannot tell the size.
std::optional<std::uint64_t> records_in_file(rt::Runtime& runtime,
                                             const RecordChannelHandle& channel);

// The bytes of a field bound to `channel`, as its buffer holds them now; valid until the
// next read of a record, assignment into the buffer or closing of the channel.
std::string_view field_bytes(const RecordChannelHandle& channel, const BoundField& field);

// Stores `bytes` into a field bound to `channel` that is exactly as wide: they become
// the field's bytes, and no byte outside the field changes. It cannot fail. (The width is
// part of the type so that the copy compiles to a few moves rather than a call of the
// library's copy: it is made for every record of the pass.)
template <std::size_t kWidth>
void assign_whole_field(const RecordChannelHandle& channel, const BoundField& field,
                        const std::array<char, kWidth>& bytes) {
  assert(field.bytes.width == kWidth);
  std::memcpy(channel.buffer.data() + field.bytes.offset, bytes.data(), kWidth);
}

}  // namespace accredate::files

#endif  // ACCREDATE_FILES_RECORD_CHANNEL_H_
