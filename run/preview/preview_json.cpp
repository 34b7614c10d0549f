/*
 * Writes the JSON document of a preview in pieces: one call a record, then a call that closes the
 * list and adds the summary. The begun_ flag joins the pieces by choosing between the document's
 * opening and a separator, so they have to be printed in the order they are made, with end() last.
 */
#include "run/preview/preview_json.h"

#include <cstdint>
#include <utility>

#include "rt/shown_bytes.h"

namespace accredate::run {
namespace {

constexpr std::string_view kBegin = "{\"records\": [\n";
// JSON's escape takes four hex digits; with 00 given, two are left for the value of one byte.
constexpr std::string_view kByteEscape = "\\u00";

// The members of one JSON object, appended to `out` in the order they are given.
class Object {
 public:
  explicit Object(std::string& out) : out_(out) { out_ += '{'; }
  Object& number(std::string_view name, std::uint64_t n) { return raw(name, std::to_string(n)); }
  Object& flag(std::string_view name, bool flag) { return raw(name, flag ? "true" : "false"); }
  Object& bytes(std::string_view name, std::string_view bytes) {
    rt::append_quoted(key(name), bytes, kByteEscape);
    return *this;
  }
  Object& folder(std::string_view name, std::string_view folder) {
    rt::append_json_name(key(name), folder);  // a name's characters, not its bytes
    return *this;
  }
  Object& before_after(std::string_view name, std::string_view before, std::string_view after) {
    // The key has to go out first, because the inner Object writes its brace to the same string as
    // soon as it is made. It has its own first_, so its first member gets no comma.
    key(name);
    Object(out_).bytes("before", before).bytes("after", after).close();
    return *this;
  }
  void close() { out_ += '}'; }

 private:
  Object& raw(std::string_view name, std::string_view text) {
    key(name) += text;
    return *this;
  }
  std::string& key(std::string_view name) {
    out_ += std::exchange(first_, false) ? "\"" : ", \"";
    return out_.append(name) += "\": ";
  }

  std::string& out_;
  bool first_ = true;
};

}  // namespace

std::string_view JsonListing::record(const StampedEntry& entry, const EntryVerdict& verdict) {
  // The comma comes before a record, not after it, as no record knows whether another follows. The
  // buffer is overwritten, so the view returned holds only until the next call.
  buffer_.assign(begun_ ? ",\n" : kBegin);
  begun_ = true;
  Object(buffer_)
      .number("record", static_cast<std::uint64_t>(entry.record_number))
      .bytes("description", description_of(entry))
      .bytes("amount", entry.amount)
      .before_after("entry_date", entry.before.date(), entry.after.date())
      .before_after("entry_date_text", entry.before.date_text(), entry.after.date_text())
      .bytes("change", name_of(verdict.change))
      .flag("no_such_day", verdict.no_such_day)
      .flag("earlier_than_held", verdict.held.earlier)
      .number("months_skipped", static_cast<std::uint64_t>(verdict.held.months_skipped))
      .close();
  return buffer_;
}

std::string JsonListing::end(const PassCounts& counts, const JsonAbout& about) const {
  // Without records the opening is still owed; adding it here gives an empty list in a whole
  // document.
  std::string out(begun_ ? "\n" : kBegin);
  out += "],\n\"summary\": ";
  Object(out)
      .number("records_in_the_pass", counts.records)
      .number("would_change", counts.changed)
      .number("would_be_added", counts.added)
      .number("days_not_in_their_month", counts.days_not_in_month)
      .number("earlier_than_held", counts.earlier_than_held)
      .number("skipping_months", counts.skipping_months)
      .flag("file_would_be_created", counts.file_missing)
      .number("records_past_the_count", counts.past_the_count)
      .bytes("count_text", counts.count_text.value_or(""))
      .bytes("ran", name_of(about.mode))
      .folder("folder", about.folder)
      .bytes("date_taken", about.date_taken)
      .number("format_version", kJsonFormatVersion)
      .close();
  return out + "}\n";
}

}  // namespace accredate::run
