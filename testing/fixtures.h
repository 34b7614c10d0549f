// The fixtures that the unit tests share: the data files a run works on, as bytes a test
// can compare whole, and the failures a call of the platform can meet. (Tests on real
// files make them in a testing/scratch_folder.h.)
#ifndef ACCREDATE_TESTING_FIXTURES_H_
#define ACCREDATE_TESTING_FIXTURES_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/auto_entry_record.h"
#include "files/failure_table.h"
#include "platform/platform.h"
#include "rt/error_number.h"

namespace accredate::fixtures {

// The length of a record of ACCAUTO.DAT, as a count of bytes.
inline constexpr std::size_t kRecordLength = files::AutoEntryRecord::kRecordLength;

// An ACCMST.DAT on one line: the first value 1, the seventh (the count of automatic
// entries) `count`, every other number 0, then the two texts.
inline std::string master_file(std::string_view count, std::string_view first_text = "ACME LTD",
                               std::string_view second_text = "PERIOD 4") {
  std::string text = "1,0,0,0,0,0," + std::string(count);
  for (int i = 8; i <= 23; ++i) text += ",0";
  return text + ",\"" + std::string(first_text) + "\",\"" + std::string(second_text) + "\"\r\n";
}

// A record of ACCAUTO.DAT whose two date fields hold `entry_date` (10 bytes) and
// `entry_date_text` (9 bytes), whatever bytes they are, and whose other fields are all
// `filler` but for the amount at the end, "  850.00".
inline std::string record(std::string_view entry_date, std::string_view entry_date_text,
                          char filler) {
  return std::string(entry_date) + std::string(4, filler) + std::string(entry_date_text) +
         std::string(29, filler) + "  850.00";
}

// A record for day `day` of the month (two bytes), last dated in January 1999.
inline std::string record_for_day(std::string_view day, char filler) {
  const std::string d(day);
  return record("01-" + d + "-1999", d + " JAN 99", filler);
}

// Record n of a sample file: a letter of its own in every byte, with 0x00 and 0x1A bytes
// in fields that the utility carries through and in the two it rewrites.
inline std::string sample_record(int n) {
  std::string r(files::AutoEntryRecord::kRecordLength, static_cast<char>('a' + n % 26));
  r[3] = '\0';
  r[11] = '\x1A';
  r[15] = '\x1A';
  r[30] = '\0';
  r[59] = '\0';
  return r;
}

// Records 1 to `records` of the sample file.
inline std::string sample_file(int records) {
  std::string bytes;
  for (int n = 1; n <= records; ++n) bytes += sample_record(n);
  return bytes;
}

// `n` zero bytes, as a record beyond the end of the file reads.
inline std::string zeros(std::size_t n) { return std::string(n, '\0'); }

// `record` as a run stamps it: the two date fields replaced, every other byte kept.
inline std::string stamped(std::string record, std::string_view entry_date,
                           std::string_view entry_date_text) {
  using files::AutoEntryRecord;
  record.replace(AutoEntryRecord::kOffsets[AutoEntryRecord::entry_date], entry_date.size(),
                 entry_date);
  record.replace(AutoEntryRecord::kOffsets[AutoEntryRecord::entry_date_text],
                 entry_date_text.size(), entry_date_text);
  return record;
}

// Every kind of failure a call can meet: each code that the system or the device table
// names, and codes that neither names.
inline std::vector<platform::Failure> every_failure_kind() {
  using platform::Failure;
  std::vector<Failure> failures;
  for (int code : {1, 2, 3, 4, 5, 8, 15, 16, 17, 18, 19, 80, 99, 255}) {
    failures.push_back({Failure::Source::system, static_cast<std::uint8_t>(code), 0});
  }
  for (int code = 0; code <= 15; ++code) {
    failures.push_back({Failure::Source::device, static_cast<std::uint8_t>(code), 0});
  }
  return failures;
}

// Whether `failure` says that the file is not there.
inline bool means_not_found(const platform::Failure& failure) {
  return files::error_number_for(failure) == rt::error::file_not_found;
}

// A failure as a trace names it, e.g. "system code 2".
inline std::string describe(const platform::Failure& failure) {
  return std::string(failure.source == platform::Failure::Source::system ? "system" : "device") +
         " code " + std::to_string(failure.code);
}

}  // namespace accredate::fixtures

#endif  // ACCREDATE_TESTING_FIXTURES_H_
