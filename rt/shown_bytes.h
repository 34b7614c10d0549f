// How bytes are shown to a user, between double quotes, so that no byte reaches the console,
// a listing or a document as it stands. A field's bytes (shown_bytes): printable ASCII (0x20 to
// 0x7E) as it is, the double quote and the backslash after a backslash, every other byte as \x and
// two lower-case hex digits. A name (of a file, a folder or an option; shown_name) as the user
// typed it: a backslash stands as it is (C:\Books\Acme) and valid UTF-8 as its letters, but a
// control character (C0, DEL, C1), a bidirectional control (U+202A to U+202E, U+2066 to U+2069) and
// every byte that is not valid UTF-8 are escaped as a field's bytes are, byte by byte.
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

// `name` quoted as a message shows it.
std::string shown_name(std::string_view name);

// Appends `name` as a JSON string of its characters, in ASCII: printable ASCII as it is
// (the double quote and the backslash after a backslash), every other character as \u and
// four hex digits (two such escapes, a surrogate pair, above U+FFFF), and each stretch of
// bytes that is not valid UTF-8 as U+FFFD, as a decoder that replaces them reads it.
void append_json_name(std::string& out, std::string_view name);

}  // namespace accredate::rt

#endif  // ACCREDATE_RT_SHOWN_BYTES_H_
