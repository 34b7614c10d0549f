// Any bytes as ACCMST.DAT.
//
// First the master file reader alone: channel 1 opened on the bytes and the 25 values
// read. The read either completes or ends with error 62 (the data ends too early) or 6
// (a value that did not fit, reported in place of a later failure); a completed read may
// leave fault 6 pending. Every room it reserved goes back to the byte budget, and only the
// blocks that the values reach are read. Three properties of the file format are checked
// on top: nothing after the first 0x1A byte counts (the bytes cut there read the same);
// blanks before the first value are skipped (so the same bytes read the same with every
// block boundary moved); and nothing after the 25th value counts (a completed read reads
// the same with more bytes after it).
//
// Then the whole utility on the same bytes and a small fixed ACCAUTO.DAT, on a fixed
// date: its exit status and console report follow from what the reader met, no file is
// left open, nothing reaches the standard output, and ACCAUTO.DAT ends exactly as the
// pass leaves it (records 1 up to the count stamped in their two date fields, every
// other byte as it was, records beyond the old end grown from zero bytes). A check on the
// same files ends with the same report, or with the summary of that same pass and the
// status that says whether the run changed anything, and leaves both files as they were.
// Counts above kMaxEntries skip this part, so that no input makes an iteration slow.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "files/auto_entry_record.h"
#include "files/channel_close.h"
#include "files/channel_registry.h"
#include "files/master_values.h"
#include "files/text_channel.h"
#include "fuzz/fuzz_check.h"
#include "rt/error_number.h"
#include "rt/runtime.h"
#include "rt/shown_bytes.h"
#include "rt/site.h"
#include "rt/start.h"
#include "run/pass/entry_verdict.h"
#include "run/preview/preview.h"
#include "testing/fake_platform.h"
#include "testing/fake_run.h"
#include "testing/fixtures.h"

namespace {

using namespace accredate;
using files::AutoEntryRecord;
using platform::FakePlatform;

using files::MasterFile;
constexpr std::size_t kBlockSize = files::TextChannelState::kBlockSize;
constexpr std::size_t kMaxTextLength = 255;
constexpr float kMaxEntries = 1000;
constexpr std::size_t kRecordLength = AutoEntryRecord::kRecordLength;

bool is_error_number(int n) {
  const auto& numbers = rt::error::kErrorNumbers;
  return std::find(std::begin(numbers), std::end(numbers), n) != std::end(numbers);
}

// Today on every run of this target, and today's day of the month as a text.
constexpr platform::Date kToday{2026, 4, 10};
constexpr std::string_view kTodayDay = "10";

// Four entries: days before, on and after today's day, and one whose day is two bytes
// that are no digits, with bytes of every kind in the fields that are carried through.
constexpr std::size_t kAutoRecords = 4;
std::string fixed_auto_file() {
  std::string file;
  file += std::string("03-01-2026") + "0101" + "05 MAR 26" + "DR" + "410" +
          "WORKSHOP RENT           " + "  850.00";
  file += std::string("03-10-2026") + "0102" + "10 MAR 26" + "CR" + "200" +
          "LOAN INTEREST           " + "  120.00";
  file += std::string("02-15-2026") + "0103" + "15 FEB 26" + "DR" + "430" +
          "INSURANCE, \"PREMIUM\"\r\n  " + "   96.15";
  std::string odd(kRecordLength, '\0');
  for (std::size_t i = 0; i < odd.size(); ++i) odd[i] = static_cast<char>(0xFF - 7 * i);
  // Its day: a byte above every digit and the end-of-data byte.
  const std::size_t day = AutoEntryRecord::kOffsets[AutoEntryRecord::entry_date_text];
  odd[day] = '\xFF';
  odd[day + 1] = '\x1A';
  file += odd;
  FUZZ_CHECK(file.size() == kAutoRecords * kRecordLength,
             "the fixed ACCAUTO.DAT has " + std::to_string(file.size()) + " bytes");
  return file;
}

std::string hex_of(std::string_view bytes) { return fuzz::hex(bytes); }

// What reading the 25 values from the bytes came to.
struct ReadOutcome {
  std::optional<int> error;  // the run-time error that ended the read
  int pending_fault = 0;     // the fault a completed read left pending
  std::string values;        // a completed read's 25 values, byte for byte
  float auto_entry_count = 0;
  std::string auto_entry_count_text;  // the count as the file writes it
  std::size_t blocks_read = 0;

