/*
 * Takes the entry file through one record buffer, a record at a time: read_record fills it, the
 * stamps overwrite its two date fields in place, and write_record and the handler then work from
 * the same bytes. The number of records and today's date are settled once, before the loop. Before
 * each step rt.at sets the site, the step of the run that an error is reported against, so a new
 * step needs its site set first.
 */
#include "run/entry_pass.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <vector>

#include "files/auto_entry_record.h"
#include "files/channel_close.h"
#include "files/master_values.h"
#include "files/record_channel.h"
#include "files/text_channel.h"

namespace accredate::run {
namespace {

using files::AutoEntryRecord;
using rt::Site;

// The entry file is already open while the master file is read, so this number has to differ from
// AutoEntryRecord::kChannel.
constexpr std::int16_t kMasterChannel = 1;
constexpr char kMasterFileName[] = "ACCMST.DAT";

// The number of the last record to process: the seventh master value.
float read_auto_entry_count(rt::Runtime& rt, files::ChannelRegistry& channels) {
  rt.at(Site::open_master_file);
  files::open_text_channel(rt, channels, kMasterChannel, kMasterFileName);
  rt.at(Site::read_master_values);
  const float count = files::read_master_values(rt, channels, kMasterChannel).auto_entry_count;
  // Checked under a site of its own and before the close, so that a fault in the values is not put
  // down to closing the file.
  rt::check_faults(rt, Site::read_master_values_end);
  rt.at(Site::close_master_file);
  files::close_channel(rt, channels, kMasterChannel);
  return count;
}

// The two date fields as the buffer holds them.
EntryDateBytes dates_as_read(std::string_view entry_date, std::string_view entry_date_text) {
  // Copies the bytes, because the views look into the record buffer, which is about to be stamped.
  // Each view must be at least as long as its array: copy_n takes the length from the array and
  // does not check the view.
  EntryDateBytes dates;
  std::copy_n(entry_date.begin(), dates.entry_date.size(), dates.entry_date.begin());
  std::copy_n(entry_date_text.begin(), dates.entry_date_text.size(), dates.entry_date_text.begin());
  return dates;
}

}  // namespace

void pass_over_entries(rt::Runtime& rt, files::ChannelRegistry& channels,
                       const PassSettings& settings) {
  const std::int16_t entries = AutoEntryRecord::kChannel;
  // Opened before the master file is touched, so when both files would fail it is this one's error
  // that ends the pass.
  rt.at(Site::open_entry_file);
  const files::RecordChannel entry_file =
      files::open_record_channel(rt, channels, entries, AutoEntryRecord::kFileName,
                                 AutoEntryRecord::kRecordLength, settings.opening);
  rt.at(Site::bind_entry_fields);
  const std::vector<files::BoundField> fields =
      files::bind_record_fields(rt, channels, entries, AutoEntryRecord::kWidths);
  // Both references point into `fields`, which must therefore stay alive and unchanged until the
  // loop is over.
  const files::BoundField& entry_date = fields[AutoEntryRecord::entry_date];
  const files::BoundField& entry_date_text = fields[AutoEntryRecord::entry_date_text];
  const bool write_back = settings.opening == files::RecordOpening::update;
  EntryHandler* const handler = settings.handler;

  const std::int32_t last_record = last_record_of_pass(read_auto_entry_count(rt, channels));

  rt.at(Site::read_today);
  // Made once for the whole pass, so that all records are stamped from the same day even if
  // midnight passes meanwhile.
  const PassStamps stamps(rt, read_today_parts(rt, settings.as_of));

  // One object serves all the records and is overwritten for each, so a handler that wants to keep
  // an entry has to copy it.
  StampedEntry entry{};  // what a handler is shown
  for (std::int32_t record_number = 1; record_number <= last_record; ++record_number) {
    rt.at(Site::read_entry);
    const std::size_t bytes_in_file = files::read_record(rt, entry_file, record_number);

    // The entry's day is the first two bytes of its text date. This is a view of the buffer, so it
    // must be used before the fields are assigned below.
    const std::string_view entry_day = files::field_bytes(entry_file, entry_date_text).substr(0, 2);
    if (handler != nullptr) {
      entry.before = dates_as_read(files::field_bytes(entry_file, entry_date),
                                   files::field_bytes(entry_file, entry_date_text));
    }

    const EntryDateBytes stamped = stamps.stamp(entry_day);
    files::assign_left(entry_file, entry_date, stamped.date());
    files::assign_left(entry_file, entry_date_text, stamped.date_text());

    if (write_back) {
      rt.at(Site::write_entry);
      files::write_record(rt, entry_file, record_number);
    }
    // Comes after the write, so a record that could not be written is never shown. bytes_in_file
    // was taken at the read and tells what the file held before any write.
    if (handler != nullptr) {
      entry.record_number = record_number;
      entry.bytes_in_file = bytes_in_file;
      entry.after = stamped;
      handler->take(rt, channels, entry);
    }
  }

  rt.at(Site::close_entry_file);
  files::close_all_channels(rt, channels);
}

// Turns the master value into a record number: 12.9 gives 12, while 0.5 and -3 give 0, for which
// the loop makes no turn. NaN has to be tested by itself, since every comparison with it is false
// and it would otherwise reach the cast. With the first two tests passed, the limit is from 1 to
// below 2^31, where the cast is defined.
std::int32_t last_record_of_pass(float limit) {
  constexpr std::int32_t kHighest = std::numeric_limits<std::int32_t>::max();
  // Every single from 2^24 up is a whole number, and 2^31 is the first above the highest.
  if (std::isnan(limit) || limit >= 2147483648.0F) return kHighest;
  if (limit < 1) return 0;
  return static_cast<std::int32_t>(limit);  // the whole number at or below the limit
}

}  // namespace accredate::run
