// The listing of a preview as one JSON document, written record by record as the pass
// goes, so that it never has to be held whole:
//
//   {"records": [
//   {"record": 1, "description": "LOAN INTEREST", "amount": "  850.00",
//    "entry_date": {"before": "02-05-2025", "after": "04-05-2026"},
//    "entry_date_text": {"before": "05 FEB 25", "after": "05 APR 26"},
//    "change": "would change", "no_such_day": false, "earlier_than_held": false,
//    "months_skipped": 13},
//   ...
//   ],
//   "summary": {"records_in_the_pass": 1, "would_change": 1, "would_be_added": 0,
//    "days_not_in_their_month": 0, "earlier_than_held": 0, "skipping_months": 1,
//    "file_would_be_created": false, "records_past_the_count": 0, "count_text": "1",
//    "ran": "dry run", "folder": "/srv/books", "date_taken": "2026-04-10",
//    "format_version": 1}}
//
// (each record's object and the summary on one line). A record says what the text
// listing's line says (preview_listing.h): "change" is "unchanged", "would change" or
// "would be added"; "months_skipped" is 0 without that warning; "description" is the description
// field without its trailing blanks, "amount" the amount field as it stands.
// "file_would_be_created" says whether a run would create ACCAUTO.DAT; "records_past_the_count" how
// many records of ACCAUTO.DAT lie after the last of the pass; "count_text" is the count as
// ACCMST.DAT writes it. What the document is about follows: "ran" ("dry run" or "check"), "folder"
// (the folder's path, as the account names it: run/request/run_account.h), "date_taken"
// (YYYY-MM-DD) and "format_version", kJsonFormatVersion. A version only grows, and only
// with members added: every member keeps its name and meaning.
//
// "folder" holds the name's characters (rt::append_json_name). Every other string is a JSON
// string of the field's bytes, one character a byte: printable
// ASCII (0x20 to 0x7E) as it is, except that " and \ are written \" and \\; every other
// byte as \u00HH with two lower-case hex digits. A byte b is so the character U+00bb, and
// encoding a string as ISO 8859-1 (Latin-1) gives the field's exact bytes back. The
// document is ASCII.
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
