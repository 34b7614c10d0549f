/*
 * Reads the head of the master file in one forward pass over a text channel, storing each value in
 * its field's type before the next is read. The order of the statements therefore is the file's
 * layout, and moving one shifts every value after it.
 */
#include "files/master_values.h"

#include "files/text_channel.h"
#include "rt/number.h"
#include "rt/number_store.h"

namespace accredate::files {

MasterValues read_master_values(rt::Runtime& runtime, ChannelRegistry& channels,
                                std::int16_t number) {
  const auto next = [&] { return read_number_value(runtime, channels, number); };
  const auto int16 = [&] { return rt::store_int16(runtime, next()); };
  const auto single = [&] { return rt::store_single(runtime, next()); };
  const auto dbl = [&] { return rt::store_double(runtime, next()); };

  // One step per value, so that the values are read in the file's order.
  MasterValues values;
  values.value_1 = int16();
  for (float& value : values.values_2_to_6) value = single();
  values.auto_entry_count_text = read_number_field(runtime, channels, number);
  // Converts the text already in hand instead of calling next(), which would consume value 8 and
  // shift the rest.
  values.auto_entry_count =
      rt::store_single(runtime, rt::convert_number(values.auto_entry_count_text));
  values.value_8 = single();
  values.value_9 = dbl();
  values.value_10 = single();
  values.value_11 = int16();
  values.value_12 = dbl();
  values.value_13 = int16();
  for (std::int16_t& value : values.values_14_to_23) value = int16();
  values.value_24 = read_text_value(runtime, channels, number);
  values.value_25 = read_text_value(runtime, channels, number);
  return values;
}

}  // namespace accredate::files
