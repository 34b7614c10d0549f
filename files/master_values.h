// The master file, ACCMST.DAT, and the 25 values at its head, each stored in the type of
// its position. Only the seventh, `auto_entry_count`, is used after the read; the others are
// still read and stored with every check, so a malformed or out-of-range value that the
// utility never uses has the same consequences as the one it uses.
#ifndef ACCREDATE_FILES_MASTER_VALUES_H_
#define ACCREDATE_FILES_MASTER_VALUES_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "files/channel_registry.h"
#include "rt/runtime.h"
#include "rt/text.h"

namespace accredate::files {

// The channel the master file is read on, and its name.
struct MasterFile {
  static constexpr std::int16_t kChannel = 1;
  static constexpr std::string_view kFileName = "ACCMST.DAT";
};

// The values in the order in which they stand in the file: 23 numbers, then two texts.
struct MasterValues {
  std::int16_t value_1 = 0;
  std::array<float, 5> values_2_to_6{};
  float auto_entry_count = 0;         // value 7: how many automatic entries to process
  std::string auto_entry_count_text;  // value 7 as the file writes it (read_number_field)
  float value_8 = 0;
  double value_9 = 0;
  float value_10 = 0;
  std::int16_t value_11 = 0;
  double value_12 = 0;
  std::int16_t value_13 = 0;
  std::array<std::int16_t, 10> values_14_to_23{};
  rt::Text value_24;  // 0 to 255 bytes
  rt::Text value_25;  // 0 to 255 bytes
};

// Reads the 25 values from text channel `number`, each stored at once in its position's
// type (rt/number_store.h). A number that does not fit is a pending fault (6), reported by
// the caller at the end of the step, or in place of a later failure; the reading goes on.
// Errors: those of read_number_value and read_text_value.
MasterValues read_master_values(rt::Runtime& runtime, ChannelRegistry& channels,
                                std::int16_t number);

}  // namespace accredate::files

#endif  // ACCREDATE_FILES_MASTER_VALUES_H_
