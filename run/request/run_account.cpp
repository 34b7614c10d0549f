#include "run/request/run_account.h"

#include "rt/shown_bytes.h"

namespace accredate::run {
namespace {

// What ran, and where.
std::string what_and_where(const RunRequest& request, std::string_view folder) {
  std::string_view what = "run";
  if (request.preview) what = request.preview->mode == PreviewMode::check ? "check" : "dry run";
  return std::string(what) + " in " + rt::shown_bytes(folder);
}

// The counts of a run, in the words of a preview's summary.
std::string run_counts(const PreviewCounts& counts) {
  return "records in the pass: " + std::to_string(counts.records) +
         ", changed: " + std::to_string(counts.changed) +
         ", added: " + std::to_string(counts.added) +
         ", days not in their month: " + std::to_string(counts.days_not_in_month);
}

// Two digits, from 00.
std::string two_digits(int value) {
  return std::string(value < 10 ? "0" : "") + std::to_string(value);
}

}  // namespace

std::string folder_of_account(platform::Platform& platform, const RunRequest& request,
                              bool entered) {
  if (std::optional<std::string> path = platform.current_folder_path()) return std::move(*path);
  return entered && request.folder ? *request.folder : ".";
}

std::string account_of(const RunRequest& request, std::string_view folder,
                       const PassAccount& account) {
  std::string text = what_and_where(request, folder) + ", date taken " +
                     account.date_taken.value_or("none") + ": ";
  if (request.preview) {
    std::string summary = account.tally.summary_line();
    summary.pop_back();  // its line break
    return text + summary;
  }
  return text + run_counts(account.tally.counts());
}

std::string account_of_refusal(const RunRequest& request, std::string_view folder,
                               std::string_view refusal) {
  constexpr std::string_view kPrefix = "accredate: ";
  if (refusal.starts_with(kPrefix)) refusal.remove_prefix(kPrefix.size());
  return what_and_where(request, folder) +
         ": not run: " + std::string(refusal.substr(0, refusal.find('\n')));
}

std::string log_line(const platform::LocalTime& began, std::string_view account, int status,
                     const std::optional<rt::RunError>& error) {
  const platform::Date& date = began.date;
  std::string line = std::to_string(date.year) + "-" + two_digits(date.month) + "-" +
                     two_digits(date.day) + " " + two_digits(began.hour) + ":" +
                     two_digits(began.minute) + ":" + two_digits(began.second) + " ";
  line += account;
  line += "; exit status " + std::to_string(status);
  if (error) {
    line += ", error " + std::to_string(error->number) + " at site " +
            std::to_string(rt::site_number(error->site));
  }
  return line + "\n";
}

}  // namespace accredate::run
