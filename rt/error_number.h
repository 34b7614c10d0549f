// The run-time error numbers: every number the utility can report, and 11, which no step
// raises (nothing divides). A new number goes into kErrorNumbers too and into the error
// catalogue, which says what each means; files/failure_table.cpp maps the host's failures.
#ifndef ACCREDATE_RT_ERROR_NUMBER_H_
#define ACCREDATE_RT_ERROR_NUMBER_H_

#include <cstddef>
#include <iterator>

namespace accredate::rt::error {

enum ErrorNumber : int {
  bad_argument = 5,          // a negative count, a record length out of range, an invalid operation
  does_not_fit = 6,          // a value too large for where it is stored
  system_out_of_memory = 7,  // the operating system has no memory left
  division_by_zero = 11,
  budget_exhausted = 14,  // no room left in the byte budget
  text_too_long = 15,     // a joined text longer than 32767 characters
  printer_out_of_paper = 27,
  fields_too_long = 50,  // bound fields reaching beyond the record
  system_failure = 51,   // a failure that no other number names
  file_not_found = 53,
  wrong_channel = 54,  // a channel that is not open, or of the wrong kind
  channel_already_open = 55,
  device_failure = 57,  // the device reports an input or output failure
  medium_full = 61,     // a record write stored fewer bytes than the record
  end_of_data = 62,     // the master file ends before a value is complete
  bad_record_number = 63,
  empty_file_name = 64,
  too_many_open_files = 67,
  write_protected = 70,
  drive_not_ready = 71,
  medium_failure = 72,  // a data, seek, sector, media, read or write failure
  across_devices = 74,
  access_denied = 75,
  path_not_found = 76,
};

// Every number above, in increasing order.
inline constexpr ErrorNumber kErrorNumbers[] = {
    bad_argument,     does_not_fit,        system_out_of_memory, division_by_zero,
    budget_exhausted, text_too_long,       printer_out_of_paper, fields_too_long,
    system_failure,   file_not_found,      wrong_channel,        channel_already_open,
    device_failure,   medium_full,         end_of_data,          bad_record_number,
    empty_file_name,  too_many_open_files, write_protected,      drive_not_ready,
    medium_failure,   across_devices,      access_denied,        path_not_found,
};

constexpr bool listed_in_increasing_order() {
  for (std::size_t i = 1; i < std::size(kErrorNumbers); ++i) {
    if (kErrorNumbers[i - 1] >= kErrorNumbers[i]) return false;
  }
  return true;
}
static_assert(listed_in_increasing_order());

}  // namespace accredate::rt::error

#endif  // ACCREDATE_RT_ERROR_NUMBER_H_
