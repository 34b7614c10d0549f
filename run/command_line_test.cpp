/*
 * Hands lists of arguments to read_command_line and checks which alternative the returned Command
 * holds: InfoText, PlainRun, PreviewRequest or Refusal. The tests go through read, or through
 * answer_of where only the text of an answer matters. Previews and refusals are tables of cases,
 * with the kind of result asserted before its contents are compared. No test opens a file or
 * starts a run, so what is checked here is the reading of the arguments alone.
 */
#include "run/command_line.h"

#include <gtest/gtest.h>

#include <regex>
#include <vector>

namespace accredate::run {
namespace {

// Takes a vector so that a test can write its arguments as a braced list. The vector is gone after
// the call, but its views point to string literals, which last for the whole program.
Command read(std::vector<std::string_view> args) { return read_command_line(args); }

// Gives an empty string for any result but InfoText, so that a wrong kind of result fails the
// caller's starts_with or regex check instead of throwing from std::get.
std::string answer_of(std::vector<std::string_view> args) {
  const Command command = read(std::move(args));
  return std::holds_alternative<InfoText>(command) ? std::get<InfoText>(command).text : "";
}

TEST(CommandLine, HelpAndVersionAnswerWhateverElseIsGiven) {
  EXPECT_TRUE(answer_of({"--help"}).starts_with("Usage: accredate"));
  EXPECT_TRUE(answer_of({"extra", "--version"}).starts_with("accredate 1."));
  // With both options given in this order, the version is the one answered.
  EXPECT_TRUE(answer_of({"--version", "--help"}).starts_with("accredate 1."));
  // An answer wins even over a command line that would be refused.
  EXPECT_TRUE(answer_of({"--as-of", "junk", "--bogus", "--help"}).starts_with("Usage:"));
}

// The version text in the form GNU tools give it: name and version, the copyright line,
// the licence and the absence of warranty, each on a line of its own.
TEST(CommandLine, VersionNamesTheCopyrightAndTheLicence) {
  const std::string text = answer_of({"--version"});
  // regex_match has to account for the whole text, and '.' does not match a newline, so an extra
  // line, a missing one or a lost final newline fails the test.
  EXPECT_TRUE(
      std::regex_match(text, std::regex("accredate [0-9]+\\.[0-9]+\\.[0-9]+\n"
                                        "Copyright \\(c\\) [0-9]{4} the accredate developers\n"
                                        "License MIT: <https://[^>]+>\\.\n"
                                        "This is free software: .*\n"
                                        "There is NO WARRANTY, .*\n")))
      << text;
}

// A lone "-" and a lone "--" count as arguments, not as options, and "help" without its dashes
// asks for nothing. Contrast "-n" and "-x" among the refusals below.
TEST(CommandLine, ArgumentsThatAreNotOptionsAreIgnoredByARun) {
  for (const auto& args : std::vector<std::vector<std::string_view>>{
           {}, {"ACCAUTO.DAT", "help"}, {"--"}, {"-", "/Q"}}) {
    EXPECT_TRUE(std::holds_alternative<PlainRun>(read(args))) << args.size();
  }
}

TEST(CommandLine, PreviewsTheirDatesAndFormats) {
  struct Case {
    std::vector<std::string_view> args;
    PreviewRequest expected;
  };
  // An expected value that leaves out its format gets PreviewFormat::text from the member's
  // default. The cases show that order does not matter, that a value may follow its option or be
  // joined to it by '=', and that --check may be repeated. The dates cover the edges: 29 February
  // in 2024 (divisible by 4) and in 2000 (divisible by 400), and the years 1 and 9999.
  const Case cases[] = {
      {{"--dry-run"}, {PreviewMode::dry_run, std::nullopt}},
      {{"--check"}, {PreviewMode::check, std::nullopt}},
      {{"--check", "--check", "extra"}, {PreviewMode::check, std::nullopt}},
      {{"--dry-run", "--as-of", "2027-01-01"}, {PreviewMode::dry_run, platform::Date{2027, 1, 1}}},
      {{"--as-of=2024-02-29", "--check"}, {PreviewMode::check, platform::Date{2024, 2, 29}}},
      {{"--as-of", "2000-02-29", "--dry-run"}, {PreviewMode::dry_run, platform::Date{2000, 2, 29}}},
      {{"--check", "--as-of", "0001-12-31"}, {PreviewMode::check, platform::Date{1, 12, 31}}},
      {{"--check", "--as-of", "9999-12-31"}, {PreviewMode::check, platform::Date{9999, 12, 31}}},
      {{"--dry-run", "--format=json"}, {PreviewMode::dry_run, std::nullopt, PreviewFormat::json}},
      {{"--format", "json", "--check"}, {PreviewMode::check, std::nullopt, PreviewFormat::json}},
      {{"--check", "--format=text"}, {PreviewMode::check, std::nullopt, PreviewFormat::text}},
      {{"--format", "json", "--as-of=2027-01-01", "--dry-run"},
       {PreviewMode::dry_run, platform::Date{2027, 1, 1}, PreviewFormat::json}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const Command command = read(c.args);
    // ASSERT, not EXPECT: std::get below would throw on another alternative. A failure here ends
    // the test, so the cases after it are not tried.
    ASSERT_TRUE(std::holds_alternative<PreviewRequest>(command));
    EXPECT_EQ(std::get<PreviewRequest>(command), c.expected);
  }
}

TEST(CommandLine, RefusalsSayWhyAndPointToTheHelp) {
  struct Case {
    std::vector<std::string_view> args;
    std::string_view message;
  };
  // Some cases could be refused on more than one ground and so fix which is told. In "--check
  // --as-of --dry-run" the last argument is not taken as the date, and the missing date is
  // reported, not the clash of the two previews. "--format=" has a value, an empty one, and is
  // refused as a wrong value, while a bare "--format" is refused for having none. 2026-02-29 and
  // 1900-02-29 fail because neither year is a leap year: 1900 is divisible by 100 but not by 400.
  const Case cases[] = {
      {{"--dryrun"}, "accredate: unknown option '--dryrun'\n"},
      {{"--check", "--verbose"}, "accredate: unknown option '--verbose'\n"},
      {{"-n"}, "accredate: unknown option '-n'\n"},
      {{"ACCAUTO.DAT", "-x"}, "accredate: unknown option '-x'\n"},
      {{"--check", "--as-of", "--dry-run"},
       "accredate: --as-of needs a date, written YYYY-MM-DD\n"},
      {{"--dry-run", "--check"}, "accredate: --dry-run and --check cannot be used together\n"},
      {{"--as-of", "2026-12-01"},
       "accredate: --as-of needs --dry-run or --check: a run always takes today's date\n"},
      {{"--check", "--as-of"}, "accredate: --as-of needs a date, written YYYY-MM-DD\n"},
      {{"--check", "--as-of", "2026-12-01", "--as-of=2026-12-02"},
       "accredate: --as-of is given more than once\n"},
      {{"--check", "--as-of", "2026-02-29"},
       "accredate: --as-of takes a date written YYYY-MM-DD, not '2026-02-29'\n"},
      {{"--check", "--as-of=1900-02-29"},
       "accredate: --as-of takes a date written YYYY-MM-DD, not '1900-02-29'\n"},
      {{"--format=json"}, "accredate: --format needs --dry-run or --check: a run prints nothing\n"},
      {{"--format", "text"},
       "accredate: --format needs --dry-run or --check: a run prints nothing\n"},
      {{"--dry-run", "--format=xml"}, "accredate: --format takes text or json, not 'xml'\n"},
      {{"--dry-run", "--format=JSON"}, "accredate: --format takes text or json, not 'JSON'\n"},
      {{"--dry-run", "--format="}, "accredate: --format takes text or json, not ''\n"},
      {{"--check", "--format"}, "accredate: --format needs text or json\n"},
      {{"--check", "--format", "--dry-run"}, "accredate: --format needs text or json\n"},
      {{"--check", "--format=json", "--format", "text"},
       "accredate: --format is given more than once\n"},
      {{"--check", "--formats=json"}, "accredate: unknown option '--formats=json'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const Command command = read(c.args);
    ASSERT_TRUE(std::holds_alternative<Refusal>(command));
    // Each message is compared in full. The line that points to the help is the same for all, so
    // it is added here and left out of the table.
    EXPECT_EQ(std::get<Refusal>(command).message,
              std::string(c.message) + "See 'accredate --help'.\n");
  }
  // Dates that are not dates, each refused.
  for (const std::string_view date :
       {"2026-04-31", "2026-13-01", "2026-00-10", "2026-01-00", "0000-01-01", "26-12-01",
        "2026/12/01", "2026-1-01", "2026-12-1 ", "+026-12-01", "2026-12-0a", ""}) {
    // The odd ones guard against a loose reading of numbers: "2026-12-1 " and "+026-12-01" have
    // the right length and hyphens in the right places, yet hold a blank or a sign where a digit
    // belongs. Year 0000 is refused, although 0001 is accepted above.
    SCOPED_TRACE(date);
    // --dry-run is given so that the refusal cannot come from --as-of standing without a preview.
    // Just the kind of result is checked, not its message.
    const std::vector<std::string_view> args = {"--dry-run", "--as-of", date};
    EXPECT_TRUE(std::holds_alternative<Refusal>(read(args)));
  }
}

}  // namespace
}  // namespace accredate::run
