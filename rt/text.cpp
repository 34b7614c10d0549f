/*
 * Makes a text by reserving its room before copying the bytes, so a refused reservation ends the
 * call with nothing copied.
 */
#include "rt/text.h"

#include <cassert>

namespace accredate::rt {

Text make_text(Runtime& runtime, std::string_view bytes) {
  assert(bytes.size() <= Text::kMaxLength);
  Text text;
  if (bytes.empty()) return text;
  text.room_ = Room::reserve(runtime, bytes.size());
  text.bytes_.assign(bytes);
  return text;
}

}  // namespace accredate::rt
