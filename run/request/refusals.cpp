/*
 * Puts refusals into words for the console. reason_of first tries the system failures that have
 * wording of their own, then goes by the error number from the failure tables.
 */
#include "run/request/refusals.h"

#include "files/failure_table.h"
#include "rt/error_number.h"

namespace accredate::run {

std::string refusal_message(const Refusal& refusal) {
  return "accredate: " + refusal.reason + "\n" + refusal.hint + "\n";
}

std::string_view reason_of(const platform::Failure& failure) {
  if (failure.is(platform::SystemFailure::not_a_folder)) return ": it is not a folder";
  if (failure.is(platform::SystemFailure::device_name)) {
    return ": the name is one that Windows keeps for a device";
  }
  if (failure.is(platform::SystemFailure::descriptor_not_open)) {
    return ": no descriptor of that number is open";
  }
  switch (files::error_number_for(failure)) {
    case rt::error::file_not_found:
    case rt::error::path_not_found:
      return ": there is no such folder";
    case rt::error::access_denied:
      return ": access denied";
    // Empty tells the caller to find other words, as open_named_log does with the host's text.
    default:
      return {};
  }
}

}  // namespace accredate::run
