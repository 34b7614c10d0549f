#include "run/command_line/nearest_names.h"

#include <algorithm>
#include <cstddef>
#include <limits>

#include "rt/text_ops.h"

namespace accredate::run {
namespace {

bool same_folded(char a, char b) { return rt::ascii_lower(a) == rt::ascii_lower(b); }

// The fewest edits that make `b` from `a`: bytes inserted, removed or replaced, and
// neighbours swapped (each byte takes part in one edit at most).
std::size_t edits_between(std::string_view a, std::string_view b) {
  // Three rows of the table: for a's prefixes of length i - 2, i - 1 and i.
  std::vector<std::size_t> before(b.size() + 1), last(b.size() + 1), row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) last[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t replaced = last[j - 1] + (same_folded(a[i - 1], b[j - 1]) ? 0 : 1);
      row[j] = std::min({last[j] + 1, row[j - 1] + 1, replaced});
      if (i > 1 && j > 1 && same_folded(a[i - 1], b[j - 2]) && same_folded(a[i - 2], b[j - 1])) {
        row[j] = std::min(row[j], before[j - 2] + 1);
      }
    }
    std::swap(before, last);
    std::swap(last, row);
  }
  return last[b.size()];
}

bool begins_with_folded(std::string_view name, std::string_view typed) {
  return name.size() >= typed.size() &&
         std::equal(typed.begin(), typed.end(), name.begin(), same_folded);
}

// How near `name` is to `typed`: 0 for the same name, 1 for one that begins with it, 2
// and more for the edits between them; none when it is not near.
std::size_t nearness(std::string_view typed, std::string_view name) {
  if (begins_with_folded(name, typed)) return name.size() == typed.size() ? 0 : 1;
  constexpr std::size_t kShortName = 4;
  const std::size_t edits = edits_between(typed, name);
  if (edits > (name.size() <= kShortName ? 1 : 2)) return std::numeric_limits<std::size_t>::max();
  return 1 + edits;
}

}  // namespace

std::vector<std::string_view> nearest_names(std::string_view typed,
                                            std::span<const std::string_view> names) {
  std::vector<std::string_view> nearest;
  if (typed.empty()) return nearest;
  std::size_t best = std::numeric_limits<std::size_t>::max();
  for (const std::string_view name : names) {
    const std::size_t n = nearness(typed, name);
    if (n == std::numeric_limits<std::size_t>::max() || n > best) continue;
    if (n < best) nearest.clear();
    best = n;
    nearest.push_back(name);
  }
  return nearest;
}

}  // namespace accredate::run
