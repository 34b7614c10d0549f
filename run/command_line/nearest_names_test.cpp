#include "run/command_line/nearest_names.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace accredate::run {
namespace {

using Names = std::vector<std::string_view>;

TEST(NearestNames, TheSameThenABeginningThenTheFewestEdits) {
  const Names names = {"dry-run", "check", "directory", "verbose", "version", "log", "as-of"};
  struct Case {
    std::string_view typed;
    Names expected;
  };
  const Case cases[] = {
      {"check", {"check"}},
      {"DRY-RUN", {"dry-run"}},  // ASCII case aside
      {"dry", {"dry-run"}},
      {"d", {"dry-run", "directory"}},
      {"ver", {"verbose", "version"}},
      {"dryrun", {"dry-run"}},   // a byte left out
      {"chek", {"check"}},       // and another
      {"cheeck", {"check"}},     // one too many
      {"chcek", {"check"}},      // two swapped
      {"verbsoe", {"verbose"}},  // not version, three edits away
      {"dyr-rn", {"dry-run"}},   // two edits
      {"asof", {"as-of"}},       // a short name, one edit
      {"lg", {"log"}},
      {"lgo", {"log"}},
      {"foo", {}},         // two edits from a name of 3 bytes
      {"check-only", {}},  // a real name with more after it is not near
      {"quiet", {}},
      {"", {}},
      {"dry-run-x", {"dry-run"}},  // two bytes too many
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(nearest_names(c.typed, names), c.expected);
  }
}

}  // namespace
}  // namespace accredate::run
