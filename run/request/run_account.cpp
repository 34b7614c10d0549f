#include "run/request/run_account.h"

#include "rt/shown_bytes.h"

namespace accredate::run {
namespace {

// What ran, and where.
std::string what_and_where(const std::optional<PreviewRequest>& preview, std::string_view folder) {
  std::string_view what = "run";
  if (preview) what = preview->mode == PreviewMode::check ? "check" : "dry run";
  return std::string(what) + " in " + rt::shown_name(folder);
}

}  // namespace

std::string folder_of_account(platform::Platform& platform, const RunRequest& request,
                              bool entered) {
  if (std::optional<std::string> path = platform.current_folder_path()) return std::move(*path);
  return entered && request.folder ? *request.folder : ".";
}

std::string account_of(const std::optional<PreviewRequest>& preview, std::string_view folder,
                       const PassAccount& account) {
  return what_and_where(preview, folder) + ", date taken " + account.date_taken.value_or("none") +
         ": " +
         counts_text(account.tally.counts(), preview ? CountWords::preview : CountWords::run);
}

std::string account_of_refusal(const std::optional<PreviewRequest>& preview,
                               std::string_view folder, const Refusal& refusal) {
  return what_and_where(preview, folder) + ": not run: " + refusal.reason;
}

}  // namespace accredate::run
