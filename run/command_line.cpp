#include "run/command_line.h"

#ifndef ACCREDATE_VERSION
#define ACCREDATE_VERSION "unknown"
#endif

namespace accredate::run {
namespace {

constexpr std::string_view kHelp =
    "Usage: accredate [--help | --version]\n"
    "\n"
    "Brings the dates of the automatic entries in ACCAUTO.DAT up to date: each entry\n"
    "is stamped with the most recent month in which its day of the month has been\n"
    "reached, in its MM-DD-YYYY and DD MON YY date fields; every other byte is kept.\n"
    "The number of entries to process is the seventh value of ACCMST.DAT, which is\n"
    "only read. Both files are opened in the current directory; ACCAUTO.DAT is\n"
    "created, empty, when it is missing.\n"
    "\n"
    "A run asks nothing and writes nothing when it succeeds, and exits with status 0.\n"
    "A failure ends it with a one-line report on standard error, such as\n"
    "\"Error 53  at pgm-ctr: 30 \", and exits with the error number (53 here).\n"
    "See accredate(1) for every error number and site.\n";

}  // namespace

std::optional<std::string> informational_text(std::span<const std::string_view> args) {
  for (const std::string_view arg : args) {
    if (arg == "--help") return std::string(kHelp);
    if (arg == "--version") return std::string("accredate ") + ACCREDATE_VERSION + "\n";
  }
  return std::nullopt;
}

}  // namespace accredate::run
