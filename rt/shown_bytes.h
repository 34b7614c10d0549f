// Bytes shown to a user between double quotes, so that no byte of them reaches the console
// or a listing as it stands: printable ASCII (0x20 to 0x7E) as it is, except that the
// double quote and the backslash are written after a backslash; every other byte as an
// escape and two lower-case hex digits.
//
// A name (of a file, a folder or an option) in a message or the log's line is shown as
// the user typed it: the same, except that a backslash stands as it is, so that a Windows
// path reads C:\Books\Acme. The double quote is still escaped, so that no name can end
// its quotes, and no byte that would not print reaches the console.
#ifndef ACCREDATE_RT_SHOWN_BYTES_H_
#define ACCREDATE_RT_SHOWN_BYTES_H_

#include <string>
#include <string_view>

namespace accredate::rt {

// Appends `bytes` quoted, each byte that is not printable as `byte_escape` and its two
// hex digits.
void append_quoted(std::string& out, std::string_view bytes, std::string_view byte_escape);

// `bytes` quoted, with \xHH for the bytes that are not printable.
std::string shown_bytes(std::string_view bytes);

// `name` quoted as a message shows it: as shown_bytes, but a backslash as it is.
std::string shown_name(std::string_view name);

}  // namespace accredate::rt

#endif  // ACCREDATE_RT_SHOWN_BYTES_H_
