#include "run/request/run_account.h"

#include <algorithm>

#include "rt/shown_bytes.h"

namespace accredate::run {
namespace {

bool continues_a_character(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The folder quoted, with `left_out` bytes (at most all of them) taken from the middle of
// its path, and saying so: more when that would cut a UTF-8 character, which is left out
// whole, so that what stands still reads as letters.
std::string shown_folder(std::string_view folder, std::size_t left_out) {
  if (left_out == 0) return rt::shown_name(folder);
  left_out = std::min(left_out, folder.size());
  std::size_t head = (folder.size() - left_out) / 2;
  std::size_t tail = head + left_out;
  while (head > 0 && continues_a_character(folder[head])) --head;
  while (tail < folder.size() && continues_a_character(folder[tail])) ++tail;
  return rt::shown_name(folder.substr(0, head)) + " (" + std::to_string(tail - head) +
         " bytes of the path left out) " + rt::shown_name(folder.substr(tail));
}

// What ran, and where.
std::string what_and_where(const std::optional<PreviewRequest>& preview, std::string_view folder,
                           std::size_t left_out) {
  const std::string_view what = preview ? name_of(preview->mode) : "run";
  return std::string(what) + " in " + shown_folder(folder, left_out);
}

}  // namespace

std::string folder_of_account(platform::Platform& platform, const RunRequest& request,
                              bool entered) {
  if (std::optional<std::string> path = platform.current_folder_path()) return std::move(*path);
  // Until the requested folder is entered the run is still in the folder it started from, so "."
  // is the true name.
  return entered && request.folder ? *request.folder : ".";
}

std::string account_of(const std::optional<PreviewRequest>& preview, std::string_view folder,
                       const PassAccount& account, AccountReader reader, std::size_t left_out) {
  CountWords words = reader == AccountReader::log ? CountWords::logged_run : CountWords::run;
  if (preview) words = CountWords::preview;
  return what_and_where(preview, folder, left_out) + ", date taken " +
         account.date_taken.value_or("none") + ": " + counts_text(account.tally.counts(), words);
}

std::string account_of_refusal(const std::optional<PreviewRequest>& preview,
                               std::string_view folder, const Refusal& refusal,
                               std::size_t left_out) {
  return what_and_where(preview, folder, left_out) + ": not run: " + refusal.reason;
}

}  // namespace accredate::run
