// The files that the run has open, each under its own channel number, in the order of
// opening: text channels (read forward through a 128-byte block) and record channels (read
// and written record by record). Each holds its buffer's room in the run's byte budget.
#ifndef ACCREDATE_FILES_CHANNEL_REGISTRY_H_
#define ACCREDATE_FILES_CHANNEL_REGISTRY_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/platform.h"
#include "rt/error_number.h"
#include "rt/runtime.h"

namespace accredate::files {

// What an open text channel keeps between reads: the block read last and the next byte.
struct TextChannelState {
  static constexpr std::size_t kBlockSize = 128;
  std::array<std::byte, kBlockSize> block{};
  std::size_t block_size = 0;  // bytes the last read delivered (a short block ends the data)
  std::size_t position = 0;    // 0 to 128: the next byte to read from `block`
};

// What an open record channel keeps: the record buffer and what was done with the file.
struct RecordChannelState {
  std::vector<std::byte> buffer;  // record length bytes
  bool written = false;           // a record has been written since opening
  bool trial = false;             // opened for a trial: records cannot be written
  bool file_missing = false;      // a trial, and no file was there: the channel has no
                                  // file, and reads as an empty one
  std::string created;            // the name the opening created the file under, if it did
};

// An open channel as the registry owns it; closed through channel_close.h.
struct FileChannel {
  std::int16_t number = 0;
  platform::FileHandle file;
  std::variant<TextChannelState, RecordChannelState> state;
  rt::Room room;  // the buffer's room in the byte budget
};

class ChannelRegistry {
 public:
  ChannelRegistry() = default;
  ChannelRegistry(const ChannelRegistry&) = delete;
  ChannelRegistry& operator=(const ChannelRegistry&) = delete;

  // The open channel with `number`, or null.
  FileChannel* find(std::int16_t number) {
    for (FileChannel& channel : channels_) {
      if (channel.number == number) return &channel;
    }
    return nullptr;
  }
  // The open channel with `number` when its state is `State`, or null.
  template <typename State>
  FileChannel* find_of_kind(std::int16_t number) {
    FileChannel* channel = find(number);
    return channel != nullptr && std::holds_alternative<State>(channel->state) ? channel : nullptr;
  }
  // Registers a newly opened channel at the end of the registry. Its number must not be
  // registered already.
  FileChannel& add(FileChannel channel);
  // Removes a channel whose file is closed, giving back its buffer's room.
  void remove(std::int16_t number);

  // The channel opened first among those still open, or null.
  FileChannel* first() { return channels_.empty() ? nullptr : &channels_.front(); }

  // For tests: the open channels, in the order of opening.
  const std::list<FileChannel>& TEST_channels() const { return channels_; }
  bool TEST_empty() const { return channels_.empty(); }

 private:
  // A list, not a vector: the handles that the pass holds into one channel outlive every
  // other channel's opening and closing.
  std::list<FileChannel> channels_;
};

// The open channel `number` of the kind whose state is `State`; error 54 when there is
// none, or when the channel of that number is of the other kind.
template <typename State>
FileChannel& channel_of_kind(rt::Runtime& runtime, ChannelRegistry& channels, std::int16_t number) {
  FileChannel* channel = channels.find_of_kind<State>(number);
  if (channel == nullptr) rt::raise_run_error(runtime, rt::error::wrong_channel);
  return *channel;
}

// A file's name as the operating system gets it: the letters a to z in capitals, every
// other byte as given.
std::string name_in_capitals(std::string_view name);

}  // namespace accredate::files

#endif  // ACCREDATE_FILES_CHANNEL_REGISTRY_H_
