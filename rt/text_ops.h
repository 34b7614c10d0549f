// The operations on texts that the utility's logic uses. Each makes a new text (or
// compares) and never changes its arguments; each checks its arguments before it reserves
// any room in the byte budget.
#ifndef ACCREDATE_RT_TEXT_OPS_H_
#define ACCREDATE_RT_TEXT_OPS_H_

#include <string_view>

#include "rt/runtime.h"
#include "rt/text.h"

namespace accredate::rt {

enum class Order : signed char { less = -1, equal = 0, greater = 1 };

// The first (left) or last (right) min(n, length) bytes of t. Error 5 when n is negative;
// error 14 when the byte budget has no room for them.
Text left_part(Runtime& runtime, std::string_view t, int n);
Text right_part(Runtime& runtime, std::string_view t, int n);
// The bytes of a followed by those of b. Error 15 when that would be longer than 32767
// bytes; error 14 when the byte budget has no room for them.
Text join(Runtime& runtime, std::string_view a, std::string_view b);
// Byte by byte as unsigned values; a proper prefix is smaller. No case folding, no
// trimming, no reading of digits.
Order compare_text(std::string_view a, std::string_view b);
// v gives back its old room and holds t from now on. A fresh result needs no new room.
void store_text(Text& v, Text&& t);
// v holds a copy of t (the value of another variable, or a constant); error 14.
void store_text(Runtime& runtime, Text& v, std::string_view t);

// The ASCII letters in the other case; every other byte stays as it is.
constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
constexpr char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

}  // namespace accredate::rt

#endif  // ACCREDATE_RT_TEXT_OPS_H_
