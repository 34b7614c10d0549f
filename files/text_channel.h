// The master file's text channel: a file opened for reading only and read strictly
// forward, in blocks of 128 bytes, as a sequence of values separated by commas or line
// ends (numbers also by blanks).
//
// The data ends at the end of the file or at the first 0x1A byte; once met, the end of
// data stays met. A block is read only when the previous one is used up, so the blocks
// beyond the last value read are never read.
//
// Every operation completes or raises a run-time error; none returns a status.
#ifndef ACCREDATE_FILES_TEXT_CHANNEL_H_
#define ACCREDATE_FILES_TEXT_CHANNEL_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "files/channel_registry.h"
#include "rt/number.h"
#include "rt/runtime.h"
#include "rt/text.h"

namespace accredate::files {

// Opens the existing file `name` for reading only as text channel `number`, registers
// it at the end of `channels` and reads its first block. The name is used in capitals
// (a to z only), at most its first 255 characters.
// Errors: 64 empty name; 55 `number` already registered; 14 no room for the 128-byte
// read buffer; 53 no such file (none is created); otherwise the failure tables' number
// for the opening (75 for a folder) or for reading the first block. After a failed
// opening nothing is registered and the buffer's room is given back.
void open_text_channel(rt::Runtime& runtime, ChannelRegistry& channels, std::int16_t number,
                       std::string_view name);

// Reads the next value as a number: skips spaces (0x20 only), collects the field up to a
// comma, a space, a carriage return, a line feed, the end of data or 255 characters, and
// converts it without skipping anything (a field that does not begin with a number gives
// 0). A field ended by a space or a line end is followed by its separator, which is
// consumed too.
// Errors: 54 `number` is not an open text channel; 62 the end of data before the field's
// first character; the failure tables' number when reading a block fails.
rt::Number read_number_value(rt::Runtime& runtime, ChannelRegistry& channels, std::int16_t number);
// The same, but returns the field that read_number_value converts, as the file writes it
// (0 to 255 bytes, without its separator), unconverted.
std::string read_number_field(rt::Runtime& runtime, ChannelRegistry& channels, std::int16_t number);

// Reads the next value as a text of 0 to 255 bytes: skips spaces (0x20 only); a quoted
// text runs to the next double quote, an unquoted one to a comma, carriage return or line
// feed (spaces, tabs and quotes in it are kept). The separator after it is consumed. A
// text that reaches 255 characters ends there, and what follows is the next value.
// Errors: 54 `number` is not an open text channel; 62 the end of data before the text's
// first character, before the closing quote, or before the comma or line end of an
// unquoted text shorter than 255 characters; 14 no room for the text; the failure
// tables' number when reading a block fails.
rt::Text read_text_value(rt::Runtime& runtime, ChannelRegistry& channels, std::int16_t number);

}  // namespace accredate::files

#endif  // ACCREDATE_FILES_TEXT_CHANNEL_H_
