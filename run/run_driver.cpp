#include "run/run_driver.h"

#include <array>

#include "files/auto_entry_record.h"
#include "files/channel_close.h"
#include "files/master_values.h"
#include "files/record_channel.h"
#include "files/text_channel.h"
#include "rt/number.h"
#include "rt/text_ops.h"
#include "run/entry_period.h"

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

}  // namespace

void run_redating(rt::Runtime& rt, files::ChannelRegistry& channels) {
  const std::int16_t entries = AutoEntryRecord::kChannel;
  rt.at(Site::open_entry_file);
  files::open_record_channel(rt, channels, entries, AutoEntryRecord::kFileName,
                             AutoEntryRecord::kRecordLength);
  rt.at(Site::bind_entry_fields);
  const std::vector<files::BoundField> fields =
      files::bind_record_fields(rt, channels, entries, AutoEntryRecord::kWidths);
  const files::BoundField& entry_date = fields[AutoEntryRecord::entry_date];
  const files::BoundField& entry_date_text = fields[AutoEntryRecord::entry_date_text];

  const float auto_entry_count = read_auto_entry_count(rt, channels);

  rt.at(Site::read_today);
  const PassStamps stamps(rt, read_today_parts(rt));

  // The limit keeps the count's single precision; the record number counts exactly, so
  // that every record up to the limit is processed once, however large the limit.
  const rt::Number limit = auto_entry_count;
  const rt::Number step = 1;
  rt::Number record_number = 1;
  rt::check_faults(rt, Site::start_pass);

  for (;;) {
    rt::check_faults(rt, Site::pass_test_before);
    const bool done = rt::compare_numbers(limit, record_number) == rt::Order::less;
    rt::check_faults(rt, Site::pass_test_after);
    if (done) break;

    rt.at(Site::read_entry);
    files::read_record(rt, channels, entries, record_number);
    rt::check_faults(rt, Site::read_entry_end);

    // The entry's day is copied out of the buffer before its field is rewritten.
    rt.at(Site::cut_entry_day);
    const std::string_view day_field = files::field_bytes(channels, entry_date_text);
    const std::array<char, 2> entry_day{day_field[0], day_field[1]};
    const EntryDateBytes dates = stamps.stamp({entry_day.data(), entry_day.size()});

    rt.at(Site::store_entry_date);
    files::assign_left(rt, channels, entry_date, dates.date());
    rt.at(Site::store_entry_date_text);
    files::assign_left(rt, channels, entry_date_text, dates.date_text());

    rt.at(Site::write_entry);
    files::write_record(rt, channels, entries, record_number);
    rt::check_faults(rt, Site::write_entry_end);

    record_number += step;
  }

  rt.at(Site::close_entry_file);
  files::close_all_channels(rt, channels);
}

void RedatingProgram::run(rt::Runtime& rt) { run_redating(rt, channels_); }

void RedatingProgram::close_everything(rt::Runtime& rt) noexcept {
  files::close_all_ignoring_failures(rt, channels_);
}

}  // namespace accredate::run
