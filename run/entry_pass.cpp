#include "run/entry_pass.h"

#include <array>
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

constexpr std::int16_t kMasterChannel = 1;
constexpr char kMasterFileName[] = "ACCMST.DAT";

// The number of the last record to process: the seventh master value.
float read_auto_entry_count(rt::Runtime& rt, files::ChannelRegistry& channels) {
  rt.at(Site::open_master_file);
  files::open_text_channel(rt, channels, kMasterChannel, kMasterFileName);
  rt.at(Site::read_master_values);
  const float count = files::read_master_values(rt, channels, kMasterChannel).auto_entry_count;
  rt::check_faults(rt, Site::read_master_values_end);
  rt.at(Site::close_master_file);
  files::close_channel(rt, channels, kMasterChannel);
  return count;
}

// Copies a field of known width byte by byte: for so few bytes the compiler makes a few
// moves of it, where a call to the library's copy costs the pass measurably more.
template <std::size_t kWidth>
void copy_field(std::array<char, kWidth>& into, std::string_view field) {
  for (std::size_t i = 0; i < kWidth; ++i) into[i] = field[i];
}

}  // namespace

void pass_over_entries(rt::Runtime& rt, files::ChannelRegistry& channels,
                       const PassSettings& settings) {
  const std::int16_t entries = AutoEntryRecord::kChannel;
  rt.at(Site::open_entry_file);
  files::open_record_channel(rt, channels, entries, AutoEntryRecord::kFileName,
                             AutoEntryRecord::kRecordLength, settings.opening);
  rt.at(Site::bind_entry_fields);
  const std::vector<files::BoundField> fields =
      files::bind_record_fields(rt, channels, entries, AutoEntryRecord::kWidths);
  const files::BoundField& entry_date = fields[AutoEntryRecord::entry_date];
  const files::BoundField& entry_date_text = fields[AutoEntryRecord::entry_date_text];
  const bool write_back = settings.opening == files::RecordOpening::update;
  EntryHandler* const handler = settings.handler;
  if (handler != nullptr &&
      std::get<files::RecordAccess>(channels.find(entries)->access).file_missing) {
    handler->take_missing_file();
  }

  const float auto_entry_count = read_auto_entry_count(rt, channels);

  rt.at(Site::read_today);
  const PassStamps stamps(rt, read_today_parts(rt, settings.as_of));

  // The limit keeps the count's single precision; the record number counts exactly, so
  // that every record up to the limit is processed once, however large the limit.
  const rt::Number limit = auto_entry_count;
  const rt::Number step = 1;
  rt::Number record_number = 1;
  StampedEntry entry{};
  rt::check_faults(rt, Site::start_pass);

  for (;;) {
    rt::check_faults(rt, Site::pass_test_before);
    const bool done = rt::compare_numbers(limit, record_number) == rt::Order::less;
    rt::check_faults(rt, Site::pass_test_after);
    if (done) break;

    rt.at(Site::read_entry);
    const std::size_t bytes_in_file = files::read_record(rt, channels, entries, record_number);
    rt::check_faults(rt, Site::read_entry_end);

    // The entry's day is the first two bytes of its date text, copied out of the buffer
    // (for a handler with both fields as read) before either field is rewritten.
    rt.at(Site::cut_entry_day);
    const std::string_view date_text_as_read = files::field_bytes(channels, entry_date_text);
    const std::array<char, 2> entry_day{date_text_as_read[0], date_text_as_read[1]};
    if (handler != nullptr) {
      copy_field(entry.before.entry_date, files::field_bytes(channels, entry_date));
      copy_field(entry.before.entry_date_text, date_text_as_read);
    }
    const EntryDateBytes after = stamps.stamp({entry_day.data(), entry_day.size()});

    rt.at(Site::store_entry_date);
    files::assign_left(rt, channels, entry_date, after.date());
    rt.at(Site::store_entry_date_text);
    files::assign_left(rt, channels, entry_date_text, after.date_text());

    if (write_back) {
      rt.at(Site::write_entry);
      files::write_record(rt, channels, entries, record_number);
      rt::check_faults(rt, Site::write_entry_end);
    }
    if (handler != nullptr) {
      entry.record_number = record_number;
      entry.bytes_in_file = bytes_in_file;
      entry.after = after;
      handler->take(rt, channels, entry);
    }

    record_number += step;
  }

  rt.at(Site::close_entry_file);
  files::close_all_channels(rt, channels);
}

}  // namespace accredate::run
