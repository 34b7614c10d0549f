/*
 * Cuts, joins, compares and stores texts as raw bytes; make_text takes the room for each new text,
 * after the checks made here.
 */
#include "rt/text_ops.h"

#include <algorithm>
#include <string>

#include "rt/error_number.h"

namespace accredate::rt {
namespace {

std::size_t checked_count(Runtime& runtime, std::string_view t, int n) {
  // Tested before the cast, which would turn -1 into a huge count that min cuts to the whole text.
  if (n < 0) raise_run_error(runtime, error::bad_argument);
  return std::min(static_cast<std::size_t>(n), t.size());
}

}  // namespace

Text left_part(Runtime& runtime, std::string_view t, int n) {
  return make_text(runtime, t.substr(0, checked_count(runtime, t, n)));
}

Text right_part(Runtime& runtime, std::string_view t, int n) {
  const std::size_t k = checked_count(runtime, t, n);
  // k never exceeds t.size(), so this cannot wrap: 10 bytes and n = 4 start at 6.
  return make_text(runtime, t.substr(t.size() - k));
}

Text join(Runtime& runtime, std::string_view a, std::string_view b) {
  if (a.size() + b.size() > Text::kMaxLength) raise_run_error(runtime, error::text_too_long);
  return make_text(runtime, std::string(a).append(b));
}

Order compare_text(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    // Where char is signed, 0xE9 would otherwise sort before 'A'.
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? Order::less : Order::greater;
  }
  if (a.size() == b.size()) return Order::equal;
  return a.size() < b.size() ? Order::less : Order::greater;
}

void store_text(Text& v, Text&& t) { v = std::move(t); }

// The new text is made while v still holds its old room, so both must fit at once; on error 14 v
// is unchanged.
void store_text(Runtime& runtime, Text& v, std::string_view t) { v = make_text(runtime, t); }

}  // namespace accredate::rt
