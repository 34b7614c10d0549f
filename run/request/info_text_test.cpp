#include "run/request/info_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "run/errors/error_catalogue.h"

namespace accredate::run {
namespace {

std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  for (std::string_view rest = text; !rest.empty();) {
    const std::size_t end = rest.find('\n');
    EXPECT_NE(end, std::string_view::npos) << "every line ends: " << text;
    lines.push_back(rest.substr(0, end));
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  return lines;
}

// The version text in the form GNU tools give it: name and version, the copyright line,
// the licence and the absence of warranty, each on a line of its own.
TEST(InfoText, VersionNamesTheCopyrightAndTheLicence) {
  const std::string text = info_text({InfoKind::version});
  const std::vector<std::string_view> lines = lines_of(text);
  ASSERT_EQ(lines.size(), 5u) << text;
  const std::string_view version = lines[0].substr(std::min(lines[0].size(), sizeof "accredate"));
  EXPECT_TRUE(lines[0].starts_with("accredate ") && !version.empty() &&
              version.find_first_not_of("0123456789.") == std::string_view::npos &&
              std::count(version.begin(), version.end(), '.') == 2)
      << lines[0];
  EXPECT_TRUE(lines[1].starts_with("Copyright (c) ") &&
              lines[1].ends_with(" the accredate developers"))
      << lines[1];
  EXPECT_TRUE(lines[2].starts_with("License MIT: <https://") && lines[2].ends_with(">."))
      << lines[2];
  EXPECT_TRUE(lines[3].starts_with("This is free software: ")) << lines[3];
  EXPECT_TRUE(lines[4].starts_with("There is NO WARRANTY, ")) << lines[4];
}

// The help made from the table of options: the usage lines wrapped, the words of each
// option from one column, and the standard streams named as each host names them.
TEST(InfoText, HelpLinesAreLaidOutFromTheTable) {
  const std::string help = info_text({InfoKind::help});
  for (const std::string_view line : lines_of(help)) {
    EXPECT_FALSE(line.ends_with(' ')) << '"' << line << '"';
  }
  EXPECT_TRUE(
      help.starts_with("Usage: accredate [-C DIR] [-v] [--log FILE]\n"
                       "       accredate [-C DIR] [-v] [--log FILE] --dry-run "
                       "[--as-of YYYY-MM-DD]\n"
                       "                 [--format text|json]\n"))
      << help;
  EXPECT_NE(help.find("\n       accredate --help | -h | /? | --version\n\n"), std::string::npos);
  EXPECT_NE(help.find("\n  --explain N prints what error N means"), std::string::npos);
  EXPECT_NE(help.find("\n  -v, --verbose\n              after a run, prints"), std::string::npos);
#ifdef _WIN32
  EXPECT_EQ(help.find("/dev/"), std::string::npos) << "Windows has no /dev";
  EXPECT_NE(help.find("FILE - is the standard\n              output\n"), std::string::npos);
#else
  EXPECT_NE(help.find("output, and /dev/stdout and /dev/stderr are the streams\n"),
            std::string::npos);
#endif
}

TEST(InfoText, ExplanationIsTheCataloguesOwn) {
  const ErrorEntry& entry = *find_error(53);
  EXPECT_EQ(info_text({InfoKind::explanation, 53}), explanation(entry));
}

}  // namespace
}  // namespace accredate::run
