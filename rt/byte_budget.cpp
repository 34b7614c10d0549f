/*
 * Keeps a running total of reserved bytes, which callers must return in matching amounts.
 */
#include "rt/byte_budget.h"

#include <cassert>

namespace accredate::rt {

bool ByteBudget::reserve(std::size_t bytes) {
  if (bytes == 0) return true;
  ++requests_;
  // A refused request keeps its number, so the next one can succeed.
  if (refused_request_ == requests_) return false;
  // Compared by subtraction, since in_use_ + bytes could wrap for a huge request.
  if (bytes > capacity_ - in_use_) return false;
  in_use_ += bytes;
  return true;
}

void ByteBudget::give_back(std::size_t bytes) {
  assert(bytes <= in_use_);
  in_use_ -= bytes;
}

}  // namespace accredate::rt
