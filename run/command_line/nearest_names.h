// Which of a few names a mistyped one probably meant, for a "did you mean" hint, in any
// ASCII case: those equal to it; else those that begin with it; else those the fewest
// edits (a byte inserted, removed or replaced, two neighbours swapped) make from it, at
// most 1 for a name of up to 4 bytes and 2 for a longer one.
#ifndef ACCREDATE_RUN_COMMAND_LINE_NEAREST_NAMES_H_
#define ACCREDATE_RUN_COMMAND_LINE_NEAREST_NAMES_H_

#include <span>
#include <string_view>
#include <vector>

namespace accredate::run {

// The names of `names` nearest to `typed`, in their order there; none for an empty
// `typed`, or when no name is near enough.
std::vector<std::string_view> nearest_names(std::string_view typed,
                                            std::span<const std::string_view> names);

}  // namespace accredate::run

#endif  // ACCREDATE_RUN_COMMAND_LINE_NEAREST_NAMES_H_
