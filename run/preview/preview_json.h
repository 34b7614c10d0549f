// A preview's listing as one JSON document ("records", then "summary"; doc/previews.md),
// written record by record and never held whole, each object on a line of its own.
// kJsonFormatVersion only grows, and only with members added: every member keeps its name
// and meaning.
#ifndef ACCREDATE_RUN_PREVIEW_PREVIEW_JSON_H_
#define ACCREDATE_RUN_PREVIEW_PREVIEW_JSON_H_

#include <string>
#include <string_view>

#include "run/command_line/request.h"
#include "run/pass/entry_pass.h"
#include "run/preview/preview_listing.h"

namespace accredate::run {

inline constexpr int kJsonFormatVersion = 1;

// What a document is about: the preview that made it, the folder and the date taken.
struct JsonAbout {
  PreviewMode mode;
  std::string_view folder;
  std::string_view date_taken;
};

class JsonListing {
 public:
  // The bytes that add `entry` to the document: the document's beginning before the
  // first record, a separator before every other, then the record's object. Valid until
  // the next call.
  std::string_view record(const StampedEntry& entry, const EntryVerdict& verdict);
  // The bytes that end the document (and begin it when there was no record): the summary
  // of `counts` and `about`, with the document's closing brace and a line break.
  std::string end(const PassCounts& counts, const JsonAbout& about) const;

 private:
  bool begun_ = false;
  std::string buffer_;  // one record's bytes, its room kept from record to record
};

}  // namespace accredate::run

#endif  // ACCREDATE_RUN_PREVIEW_PREVIEW_JSON_H_
