#include "run/pass/entry_pass.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "files/auto_entry_record.h"
#include "files/channel_close.h"
#include "files/master_values.h"
#include "files/record_channel.h"
#include "files/text_channel.h"
#include "run/pass/entry_verdict.h"

namespace accredate::run {
namespace {

using files::AutoEntryRecord;
using files::MasterFile;
using rt::Site;

// The last record to process, from the seventh master value; the account, when there is
// one, is told the value as the file writes it. Kept out of line: the text of the value
// would otherwise change how the compiler lays out a plain run's loop.
[[gnu::noinline]] std::int32_t read_last_record(rt::Runtime& runtime,
                                                files::ChannelRegistry& channels,
                                                const PassSettings& settings) {
  runtime.mark_site(Site::open_master_file);
  files::open_text_channel(runtime, channels, MasterFile::kChannel, MasterFile::kFileName);
  runtime.mark_site(Site::read_master_values);
  const files::MasterValues values =
      files::read_master_values(runtime, channels, MasterFile::kChannel);
  rt::end_step_checking_faults(runtime, Site::read_master_values_end);
  runtime.mark_site(Site::close_master_file);
  files::close_channel(runtime, channels, MasterFile::kChannel);
  const std::int32_t last_record = last_record_of_pass(values.auto_entry_count);
  if (settings.account != nullptr) {
    settings.account->tally.note_count(values.auto_entry_count_text, last_record);
  }
  return last_record;
}

// The stamps fill the two date fields exactly.
static_assert(sizeof(EntryDateBytes::entry_date) ==
              AutoEntryRecord::kWidths[AutoEntryRecord::entry_date]);
static_assert(sizeof(EntryDateBytes::entry_date_text) ==
              AutoEntryRecord::kWidths[AutoEntryRecord::entry_date_text]);

// ACCAUTO.DAT as the pass uses it: its channel, the two fields that it rewrites, and the
// two that a handler is shown as they are.
struct EntryFile {
  files::RecordChannelHandle channel;
  files::BoundField entry_date;
  files::BoundField entry_date_text;
  files::BoundField description;
  files::BoundField amount;
};

// The two date fields as the record buffer holds them now.
EntryDateBytes dates_in(const EntryFile& file) {
  const std::string_view date = files::field_bytes(file.channel, file.entry_date);
  const std::string_view date_text = files::field_bytes(file.channel, file.entry_date_text);
  EntryDateBytes dates;
  std::copy_n(date.begin(), dates.entry_date.size(), dates.entry_date.begin());
  std::copy_n(date_text.begin(), dates.entry_date_text.size(), dates.entry_date_text.begin());
  return dates;
}

// Opens ACCAUTO.DAT and binds the fields of its records.
EntryFile open_entry_file(rt::Runtime& runtime, files::ChannelRegistry& channels,
                          files::RecordOpening opening) {
  runtime.mark_site(Site::open_entry_file);
  const files::RecordChannelHandle channel = files::open_record_channel(
      runtime, channels, AutoEntryRecord::kChannel, AutoEntryRecord::kFileName,
      AutoEntryRecord::kRecordLength, opening);
  runtime.mark_site(Site::bind_entry_fields);
  const std::vector<files::BoundField> fields = files::bind_record_fields(
      runtime, channels, AutoEntryRecord::kChannel, AutoEntryRecord::kWidths);
  return {channel, fields[AutoEntryRecord::entry_date], fields[AutoEntryRecord::entry_date_text],
          fields[AutoEntryRecord::description], fields[AutoEntryRecord::amount]};
}

// The channel refuses a record whose end passes 2^32 (63) when the pass reads it. For
// records of this length that record comes long before the highest whole number of the
// counter, so the counter never overflows, whatever the limit.
static_assert((std::uint64_t{1} << 32) / AutoEntryRecord::kRecordLength <
              std::numeric_limits<std::int32_t>::max());

// Whether the field `field` holds the bytes `stamp`, as wide as the field.
template <std::size_t kWidth>
bool holds(const EntryFile& file, const files::BoundField& field,
           const std::array<char, kWidth>& stamp) {
  return std::memcmp(files::field_bytes(file.channel, field).data(), stamp.data(), kWidth) == 0;
}

// The verdict on the record in the buffer, as read, that is to be stamped with `stamped`
// from `period`: the one judgement of a record, for a run's account and a preview alike;
// with kHeld, also the warnings against the held date (a logged run's; a preview's are
// judged out of its loop, by hand_on).
template <bool kHeld>
EntryVerdict judge(const EntryFile& file, std::size_t bytes_in_file, const StampPeriod& period,
                   std::string_view entry_day, const EntryDateBytes& stamped) {
  const bool same = holds(file, file.entry_date, stamped.entry_date) &&
                    holds(file, file.entry_date_text, stamped.entry_date_text);
  HeldDateWarnings held;
  if constexpr (kHeld) {
    held = held_date_warnings(files::field_bytes(file.channel, file.entry_date), stamped.date());
  }
  return {bytes_in_file < AutoEntryRecord::kRecordLength ? EntryChange::added
          : same                                         ? EntryChange::unchanged
                                                         : EntryChange::changed,
          !period.names_a_day(entry_day), held};
}

// Shows the stamped record `entry` to the handler, with the fields as the record buffer
// holds them now. Kept out of line: the handlers' work stays out of a plain run's loop.
[[gnu::noinline]] void hand_on(rt::Runtime& runtime, const EntryFile& file, EntryHandler& handler,
                               StampedEntry& entry) {
  entry.after = dates_in(file);
  entry.description = files::field_bytes(file.channel, file.description);
  entry.amount = files::field_bytes(file.channel, file.amount);
  entry.verdict.held = held_date_warnings(entry.before.date(), entry.after.date());
  handler.receive(runtime, entry);
}

// Notes in `account` how many records the file holds, and so how many lie past the last
// record of the pass, when the host can tell the file's size. Kept out of line, as hand_on
// is.
[[gnu::noinline]] void count_records_past(rt::Runtime& runtime, const EntryFile& file,
                                          PassAccount& account) {
  const std::optional<std::uint64_t> records = files::records_in_file(runtime, file.channel);
  if (!records) return;
  account.tally.note_records_in_file(*records);
}

// Records 1 to `last_record`: each read, its day taken, stamped, and written back (a
// run) and/or judged and handed on (a preview); judged and counted in the account as
// kCounting says. Each
// of the loops has the channel's calls inlined in it, and works on its own copies of
// the file's view and of the stamps, which no store of the loop (the channel's state, the
// account's counts) can change, so that they stay in registers from record to record.
template <RecordCounting kCounting>
[[gnu::flatten]] void stamp_entries(rt::Runtime& runtime, const EntryFile file,
                                    const PassStamps stamps, std::int32_t last_record,
                                    const PassSettings& settings) {
  const bool write_back = settings.opening == files::RecordOpening::update;
  EntryHandler* const handler = settings.handler;
  PassAccount* const account = settings.account;
  StampedEntry entry{};  // what a handler is shown
  for (std::int32_t record_number = 1; record_number <= last_record; ++record_number) {
    runtime.mark_site(Site::read_entry);
    const std::size_t bytes_in_file = files::read_record(runtime, file.channel, record_number);

    // The entry's day, as read.
    const std::string_view entry_day =
        AutoEntryRecord::kEntryDay.of(files::field_bytes(file.channel, file.entry_date_text));
    const StampPeriod& period = stamps.period_of_entry(entry_day);
    const EntryDateBytes stamped = period.stamp(entry_day);
    if constexpr (kCounting != RecordCounting::none) {
      account->tally.count(judge<kCounting == RecordCounting::counts_and_held>(
          file, bytes_in_file, period, entry_day, stamped));
    }
    if (handler != nullptr) {
      entry.before = dates_in(file);
      entry.verdict = judge<false>(file, bytes_in_file, period, entry_day, stamped);
    }
    files::assign_whole_field(file.channel, file.entry_date, stamped.entry_date);
    files::assign_whole_field(file.channel, file.entry_date_text, stamped.entry_date_text);

    if (write_back) {
      runtime.mark_site(Site::write_entry);
      files::write_record(runtime, file.channel, record_number);
    }
    if (handler != nullptr) {
      entry.record_number = record_number;
      entry.bytes_in_file = bytes_in_file;
      hand_on(runtime, file, *handler, entry);
    }
  }
}

// The loop of a run with a log, kept out of line, as hand_on is: inlined beside the others
// it would change how the compiler lays out a plain run's loop.
[[gnu::noinline]] void stamp_logged_entries(rt::Runtime& runtime, const EntryFile file,
                                            const PassStamps stamps, std::int32_t last_record,
                                            const PassSettings& settings) {
  stamp_entries<RecordCounting::counts_and_held>(runtime, file, stamps, last_record, settings);
}

}  // namespace

void pass_over_entries(rt::Runtime& runtime, files::ChannelRegistry& channels,
                       const PassSettings& settings) {
  const EntryFile file = open_entry_file(runtime, channels, settings.opening);
  if (file.channel.state.file_missing && settings.account != nullptr) {
    settings.account->tally.count_missing_file();
  }
  const std::int32_t last_record = read_last_record(runtime, channels, settings);
  runtime.mark_site(Site::read_today);
  const PassStamps stamps = [&] {
    const TodayParts today = read_today_parts(runtime, settings.as_of);
    if (settings.account != nullptr) {
      settings.account->date_taken = std::string(today.today_year.bytes()) + "-" +
                                     std::string(today.today_month.bytes()) + "-" +
                                     std::string(today.today_day.bytes());
    }
    return PassStamps(runtime, today);
  }();
  // The records past the last one are the same before the pass as after it, which writes
  // none of them; told before it, they keep a plain run's loop as it is.
  if (settings.account != nullptr) count_records_past(runtime, file, *settings.account);
  if (settings.account != nullptr && settings.handler == nullptr &&
      settings.counting != RecordCounting::none) {
    if (settings.counting == RecordCounting::counts) {
      stamp_entries<RecordCounting::counts>(runtime, file, stamps, last_record, settings);
    } else {
      stamp_logged_entries(runtime, file, stamps, last_record, settings);
    }
  } else {
    stamp_entries<RecordCounting::none>(runtime, file, stamps, last_record, settings);
  }
  runtime.mark_site(Site::close_entry_file);
  files::close_all_channels(runtime, channels);
}

std::int32_t last_record_of_pass(float limit) {
  constexpr std::int32_t kHighest = std::numeric_limits<std::int32_t>::max();
  // Every single from 2^24 up is a whole number, and 2^31 is the first above the highest.
  if (std::isnan(limit) || limit >= 2147483648.0F) return kHighest;
  if (limit < 1) return 0;
  return static_cast<std::int32_t>(limit);  // the whole number at or below the limit
}

}  // namespace accredate::run
