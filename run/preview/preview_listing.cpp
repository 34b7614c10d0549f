/*
 * Turns a stamped record and its verdict into one line of text, working from the arguments alone.
 * The JSON listing uses description_of() too, so both listings trim a description alike.
 */
#include "run/preview/preview_listing.h"

#include "rt/shown_bytes.h"

namespace accredate::run {

std::string_view description_of(const StampedEntry& entry) {
  // Only spaces are trimmed: 24 blanks give an empty view, while 24 zero bytes stay whole. The
  // view still points into the record buffer and lasts no longer than the entry's own.
  std::string_view description = entry.description;
  while (!description.empty() && description.back() == ' ') description.remove_suffix(1);
  return description;
}

std::string record_line(const StampedEntry& entry, const EntryVerdict& verdict) {
  std::string line = "record " + std::to_string(entry.record_number);
  line += ": entry_date " + rt::shown_bytes(entry.before.date());
  line += " -> " + rt::shown_bytes(entry.after.date());
  line += ", entry_date_text " + rt::shown_bytes(entry.before.date_text());
  line += " -> " + rt::shown_bytes(entry.after.date_text());
  line += ", ";
  line += name_of(verdict.change);
  if (verdict.no_such_day) line += ", no such day";
  if (verdict.held.earlier) line += ", earlier than held";
  if (verdict.held.months_skipped > 0) {
    line += ", " + std::to_string(verdict.held.months_skipped) +
            (verdict.held.months_skipped == 1 ? " month skipped" : " months skipped");
  }
  line += ", description " + rt::shown_bytes(description_of(entry));
  line += '\n';
  return line;
}

}  // namespace accredate::run
