#include "rt/shown_bytes.h"

#include <cstddef>

namespace accredate::rt {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

unsigned char byte_at(std::string_view bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]);
}

void append_hex(std::string& out, unsigned value, int digits) {
  while (digits-- > 0) out += kHexDigits[(value >> (4 * digits)) & 0xF];
}

// Appends the byte `c` as a quoted field shows it.
void append_byte(std::string& out, char c, std::string_view byte_escape, bool escape_backslash) {
  const auto byte = static_cast<unsigned char>(c);
  if (c == '"' || (c == '\\' && escape_backslash)) {
    out += '\\';
    out += c;
  } else if (byte >= 0x20 && byte <= 0x7E) {
    out += c;
  } else {
    out += byte_escape;
    append_hex(out, byte, 2);
  }
}

// The character that begins at `at`: its code point and its length in bytes, or, when the
// bytes there are not valid UTF-8, the length of the longest start of a character there
// (at least 1), as the Unicode standard counts what one replacement character stands for.
struct Utf8Char {
  char32_t code = 0;
  std::size_t length = 1;
  bool valid = false;
};

Utf8Char utf8_char_at(std::string_view bytes, std::size_t at) {
  const unsigned char lead = byte_at(bytes, at);
  if (lead < 0x80) return {lead, 1, true};
  std::size_t continuations = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the byte after the lead
  char32_t code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    continuations = 1;
    code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    // No overlong form (E0 80..9F) and no surrogate (ED A0..BF).
    continuations = 2;
    code = lead & 0x0Fu;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    // No overlong form (F0 80..8F) and nothing past U+10FFFF (F4 90..BF).
    continuations = 3;
    code = lead & 0x07u;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {};
  }
  std::size_t length = 1;
  for (; length <= continuations; ++length) {
    if (at + length >= bytes.size()) return {0, length, false};
    const unsigned char next = byte_at(bytes, at + length);
    if (next < low || next > high) return {0, length, false};
    low = 0x80;
    high = 0xBF;
    code = (code << 6) | (next & 0x3Fu);
  }
  return {code, length, true};
}

// Whether a name shows `code` as itself: not a control character and not one that turns
// the direction of the text around it.
bool shows_as_letter(char32_t code) {
  const bool control = code < 0x20 || (code >= 0x7F && code <= 0x9F);
  const bool direction = (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
  return !control && !direction;
}

void append_quoted(std::string& out, std::string_view bytes, std::string_view byte_escape,
                   bool escape_backslash) {
  out += '"';
  for (const char c : bytes) append_byte(out, c, byte_escape, escape_backslash);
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
  std::string shown = "\"";
  for (std::size_t at = 0; at < name.size();) {
    const Utf8Char c = utf8_char_at(name, at);
    if (c.valid && c.length > 1 && shows_as_letter(c.code)) {
      shown += name.substr(at, c.length);
    } else {
      for (const char byte : name.substr(at, c.length)) append_byte(shown, byte, "\\x", false);
    }
    at += c.length;
  }
  return shown + '"';
}

void append_json_name(std::string& out, std::string_view name) {
  out += '"';
  for (std::size_t at = 0; at < name.size();) {
    const Utf8Char c = utf8_char_at(name, at);
    if (c.length == 1 && c.valid) {
      append_byte(out, name[at], "\\u00", true);
    } else {
      const char32_t code = c.valid ? c.code : 0xFFFD;
      const auto append_unit = [&out](char32_t unit) {
        out += "\\u";
        append_hex(out, unit, 4);
      };
      if (code > 0xFFFF) {
        append_unit(0xD800 + ((code - 0x10000) >> 10));
        append_unit(0xDC00 + ((code - 0x10000) & 0x3FF));
      } else {
        append_unit(code);
      }
    }
    at += c.length;
  }
  out += '"';
}

}  // namespace accredate::rt
