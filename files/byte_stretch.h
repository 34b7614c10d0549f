// A stretch of bytes within something larger: a field within a record, or a piece of a
// date within its field.
#ifndef ACCREDATE_FILES_BYTE_STRETCH_H_
#define ACCREDATE_FILES_BYTE_STRETCH_H_

#include <cstddef>
#include <string_view>

namespace accredate::files {

// Where the stretch begins in what holds it, and its width.
struct ByteStretch {
  std::size_t offset = 0;
  std::size_t width = 0;

  // The stretch of `whole`, which holds at least offset + width bytes.
  constexpr std::string_view of(std::string_view whole) const {
    return {whole.data() + offset, width};
  }
};

}  // namespace accredate::files

#endif  // ACCREDATE_FILES_BYTE_STRETCH_H_
