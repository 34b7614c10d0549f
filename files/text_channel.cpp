#include "files/text_channel.h"

#include <optional>
#include <span>
#include <string>
#include <utility>

#include "files/failure_table.h"
#include "rt/error_number.h"

namespace accredate::files {
namespace {

namespace error = rt::error;

constexpr std::size_t kMaxNameLength = 255;
constexpr std::size_t kMaxFieldLength = 255;

constexpr char kSpace = ' ';
constexpr char kTab = '\t';
constexpr char kComma = ',';
constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr char kQuote = '"';
constexpr std::byte kEndOfData{0x1A};

// Reads the next block of the file into the read buffer and starts it from its first
// byte. A block shorter than the buffer ends the data.
void read_block(rt::Runtime& runtime, FileChannel& channel, TextChannelState& text) {
  const platform::Transfer got = runtime.platform().read_next(channel.file, std::span(text.block));
  if (got.failure) raise_failure(runtime, *got.failure);
  text.block_size = got.count;
  text.position = 0;
}

// One pass over the data of an open text channel, character by character, with one
// character of putting back.
class Reader {
 public:
  Reader(rt::Runtime& runtime, FileChannel& channel)
      : runtime_(runtime), channel_(channel), text_(std::get<TextChannelState>(channel.state)) {}

  // The next character, or none at the end of data. The end of data does not move the
  // read position, so every later call meets it again.
  std::optional<char> next_char() {
    if (text_.position == TextChannelState::kBlockSize) read_block(runtime_, channel_, text_);
    if (text_.position >= text_.block_size || text_.block[text_.position] == kEndOfData) {
      return std::nullopt;
    }
    return static_cast<char>(text_.block[text_.position++]);
  }

  // Puts the character delivered last back, so that the next `next_char` delivers it again.
  void put_back() { --text_.position; }

  // The first character that is not a space; error 62 at the end of data.
  char skip_spaces() {
    std::optional<char> c = next_char();
    while (c == kSpace) c = next_char();
    if (!c) rt::raise_run_error(runtime_, error::end_of_data);
    return *c;
  }

  // Consumes the separator that `current` (what ended the value, or followed its closing
  // quote) begins: blanks and tabs, then a comma or a line end (CR and any LFs; LF alone;
  // LF, then CR or LF, and any LFs). Any other character begins the next value; the end
  // of data ends the separator without an error.
  void consume_separator(std::optional<char> current) {
    while (current && (*current == kSpace || *current == kTab)) current = next_char();
    if (!current || *current == kComma) return;
    if (*current == kCarriageReturn) return drop_line_feeds();
    if (*current == kLineFeed) {
      const std::optional<char> next = next_char();
      if (!next) return;
      if (*next == kCarriageReturn || *next == kLineFeed) return drop_line_feeds();
    }
    put_back();  // the character delivered last begins the next value
  }

 private:
  // Drops the line feeds that follow and puts back the first other character.
  void drop_line_feeds() {
    std::optional<char> c = next_char();
    while (c == kLineFeed) c = next_char();
    if (c) put_back();
  }

  rt::Runtime& runtime_;
  FileChannel& channel_;
  TextChannelState& text_;
};

// The open text channel `number`; error 54 when there is none. A record channel counts
// as none: the utility never reads values from one.
FileChannel& text_channel(rt::Runtime& runtime, ChannelRegistry& channels, std::int16_t number) {
  return channel_of_kind<TextChannelState>(runtime, channels, number);
}

}  // namespace

void open_text_channel(rt::Runtime& runtime, ChannelRegistry& channels, std::int16_t number,
                       std::string_view name) {
  if (name.empty()) rt::raise_run_error(runtime, error::empty_file_name);
  // At most the first 255 characters of the name are used.
  const std::string file_name = name_in_capitals(name.substr(0, kMaxNameLength));
  if (channels.find(number) != nullptr) rt::raise_run_error(runtime, error::channel_already_open);

  rt::Room room = rt::Room::reserve(runtime, TextChannelState::kBlockSize);
  const platform::Opened opened =
      runtime.platform().open_existing(file_name, platform::Access::read_only);
  // A failed opening gives the buffer's room back as `room` goes out of scope.
  if (opened.failure) raise_failure(runtime, *opened.failure);

  FileChannel& channel =
      channels.add(FileChannel{number, opened.handle, TextChannelState{}, std::move(room)});
  read_block(runtime, channel, std::get<TextChannelState>(channel.state));
}

rt::Number read_number_value(rt::Runtime& runtime, ChannelRegistry& channels, std::int16_t number) {
  return rt::convert_number(read_number_field(runtime, channels, number));
}

std::string read_number_field(rt::Runtime& runtime, ChannelRegistry& channels,
                              std::int16_t number) {
  Reader reader(runtime, text_channel(runtime, channels, number));
  std::string field;
  std::optional<char> c = reader.skip_spaces();
  while (c) {
    if (*c == kComma) break;
    if (*c == kSpace || *c == kCarriageReturn || *c == kLineFeed) {
      reader.consume_separator(c);
      break;
    }
    field.push_back(*c);
    if (field.size() == kMaxFieldLength) break;
    c = reader.next_char();
  }
  return field;
}

rt::Text read_text_value(rt::Runtime& runtime, ChannelRegistry& channels, std::int16_t number) {
  Reader reader(runtime, text_channel(runtime, channels, number));
  std::string text;
  const char first = reader.skip_spaces();
  if (first == kQuote) {
    while (text.size() < kMaxFieldLength) {
      const std::optional<char> c = reader.next_char();
      if (!c) rt::raise_run_error(runtime, error::end_of_data);
      if (*c == kQuote) {
        reader.consume_separator(reader.next_char());
        break;
      }
      text.push_back(*c);
    }
  } else {
    std::optional<char> c = first;
    while (true) {
      if (*c == kComma || *c == kCarriageReturn || *c == kLineFeed) {
        reader.consume_separator(c);
        break;
      }
      text.push_back(*c);
      if (text.size() == kMaxFieldLength) break;
      c = reader.next_char();
      if (!c) rt::raise_run_error(runtime, error::end_of_data);
    }
  }
  return rt::make_text(runtime, text);
}

}  // namespace accredate::files
