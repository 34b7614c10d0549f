// The master file's text channel: a file read only and strictly forward, in blocks of 128
// bytes, each only when the one before is used up, as values separated by commas or line
// ends (numbers also by blanks). The data ends at the end of the file or at the first 0x1A
// byte, and stays ended. Every operation completes or raises a run-time error.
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

// Opens the existing file `name` (used with a to z in capitals, at most 255 characters) as text
// channel `number` and reads its first block. Errors: 64 empty name; 55 `number` open;
// 14 no room for the buffer; 53 no such file; else the failure tables' number (75 for a
// folder). A failed opening registers nothing and gives the room back.
void open_text_channel(rt::Runtime& runtime, ChannelRegistry& channels, std::int16_t number,
                       std::string_view name);

// Reads the next value as a number: skips spaces (0x20 only), collects the field up to a
// comma, space, CR, LF, the end of data or 255 characters, consumes its separator and
// converts it as rt::convert_number does. Errors: 54 `number` is not an open text
// channel; 62 the end of data before the field; the failure tables' for a block.
rt::Number read_number_value(rt::Runtime& runtime, ChannelRegistry& channels, std::int16_t number);
// The same, but returns the field unconverted, without its separator.
std::string read_number_field(rt::Runtime& runtime, ChannelRegistry& channels, std::int16_t number);

// Reads the next value as a text of 0 to 255 bytes: skips spaces; a quoted text runs to
// the next double quote, an unquoted one to a comma, CR or LF (keeping spaces, tabs and
// quotes); its separator is consumed; at 255 characters it ends, and what follows is the
// next value. Errors: 54 as above; 62 the end of data before the text, its closing quote
// or the end of an unquoted text under 255 characters; 14; the failure tables' for a block.
rt::Text read_text_value(rt::Runtime& runtime, ChannelRegistry& channels, std::int16_t number);

}  // namespace accredate::files

#endif  // ACCREDATE_FILES_TEXT_CHANNEL_H_
