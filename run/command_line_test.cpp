#include "run/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace accredate::run {
namespace {

std::optional<std::string> text_for(std::vector<std::string_view> args) {
  return informational_text(args);
}

TEST(CommandLine, HelpAndVersionAreAnsweredAnythingElseRuns) {
  EXPECT_FALSE(text_for({}));
  EXPECT_FALSE(text_for({"ACCAUTO.DAT", "-x", "help"}));
  ASSERT_TRUE(text_for({"--help"}));
  EXPECT_EQ(text_for({"--help"})->rfind("Usage: accredate", 0), 0u);
  ASSERT_TRUE(text_for({"extra", "--version"}));
  EXPECT_EQ(text_for({"extra", "--version"})->rfind("accredate 1.", 0), 0u);
  EXPECT_EQ(text_for({"--version", "--help"})->back(), '\n');
}

}  // namespace
}  // namespace accredate::run
