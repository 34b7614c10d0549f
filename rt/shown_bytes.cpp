/*
 * Writes bytes between double quotes in a single pass, escaping what would not print. The public
 * forms share one loop and differ in the escape prefix and in whether a backslash is escaped too.
 */
#include "rt/shown_bytes.h"

namespace accredate::rt {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

void append_quoted(std::string& out, std::string_view bytes, std::string_view byte_escape,
                   bool escape_backslash) {
  out += '"';
  for (const char c : bytes) {
    // Where char is signed, 0xE9 would be negative and its shift would index before kHexDigits; as
    // unsigned it gives 14 and 9, written e9.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || (c == '\\' && escape_backslash)) {
      out += '\\';
      out += c;
    } else if (byte >= 0x20 && byte <= 0x7E) {
      out += c;
    } else {
      out += byte_escape;
      out += kHexDigits[byte >> 4];
      out += kHexDigits[byte & 0xF];
    }
  }
  out += '"';
}

}  // namespace

void append_quoted(std::string& out, std::string_view bytes, std::string_view byte_escape) {
  append_quoted(out, bytes, byte_escape, true);
}

std::string shown_bytes(std::string_view bytes) {
  std::string shown;
  append_quoted(shown, bytes, "\\x");
  return shown;
}

std::string shown_name(std::string_view name) {
  std::string shown;
  append_quoted(shown, name, "\\x", false);
  return shown;
}

}  // namespace accredate::rt