  bool same_result(const ReadOutcome& other) const {
    return error == other.error && pending_fault == other.pending_fault && values == other.values;
  }
  std::string describe() const {
    return "error " + std::to_string(error.value_or(0)) + ", pending fault " +
           std::to_string(pending_fault) + ", values " + hex_of(values);
  }
};

template <typename T>
void append_bytes(std::string& out, const T& value) {
  char bytes[sizeof value];
  std::memcpy(bytes, &value, sizeof value);
  out.append(bytes, sizeof value);
}

std::string image_of(const files::MasterValues& v) {
  std::string out;
  append_bytes(out, v.value_1);
  for (const float x : v.values_2_to_6) append_bytes(out, x);
  append_bytes(out, v.auto_entry_count);
  append_bytes(out, v.value_8);
  append_bytes(out, v.value_9);
  append_bytes(out, v.value_10);
  append_bytes(out, v.value_11);
  append_bytes(out, v.value_12);
  append_bytes(out, v.value_13);
  for (const std::int16_t x : v.values_14_to_23) append_bytes(out, x);
  for (const rt::Text* t : {&v.value_24, &v.value_25}) {
    append_bytes(out, t->size());
    out += t->bytes();
  }
  return out;
}

ReadOutcome read_master(std::string_view bytes) {
  FakePlatform fake;
  fake.files.emplace(std::string(MasterFile::kFileName), std::string(bytes));
  ReadOutcome outcome;
  {
    rt::Runtime runtime(fake);
    files::ChannelRegistry channels;  // after runtime: its buffers go back before runtime goes
    try {
      files::open_text_channel(runtime, channels, MasterFile::kChannel, MasterFile::kFileName);
      {
        const files::MasterValues values =
            files::read_master_values(runtime, channels, MasterFile::kChannel);
        FUZZ_CHECK(
            values.value_24.size() <= kMaxTextLength && values.value_25.size() <= kMaxTextLength,
            "texts of " + std::to_string(values.value_24.size()) + " and " +
                std::to_string(values.value_25.size()) + " bytes");
        outcome.values = image_of(values);
        outcome.auto_entry_count = values.auto_entry_count;
        outcome.auto_entry_count_text = values.auto_entry_count_text;
      }
      outcome.pending_fault = runtime.pop_pending_fault();
      files::close_channel(runtime, channels, MasterFile::kChannel);
    } catch (const rt::RunError& e) {
      outcome.error = e.number;
      files::close_all_ignoring_failures(runtime, channels);
    }
    FUZZ_CHECK(runtime.pending_fault() == 0, "fault " + std::to_string(runtime.pending_fault()) +
                                                 " still pending after the error was raised");
    FUZZ_CHECK(channels.TEST_empty(), std::string("a channel stayed registered"));
    FUZZ_CHECK(runtime.budget().in_use() == 0, std::to_string(runtime.budget().in_use()) +
                                                   " bytes of the byte budget not given back");
  }
  FUZZ_CHECK(fake.open_handles() == 0, std::to_string(fake.open_handles()) + " files left open");
  outcome.blocks_read = fake.count(FakePlatform::Call::read_next);
  return outcome;
}

void check_read(std::string_view bytes, const ReadOutcome& outcome) {
  if (outcome.error) {
    FUZZ_CHECK(
        *outcome.error == rt::error::end_of_data || *outcome.error == rt::error::does_not_fit,
        "the read ended with error " + std::to_string(*outcome.error));
  } else {
    FUZZ_CHECK(outcome.pending_fault == 0 || outcome.pending_fault == rt::error::does_not_fit,
               "the read left fault " + std::to_string(outcome.pending_fault) + " pending");
  }
  // One block per 128 bytes at most, plus the empty one that meets the end of a file
  // whose length is a multiple of 128.
  FUZZ_CHECK(outcome.blocks_read <= bytes.size() / kBlockSize + 1,
             std::to_string(outcome.blocks_read) + " blocks read from " +
                 std::to_string(bytes.size()) + " bytes");

  const std::size_t end_of_data = bytes.find('\x1A');
  if (end_of_data != std::string_view::npos) {
    const ReadOutcome cut = read_master(bytes.substr(0, end_of_data));
    FUZZ_CHECK(cut.same_result(outcome), "cut at the 0x1A byte (offset " +
                                             std::to_string(end_of_data) + "): " + cut.describe() +
                                             "; whole: " + outcome.describe());
  }
  // Blanks before the first value are skipped, so leading blanks move every block
  // boundary without changing what is read.
  const std::size_t shift = 1 + bytes.size() % (kBlockSize - 1);
  const ReadOutcome shifted = read_master(std::string(shift, ' ') + std::string(bytes));
  FUZZ_CHECK(shifted.same_result(outcome), "after " + std::to_string(shift) +
                                               " blanks: " + shifted.describe() +
                                               "; alone: " + outcome.describe());

  if (!outcome.error) {
    const std::string longer = std::string(bytes) + "\"\r\n7,&H10,-1E400 x" + std::string(bytes);
    const ReadOutcome more = read_master(longer);
    FUZZ_CHECK(more.same_result(outcome), "with bytes after the 25th value: " + more.describe() +
                                              "; alone: " + outcome.describe());
  }
}

// ACCAUTO.DAT as a completed pass over records 1 to `processed` leaves it.
std::string stamped_up_to(std::string file, std::size_t processed) {
  if (file.size() < processed * kRecordLength) file.resize(processed * kRecordLength, '\0');
  constexpr std::size_t kDateText = AutoEntryRecord::kOffsets[AutoEntryRecord::entry_date_text];
  for (std::size_t r = 0; r < processed; ++r) {
    const std::size_t at = r * kRecordLength;
    const std::string record = file.substr(at, kRecordLength);
    const std::string day(
        AutoEntryRecord::kEntryDay.of(std::string_view(record).substr(kDateText)));
    // Due this month when today's day is not before the entry's, bytes compared unsigned.
    const bool due = std::string_view(day).compare(kTodayDay) <= 0;
    const std::string month = due ? "04" : "03";
    const std::string name = due ? "APR" : "MAR";
    file.replace(
        at, kRecordLength,
        fixtures::stamped(record, std::string(month).append("-").append(day).append("-2026"),
                          std::string(day).append(" ").append(name).append(" 26")));
  }
  return file;
}

void check_whole_run(std::string_view bytes, const ReadOutcome& read) {
  static const std::string auto_file = fixed_auto_file();
  FakePlatform fake = fixtures::fake_with(kToday, std::string(bytes), auto_file);
  const int status = fixtures::run_on_fake(fake).status;

  // What the reader met decides the run: its error, or the fault pending at the end of
  // the read's step, or a pass that ends normally.
  int expected_status = 0;
  rt::Site expected_site = rt::Site::none;
  if (read.error) {
    expected_status = *read.error;
    expected_site = rt::Site::read_master_values;
  } else if (read.pending_fault != 0) {
    expected_status = read.pending_fault;
    expected_site = rt::Site::read_master_values_end;
  }

  FUZZ_CHECK(status == 0 || is_error_number(status),
             "exit status " + std::to_string(status) + " is no documented error number");
  FUZZ_CHECK(status == expected_status, "exit status " + std::to_string(status) + ", expected " +
                                            std::to_string(expected_status));
  FUZZ_CHECK(fake.open_handles() == 0, std::to_string(fake.open_handles()) + " files left open");
  FUZZ_CHECK(fake.output.empty(), "standard output: " + hex_of(fake.output));
  FUZZ_CHECK(fake.count(FakePlatform::Call::read_next) == read.blocks_read,
             std::to_string(fake.count(FakePlatform::Call::read_next)) +
                 " blocks of the master file read, the reader alone read " +
                 std::to_string(read.blocks_read));

  if (status == 0) {
    // A normal end is silent, but for one line when the count is not a plain number or
    // the pass went past the file's last record.
    const bool plain = run::is_plain_number(read.auto_entry_count_text);
    const bool added = read.auto_entry_count >= kAutoRecords + 1;
    const std::string& told = fake.console;
    FUZZ_CHECK(told.empty() == (plain && !added), "console after a normal end: " + hex_of(told));
    if (!told.empty()) {
      FUZZ_CHECK(told.starts_with("accredate: ") && told.ends_with("\n") &&
                     std::ranges::count(told, '\n') == 1 &&
                     (told.find("not as a plain number") != std::string::npos) == !plain &&
                     (told.find(" added at its end") != std::string::npos) == added,
                 "console after a normal end: " + hex_of(told));
    }
  } else {
    const std::string& report = fake.console;
    std::size_t reports = 0;
    for (std::size_t at = report.find(" at pgm-ctr:"); at != std::string::npos;
         at = report.find(" at pgm-ctr:", at + 1)) {
      ++reports;
    }
    FUZZ_CHECK(report.starts_with("\nError") && reports == 1,
               "console is not one error report: " + hex_of(report));
    FUZZ_CHECK(report == rt::run_error_report(expected_status, expected_site),
               "report " + hex_of(report) + ", expected " +
                   hex_of(rt::run_error_report(expected_status, expected_site)));
  }

  // Records 1 up to the count, none when it is below 1 or the run failed before the pass.
  std::size_t processed = 0;
  if (status == 0 && read.auto_entry_count >= 1) {
    processed = static_cast<std::size_t>(std::floor(read.auto_entry_count));
  }
  const std::string expected = stamped_up_to(auto_file, processed);
  const std::string& got = fake.files.at(std::string(AutoEntryRecord::kFileName));
  FUZZ_CHECK(got == expected, "ACCAUTO.DAT after " + std::to_string(processed) +
                                  " records: " + hex_of(got) + ", expected " + hex_of(expected));

  FakePlatform checked = fixtures::fake_with(kToday, std::string(bytes), auto_file);
  const auto files_before = checked.files;
  const int check_status =
      fixtures::run_on_fake(checked, {.preview = {{run::PreviewMode::check, std::nullopt}}}).status;
  FUZZ_CHECK(checked.files == files_before, std::string("the check changed a file"));
  FUZZ_CHECK(checked.open_handles() == 0,
             std::to_string(checked.open_handles()) + " files left open");
  // A check's summary says what a run tells unasked; its console holds the run's report alone.
  FUZZ_CHECK(checked.console == (status == 0 ? std::string() : fake.console),
             "check's console " + hex_of(checked.console) + ", the run's " + hex_of(fake.console));
  if (status != 0) {
    FUZZ_CHECK(check_status == status && checked.output.empty(),
               "check ended with " + std::to_string(check_status) + " and printed " +
                   hex_of(checked.output) + " where the run ended with " + std::to_string(status));
    return;
  }
  // Every record of the fixed file changes; the odd record's day and the zero day of a
  // record beyond the end name no day of April or March.
  const std::size_t changed = std::min(processed, kAutoRecords);
  const std::size_t added = processed - changed;
  const std::string summary =
      "records in the pass: " + std::to_string(processed) +
      ", would change: " + std::to_string(changed) + ", would be added: " + std::to_string(added) +
      ", days not in their month: " + std::to_string(added + (processed >= kAutoRecords)) +
      ", earlier than held: 0, skipping months: 0" +
      (processed < kAutoRecords
           ? ", records past the count: " + std::to_string(kAutoRecords - processed)
           : std::string()) +
      (run::is_plain_number(read.auto_entry_count_text)
           ? std::string()
           : ", the count in " + std::string(MasterFile::kFileName) + ", " +
                 rt::shown_bytes(read.auto_entry_count_text) + ", reads as " +
                 std::to_string(processed)) +
      "\n";
  FUZZ_CHECK(checked.output == summary,
             "check printed " + hex_of(checked.output) + ", expected " + hex_of(summary));
  FUZZ_CHECK(check_status == (processed > 0 ? 1 : 0), "check ended with " +
                                                          std::to_string(check_status) + " after " +
                                                          std::to_string(processed) + " records");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  fuzz::current_input() = bytes;

  const ReadOutcome read = read_master(bytes);
  check_read(bytes, read);

  const bool completes = !read.error && read.pending_fault == 0;
  if (!completes || read.auto_entry_count <= kMaxEntries) check_whole_run(bytes, read);
  return 0;
}
