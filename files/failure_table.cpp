#include "files/failure_table.h"

#include "rt/error_number.h"

namespace accredate::files {

using platform::DeviceFailure;
using platform::Failure;
using platform::SystemFailure;
namespace error = rt::error;

namespace {

// The system table: a failure that the operating system reports for a call.
int system_error_number(std::uint8_t code) {
  switch (static_cast<SystemFailure>(code)) {
    case SystemFailure::file_not_found:
    case SystemFailure::invalid_drive:
    case SystemFailure::no_more_files:
      return error::file_not_found;
    case SystemFailure::path_not_found:
      return error::path_not_found;
    case SystemFailure::too_many_open_files:
      return error::too_many_open_files;
    case SystemFailure::access_denied:
    case SystemFailure::remove_current_directory:
      return error::access_denied;
    case SystemFailure::insufficient_memory:
      return error::system_out_of_memory;
    case SystemFailure::not_same_device:
      return error::across_devices;
    case SystemFailure::sharing_violation:
    case SystemFailure::lock_violation:
    case SystemFailure::file_exists:
    case SystemFailure::invalid_name:
    case SystemFailure::not_a_folder:
    case SystemFailure::device_name:
    case SystemFailure::descriptor_not_open:
    case SystemFailure::other_host_device:
      break;  // named for the callers that expect it, but no row of the table
  }
  return error::system_failure;
}

// The medium table: a failure of the medium or device met during a call. Codes 13 to 15
// have no name, and no row.
int device_error_number(std::uint8_t code) {
  switch (static_cast<DeviceFailure>(code)) {
    case DeviceFailure::write_protected:
      return error::write_protected;
    case DeviceFailure::unknown_unit:
    case DeviceFailure::general_failure:
      return error::device_failure;
    case DeviceFailure::drive_not_ready:
      return error::drive_not_ready;
    case DeviceFailure::data_error:
    case DeviceFailure::seek_error:
    case DeviceFailure::unknown_media:
    case DeviceFailure::sector_not_found:
    case DeviceFailure::write_fault:
    case DeviceFailure::read_fault:
      return error::medium_failure;
    case DeviceFailure::printer_out_of_paper:
      return error::printer_out_of_paper;
    case DeviceFailure::unknown_command:
    case DeviceFailure::bad_request_length:
      return error::system_failure;
  }
  return error::system_failure;
}

}  // namespace

int error_number_for(const Failure& failure) {
  return failure.source == Failure::Source::system ? system_error_number(failure.code)
                                                   : device_error_number(failure.code);
}

void raise_failure(rt::Runtime& runtime, const Failure& failure) {
  rt::raise_run_error(runtime, error_number_for(failure), failure);
}

}  // namespace accredate::files
