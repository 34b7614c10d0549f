// ACCAUTO.DAT, the file of automatic entries, and the layout of its records: the one
// place in the code where the record's length, its fields and the pieces of its two date
// fields are written down (doc/data-files.md shows them to users). A record is 60 bytes,
// seven text fields that cover it exactly; the file has no header. Nothing checks that the
// pieces of the dates are digits.
#ifndef ACCREDATE_FILES_AUTO_ENTRY_RECORD_H_
#define ACCREDATE_FILES_AUTO_ENTRY_RECORD_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "files/byte_stretch.h"

namespace accredate::files {

struct AutoEntryRecord {
  // The channel the file is opened on, its name and its record length.
  static constexpr std::int16_t kChannel = 2;
  static constexpr std::string_view kFileName = "ACCAUTO.DAT";
  static constexpr std::int16_t kRecordLength = 60;

  // The fields in the order of the record, as indices into kWidths and kOffsets (and
  // into the fields that binding returns).
  enum Field : std::size_t {
    entry_date,
    field_2,
    entry_date_text,
    field_4,
    field_5,
    description,
    amount,
  };
  static constexpr std::size_t kFieldCount = 7;

  static constexpr std::array<std::size_t, kFieldCount> kWidths{10, 4, 9, 2, 3, 24, 8};
  static constexpr std::array<std::size_t, kFieldCount> kOffsets{0, 10, 14, 23, 25, 28, 52};

  // The pieces of entry_date (MM-DD-YYYY).
  static constexpr ByteStretch kDateMonth{0, 2};
  static constexpr ByteStretch kDateDay{3, 2};
  static constexpr ByteStretch kDateYear{6, 4};
  // The entry's day of the month, at the start of entry_date_text (DD MON YY).
  static constexpr ByteStretch kEntryDay{0, 2};
};

namespace auto_entry_record_detail {

// Each field begins where the one before it ends, and the last ends at the record's end.
constexpr bool fields_cover_record() {
  std::size_t offset = 0;
  for (std::size_t i = 0; i < AutoEntryRecord::kFieldCount; ++i) {
    if (AutoEntryRecord::kOffsets[i] != offset) return false;
    offset += AutoEntryRecord::kWidths[i];
  }
  return offset == static_cast<std::size_t>(AutoEntryRecord::kRecordLength);
}
static_assert(fields_cover_record());

constexpr bool piece_fits(ByteStretch piece, AutoEntryRecord::Field field) {
  return piece.offset + piece.width <= AutoEntryRecord::kWidths[field];
}
static_assert(piece_fits(AutoEntryRecord::kDateMonth, AutoEntryRecord::entry_date));
static_assert(piece_fits(AutoEntryRecord::kDateDay, AutoEntryRecord::entry_date));
static_assert(piece_fits(AutoEntryRecord::kDateYear, AutoEntryRecord::entry_date));
static_assert(piece_fits(AutoEntryRecord::kEntryDay, AutoEntryRecord::entry_date_text));
static_assert(AutoEntryRecord::kDateDay.width == AutoEntryRecord::kEntryDay.width);

}  // namespace auto_entry_record_detail

}  // namespace accredate::files

#endif  // ACCREDATE_FILES_AUTO_ENTRY_RECORD_H_
