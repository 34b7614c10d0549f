// What a command line asks for: a run or a preview and how, or a text in its place. Plain
// data, made by the command line (command_line.h) and carried out by run/request
// (run_request.h; info_text.h for the texts).
#ifndef ACCREDATE_RUN_COMMAND_LINE_REQUEST_H_
#define ACCREDATE_RUN_COMMAND_LINE_REQUEST_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace accredate::run {

enum class InfoKind : std::uint8_t { help, version, explanation };

// A text on the standard output in place of a run; for an explanation, of `error`.
struct InfoRequest {
  InfoKind kind = InfoKind::help;
  int error = 0;
  friend bool operator==(const InfoRequest&, const InfoRequest&) = default;
};

enum class PreviewMode : std::uint8_t { dry_run, check };
enum class PreviewFormat : std::uint8_t { text, json };

// What a user reads for a preview of `mode`: "dry run" or "check".
constexpr std::string_view name_of(PreviewMode mode) {
  return mode == PreviewMode::check ? "check" : "dry run";
}

// A preview (run/preview/preview.h) in place of a run.
struct PreviewRequest {
  PreviewMode mode = PreviewMode::dry_run;
  std::optional<platform::Date> as_of;  // the date to take in place of today's
  PreviewFormat format = PreviewFormat::text;
  friend bool operator==(const PreviewRequest&, const PreviewRequest&) = default;
};

// A run, or a preview, in the folder that -C names (the current folder when none).
struct RunRequest {
  std::optional<PreviewRequest> preview;  // none: a run
  std::optional<std::string> folder;
  bool verbose = false;
  std::optional<std::string> log = std::nullopt;  // the file to append the run's line to
  friend bool operator==(const RunRequest&, const RunRequest&) = default;
};

}  // namespace accredate::run

#endif  // ACCREDATE_RUN_COMMAND_LINE_REQUEST_H_
