#include "run/preview/preview_json.h"

#include <cstdint>

#include "rt/shown_bytes.h"

namespace accredate::run {
namespace {

constexpr std::string_view kBegin = "{\"records\": [\n";
constexpr std::string_view kByteEscape = "\\u00";

void append_number(std::string& out, std::uint64_t n) { out += std::to_string(n); }

void append_flag(std::string& out, bool flag) { out += flag ? "true" : "false"; }

// `"name": {"before": "...", "after": "..."}`
void append_before_after(std::string& out, std::string_view name, std::string_view before,
                         std::string_view after) {
  out += name;
  out += ": {\"before\": ";
  rt::append_quoted(out, before, kByteEscape);
  out += ", \"after\": ";
  rt::append_quoted(out, after, kByteEscape);
  out += '}';
}

}  // namespace

std::string_view JsonListing::record(const StampedEntry& entry, const EntryVerdict& verdict) {
  buffer_.assign(begun_ ? ",\n" : kBegin);
  begun_ = true;
  buffer_ += "{\"record\": ";
  append_number(buffer_, static_cast<std::uint64_t>(entry.record_number));
  buffer_ += ", \"description\": ";
  rt::append_quoted(buffer_, description_of(entry), kByteEscape);
  buffer_ += ", \"amount\": ";
  rt::append_quoted(buffer_, entry.amount, kByteEscape);
  buffer_ += ", ";
  append_before_after(buffer_, "\"entry_date\"", entry.before.date(), entry.after.date());
  buffer_ += ", ";
  append_before_after(buffer_, "\"entry_date_text\"", entry.before.date_text(),
                      entry.after.date_text());
  buffer_ += ", \"change\": ";
  rt::append_quoted(buffer_, name_of(verdict.change), kByteEscape);
  buffer_ += ", \"no_such_day\": ";
  append_flag(buffer_, verdict.no_such_day);
  buffer_ += ", \"earlier_than_held\": ";
  append_flag(buffer_, verdict.held.earlier);
  buffer_ += ", \"months_skipped\": ";
  append_number(buffer_, static_cast<std::uint64_t>(verdict.held.months_skipped));
  buffer_ += '}';
  return buffer_;
}

std::string JsonListing::end(const PassCounts& counts, const JsonAbout& about) const {
  std::string out(begun_ ? "\n" : kBegin);
  out += "],\n\"summary\": {\"records_in_the_pass\": ";
  append_number(out, counts.records);
  out += ", \"would_change\": ";
  append_number(out, counts.changed);
  out += ", \"would_be_added\": ";
  append_number(out, counts.added);
  out += ", \"days_not_in_their_month\": ";
  append_number(out, counts.days_not_in_month);
  out += ", \"earlier_than_held\": ";
  append_number(out, counts.earlier_than_held);
  out += ", \"skipping_months\": ";
  append_number(out, counts.skipping_months);
  out += ", \"file_would_be_created\": ";
  append_flag(out, counts.file_missing);
  out += ", \"records_past_the_count\": ";
  append_number(out, counts.past_the_count);
  out += ", \"count_text\": ";
  rt::append_quoted(out, counts.count_text.value_or(""), kByteEscape);
  out += ", \"ran\": ";
  rt::append_quoted(out, name_of(about.mode), kByteEscape);
  out += ", \"folder\": ";
  rt::append_json_name(out, about.folder);  // a name's characters, not its bytes
  out += ", \"date_taken\": ";
  rt::append_quoted(out, about.date_taken, kByteEscape);
  out += ", \"format_version\": ";
  append_number(out, kJsonFormatVersion);
  out += "}}\n";
  return out;
}

}  // namespace accredate::run
