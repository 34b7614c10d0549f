#include "run/command_line/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "run/errors/error_catalogue.h"
#include "run/request/info_text.h"

namespace accredate::run {
namespace {

using Args = std::vector<std::string_view>;

// The folders that the command line's query finds, relative to the current folder.
bool names_a_folder(std::string_view name) {
  return name == "books" || name == "../books" || name == "/srv/books" || name == "/" ||
         name == "~x" ||    // a folder of that name, which a shell would not expand
         name == "/check";  // a machine may have it; "/check" still means --check
}

Command read(Args args) { return read_command_line(args, names_a_folder); }

// The text that `args` answer with; empty when they ask for none.
std::string answer_of(Args args) {
  const Command command = read(std::move(args));
  return std::holds_alternative<InfoRequest>(command) ? info_text(std::get<InfoRequest>(command))
                                                      : "";
}

// A refusal's reason and its hint, a line each, as the console shows them after the
// utility's name.
std::string reason_and_hint(const Refusal& refusal) { return refusal.reason + "\n" + refusal.hint; }

std::string refusal_of(Args args) {
  const Command command = read(std::move(args));
  return std::holds_alternative<Refusal>(command) ? reason_and_hint(std::get<Refusal>(command))
                                                  : "";
}

std::string refused(std::string_view why) { return std::string(why) + "\nSee 'accredate --help'."; }

// What a refusal's second line says in place of the help, when it can tell.
std::string refused(std::string_view why, std::string_view hint) {
  return std::string(why) + "\n" + std::string(hint);
}

TEST(CommandLine, HelpAndVersionAnswerWhateverElseIsGiven) {
  struct Case {
    Args args;
    std::string_view beginning;
  };
  const Case cases[] = {
      {{"--help"}, "Usage: accredate"},
      {{"-h"}, "Usage: accredate"},
      {{"/?"}, "Usage: accredate"},
      {{"extra", "--version"}, "accredate 1."},
      {{"--version", "--help"}, "accredate 1."},
      {{"-h", "--version"}, "Usage:"},
      // An answer wins even over a command line that would be refused or that names a
      // folder or an error.
      {{"--as-of", "junk", "--bogus", "--help"}, "Usage:"},
      {{"-C", "no such folder", "/?"}, "Usage:"},
      {{"-vh"}, "Usage:"},
      {{"-hv", "-x"}, "Usage:"},
      {{"\xE2\x80\x94"
        "dry-run",
        "-h"},
       "Usage:"},
      {{"--explain", "52", "-h"}, "Usage:"},
      {{"--explain=junk", "--version"}, "accredate 1."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    EXPECT_TRUE(answer_of(c.args).starts_with(c.beginning)) << answer_of(c.args);
  }
  const std::string help = answer_of({"--help"});
  EXPECT_EQ(answer_of({"-h"}), help);
  EXPECT_NE(help.find("--explain N"), std::string::npos) << "the help points to --explain";
  EXPECT_NE(help.find("-C DIR"), std::string::npos);
#ifdef _WIN32
  EXPECT_EQ(help.find("accredate(1)"), std::string::npos) << "Windows has no manual pages";
#endif
}

TEST(CommandLine, ExplainAnswersForEveryNumberTheUtilityReports) {
  EXPECT_TRUE(answer_of({"--explain", "53"}).starts_with("Error 53: most often, "));
  EXPECT_EQ(answer_of({"--explain=53"}), answer_of({"--explain", "53"}));
  EXPECT_EQ(answer_of({"--explain", "053"}), answer_of({"--explain", "53"}));
  EXPECT_EQ(answer_of({"--explain", "61", "--"}), answer_of({"--explain", "61"}));
  for (const ErrorEntry& entry : error_catalogue()) {
    if (entry.sites.empty()) continue;
    const std::string n = std::to_string(static_cast<int>(entry.number));
    EXPECT_TRUE(answer_of({"--explain", n}).starts_with("Error " + n + ": most often, ")) << n;
  }
}

TEST(CommandLine, RunsAndPreviewsWithTheirDatesAndFolders) {
  struct Case {
    Args args;
    RunRequest expected;
  };
  const auto in = [](std::string folder) { return std::optional<std::string>(std::move(folder)); };
  const PreviewRequest check{PreviewMode::check, std::nullopt};
  const Case cases[] = {
      {{"--dry-run"}, {PreviewRequest{PreviewMode::dry_run, std::nullopt}, std::nullopt}},
      {{"--check"}, {check, std::nullopt}},
      {{"--check", "--check"}, {check, std::nullopt}},
      {{"--check", "--"}, {check, std::nullopt}},
      {{"--dry-run", "--as-of", "2027-01-01"},
       {PreviewRequest{PreviewMode::dry_run, platform::Date{2027, 1, 1}}, std::nullopt}},
      {{"--as-of=2024-02-29", "--check"},
       {PreviewRequest{PreviewMode::check, platform::Date{2024, 2, 29}}, std::nullopt}},
      {{"--as-of", "2000-02-29", "--dry-run"},
       {PreviewRequest{PreviewMode::dry_run, platform::Date{2000, 2, 29}}, std::nullopt}},
      {{"--check", "--as-of", "0001-12-31"},
       {PreviewRequest{PreviewMode::check, platform::Date{1, 12, 31}}, std::nullopt}},
      {{"--check", "--as-of", "9999-12-31"},
       {PreviewRequest{PreviewMode::check, platform::Date{9999, 12, 31}}, std::nullopt}},
      {{"--dry-run", "--format=json"},
       {PreviewRequest{PreviewMode::dry_run, std::nullopt, PreviewFormat::json}, std::nullopt}},
      {{"--format", "json", "--check"},
       {PreviewRequest{PreviewMode::check, std::nullopt, PreviewFormat::json}, std::nullopt}},
      {{"--check", "--format=text"}, {check, std::nullopt}},
      {{"--format", "json", "--as-of=2027-01-01", "-C", "books", "--dry-run"},
       {PreviewRequest{PreviewMode::dry_run, platform::Date{2027, 1, 1}, PreviewFormat::json},
        in("books")}},
      // The folder, in each spelling, with a run and with either preview.
      {{"-C", "books"}, {std::nullopt, in("books")}},
      {{"--directory=books"}, {std::nullopt, in("books")}},
      {{"--directory", "/srv/books"}, {std::nullopt, in("/srv/books")}},
      {{"--check", "-C", "D:\\ACCOUNTS"}, {check, in("D:\\ACCOUNTS")}},
      {{"-C", "books", "--dry-run", "--as-of", "2027-01-01"},
       {PreviewRequest{PreviewMode::dry_run, platform::Date{2027, 1, 1}}, in("books")}},
      // The folder is taken as it is written, even one that looks like an option.
      {{"-C", "-x"}, {std::nullopt, in("-x")}},
      {{"--directory=--check"}, {std::nullopt, in("--check")}},
      {{"-C", "/?x"}, {std::nullopt, in("/?x")}},
      // Short options, together in one argument as getopt takes them.
      {{"-Cbooks"}, {std::nullopt, in("books")}},
      {{"-vC", "books"}, {std::nullopt, in("books"), true}},
      {{"-vCbooks", "--check"}, {check, in("books"), true}},
      {{"-Cv"}, {std::nullopt, in("v")}},
      {{"-Ch"}, {std::nullopt, in("h")}},
      {{"-vv", "-C", "-"}, {std::nullopt, in("-"), true}},
      // An option's value is the next argument, whatever it looks like, as getopt takes it;
      // a folder named "-h" is entered, not taken for the help.
      {{"-C", "-h"}, {std::nullopt, in("-h")}},
      {{"-C", "--check"}, {std::nullopt, in("--check")}},
      {{"-vC", "--", "--check"}, {check, in("--"), true}},
      {{"--log", "-h"}, {std::nullopt, std::nullopt, false, "-h"}},
      {{"--log", "--help"}, {std::nullopt, std::nullopt, false, "--help"}},
      {{"--log", "-", "-v"}, {std::nullopt, std::nullopt, true, "-"}},
      {{"--log=-C", "-C", "books"}, {std::nullopt, in("books"), false, "-C"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const Command command = read(c.args);
    ASSERT_TRUE(std::holds_alternative<RunRequest>(command)) << refusal_of(c.args);
    EXPECT_EQ(std::get<RunRequest>(command), c.expected);
  }
}

TEST(CommandLine, RefusalsSayWhyAndWhatWasProbablyMeant) {
  struct Case {
    Args args;
    std::string_view why;
    std::string_view hint = "See 'accredate --help'.";
  };
  const Case cases[] = {
      {{"--check", "--quiet"}, "unknown option \"--quiet\""},
      {{"-n"}, "unknown option \"-n\""},
      {{"-?"}, "unknown option \"-?\""},
      {{"--check", "-x"}, "unknown option \"-x\""},
      {{"-vx"}, "unknown option \"-vx\""},
      {{"-C="}, "unknown option \"-C=\""},
      {{"--check", "--as-of", "--dry-run"},
       "--as-of takes a date written YYYY-MM-DD, not \"--dry-run\""},
      {{"--dry-run", "--check"}, "--dry-run and --check cannot be used together"},
      {{"--as-of", "2026-12-01"},
       "--as-of needs --dry-run or --check: a run always takes today's date"},
      {{"--check", "--as-of"}, "--as-of needs a date, written YYYY-MM-DD"},
      {{"--check", "--as-of="}, "--as-of needs a date, written YYYY-MM-DD"},
      {{"--check", "--as-of", "2026-12-01", "--as-of=2026-12-02"},
       "--as-of is given more than once"},
      // A date written as it should be, but not in the calendar, is told apart.
      {{"--check", "--as-of", "2026-02-29"},
       "--as-of takes a day of the calendar, not \"2026-02-29\": February 2026 has days 01 "
       "to 28"},
      {{"--check", "--as-of=1900-02-29"},
       "--as-of takes a day of the calendar, not \"1900-02-29\": February 1900 has days 01 "
       "to 28"},
      {{"--check", "--as-of=2026-04-31"},
       "--as-of takes a day of the calendar, not \"2026-04-31\": April 2026 has days 01 to 30"},
      {{"--check", "--as-of=2026-12-00"},
       "--as-of takes a day of the calendar, not \"2026-12-00\": December 2026 has days 01 to "
       "31"},
      {{"--check", "--as-of=2026-13-01"},
       "--as-of takes a day of the calendar, not \"2026-13-01\": the months are 01 to 12"},
      {{"--check", "--as-of=0000-01-01"},
       "--as-of takes a day of the calendar, not \"0000-01-01\": the years are 0001 to 9999"},
      {{"--check", "--as-of=2026-1-011"},
       "--as-of takes a date written YYYY-MM-DD, not \"2026-1-011\""},
      {{"--format=json"}, "--format needs --dry-run or --check: a run prints nothing"},
      {{"--format", "text"}, "--format needs --dry-run or --check: a run prints nothing"},
      {{"--dry-run", "--format=xml"}, "--format takes text or json, not \"xml\""},
      {{"--dry-run", "--format=JSON"}, "--format takes text or json, not \"JSON\""},
      {{"--dry-run", "--format="}, "--format needs text or json"},
      {{"--check", "--format"}, "--format needs text or json"},
      {{"--check", "--format", "--dry-run"}, "--format takes text or json, not \"--dry-run\""},
      {{"--check", "--format=json", "--format", "text"}, "--format is given more than once"},
      // The folder: once, and named.
      {{"-C", "a", "--directory=b"}, "-C (--directory) is given more than once"},
      {{"-C", "a", "-C", "a"}, "-C (--directory) is given more than once"},
      {{"-Ca", "-vCb"}, "-C (--directory) is given more than once"},
      {{"-vC"}, "-C (--directory) needs a folder"},
      {{"-C"}, "-C (--directory) needs a folder"},
      {{"--directory"}, "-C (--directory) needs a folder"},
      {{"--directory="}, "-C (--directory) needs a folder"},
      {{"--directory", ""}, "-C (--directory) needs a folder"},
      // A dash other than "-": each dash that UTF-8 has, shown as itself, and the en and em
      // dash of a Windows code page (0x96, 0x97), pasted as bytes that are not UTF-8; the
      // hint is the option that the rest of the argument names, or is near.
      {{"\xE2\x80\x94"
        "dry-run"},
       "unknown option \"\xE2\x80\x94"
       "dry-run\": an option begins with \"-\"",
       "Did you mean --dry-run?"},
      {{"--check",
        "\xE2\x80\x93"
        "as-of=2026-01-01"},
       "unknown option \"\xE2\x80\x93"
       "as-of=2026-01-01\": an option begins with \"-\"",
       "Did you mean --as-of?"},
      {{"\xE2\x80\x90\xE2\x80\x90"
        "chek"},
       "unknown option \"\xE2\x80\x90\xE2\x80\x90"
       "chek\": an option begins with \"-\"",
       "Did you mean --check?"},
      {{"\xE2\x80\x90"}, "unknown option \"\xE2\x80\x90\": an option begins with \"-\""},
      {{"\xE2\x80\x95x"}, "unknown option \"\xE2\x80\x95x\": an option begins with \"-\""},
      {{"\xE2\x88\x92v"},
       "unknown option \"\xE2\x88\x92v\": an option begins with \"-\"",
       "Did you mean -v?"},
      {{"\xE2\x88\x92"
        "C",
        "books"},
       "unknown option \"\xE2\x88\x92"
       "C\": an option begins with \"-\"",
       "Did you mean -C?"},
      {{"\x96"
        "check"},
       "unknown option \"\\x96check\": an option begins with \"-\"",
       "Did you mean --check?"},
      {{"\x97\x97"
        "dry-run"},
       "unknown option \"\\x97\\x97dry-run\": an option begins with \"-\"",
       "Did you mean --dry-run?"},
      // What a refused argument holds reaches the console escaped, never as it stands.
      {{"-\x1B]0;x\a\r\nError 0  at pgm-ctr: 0 "},
       R"(unknown option "-\x1b]0;x\x07\x0d\x0aError 0  at pgm-ctr: 0 ")"},
      // A backslash stands as typed; a quote is escaped, so that no name ends its quotes.
      {{"--\"quoted\\"}, R"(unknown option "--\"quoted\")"},
      {{"--C:\\Books\\Acme"}, R"(unknown option "--C:\Books\Acme")"},
      // Letters of another script are shown as letters, but the three bytes of a lone
      // surrogate (which a Windows argument may hold) byte by byte, as are the controls
      // that turn the direction of the text.
      {{"--\xD0\xBB\xED\xA0\x80"}, "unknown option \"--\xD0\xBB\\xed\\xa0\\x80\""},
      {{"--\xE2\x80\xAEkcehc"}, R"(unknown option "--\xe2\x80\xaekcehc")"},
      {{"--dry-run", "--as-of", "\x1B[2J"},
       R"(--as-of takes a date written YYYY-MM-DD, not "\x1b[2J")"},
      // --explain: a number the utility reports.
      {{"--explain"}, "--explain needs an error number, such as 53"},
      {{"--explain="}, "--explain needs an error number, such as 53"},
      {{"--explain", "--check"}, "--explain takes an error number, such as 53, not \"--check\""},
      {{"--explain", "x"}, "--explain takes an error number, such as 53, not \"x\""},
      {{"--explain", "-53"}, "--explain takes an error number, such as 53, not \"-53\""},
      {{"--explain", "53 "}, "--explain takes an error number, such as 53, not \"53 \""},
      {{"--explain", "\x1B[2J"}, R"(--explain takes an error number, such as 53, not "\x1b[2J")"},
      {{"--explain", "53", "--explain", "54"}, "--explain is given more than once"},
      // --explain prints a text in place of a run: beside any other argument it is refused,
      // and after "--" it is a word.
      {{"--explain", "53", "bogus"}, "unexpected argument \"bogus\""},
      {{"--", "--explain", "53"}, "unexpected argument \"--explain\""},
      {{"--explain", "53", "--check"}, "--explain cannot be used with --check"},
      {{"-v", "--explain", "53"}, "--explain cannot be used with -v (--verbose)"},
      {{"--explain", "53", "-C", "books"}, "--explain cannot be used with -C (--directory)"},
      {{"--dry-run", "--bogus", "--explain", "61"}, "unknown option \"--bogus\""},
      // "--" ends the options, the help's among them.
      {{"--", "-h"}, "unexpected argument \"-h\""},
      {{"--", "/?"}, "unexpected argument \"/?\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    EXPECT_EQ(refusal_of(c.args), refused(c.why, c.hint));
  }
  // Dates that are not dates, each refused.
  for (const std::string_view date :
       {"2026-04-31", "2026-13-01", "2026-00-10", "2026-01-00", "0000-01-01", "26-12-01",
        "2026/12/01", "2026-1-01", "2026-12-1 ", "+026-12-01", "2026-12-0a", ""}) {
    SCOPED_TRACE(date);
    EXPECT_TRUE(std::holds_alternative<Refusal>(read({"--dry-run", "--as-of", date})));
  }
}

// A word is refused before anything is touched, with what it probably meant; the folder
// query is asked of that word alone.
TEST(CommandLine, WordsAreRefusedWithWhatTheyProbablyMeant) {
  struct Case {
    Args args;
    std::string expected;
  };
  const std::string see_help = "See 'accredate --help'.";
  const auto unexpected = [](std::string_view word) {
    return "unexpected argument " + std::string(word);
  };
  const Case cases[] = {
      {{"books"}, refused(unexpected("\"books\""), "Did you mean -C \"books\"?")},
      {{"--check", "../books"},
       refused(unexpected("\"../books\""), "Did you mean -C \"../books\"?")},
      {{"/srv/books"}, refused(unexpected("\"/srv/books\""), "Did you mean -C \"/srv/books\"?")},
      {{"/"}, refused(unexpected("\"/\""), "Did you mean -C \"/\"?")},
      {{"~x"}, refused(unexpected("\"~x\""), "Did you mean -C \"~x\"?")},
      {{"ACCAUTO.DAT", "--dry-run"}, refused(unexpected("\"ACCAUTO.DAT\""), see_help)},
      {{"/srv/my books"}, refused(unexpected("\"/srv/my books\""), see_help)},
      {{"help"}, refused(unexpected("\"help\""), see_help)},
      {{"-"}, refused(unexpected("\"-\""), see_help)},
      {{""}, refused(unexpected("\"\""), see_help)},
      {{"x\xE2\x80\x94y"}, refused(unexpected("\"x\xE2\x80\x94y\""), see_help)},
      {{"B\xC3\xBC"
        "cher\xE9"},
       refused(unexpected("\"B\xC3\xBC"
                          "cher\\xe9\""),
               see_help)},
      {{"\x1B[2J"}, refused(unexpected("\"\\x1b[2J\""), see_help)},
      // "/name": the long option of that name, or near it.
      {{"/dry-run"}, refused(unexpected("\"/dry-run\""), "Did you mean --dry-run?")},
      {{"/check", "-C", "books"}, refused(unexpected("\"/check\""), "Did you mean --check?")},
      {{"/CHECK"}, refused(unexpected("\"/CHECK\""), "Did you mean --check?")},
      {{"/DRY-RUN"}, refused(unexpected("\"/DRY-RUN\""), "Did you mean --dry-run?")},
      {{"/dryrun"}, refused(unexpected("\"/dryrun\""), "Did you mean --dry-run?")},
      {{"/log=x.log"}, refused(unexpected("\"/log=x.log\""), "Did you mean --log?")},
      {{"/Q"}, refused(unexpected("\"/Q\""), see_help)},
      // "/C DIR", a Windows habit, means -C DIR in either case; without a folder after it,
      // the options near "C".
      {{"/C", "books"}, refused(unexpected("\"/C\""), "Did you mean -C \"books\"?")},
      {{"/c", "my books", "--check"},
       refused(unexpected("\"/c\""), "Did you mean -C \"my books\"?")},
      {{"/C"}, refused(unexpected("\"/C\""), "Did you mean --check?")},
      {{"/C", "--check"}, refused(unexpected("\"/C\""), "Did you mean --check?")},
      {{"/v", "books"}, refused(unexpected("\"/v\""), "Did you mean --version or --verbose?")},
      // After "--", every argument is a word.
      {{"--", "books"}, refused(unexpected("\"books\""), "Did you mean -C \"books\"?")},
      {{"--", "--check"}, refused(unexpected("\"--check\""), see_help)},
      {{"--check", "--", "--"}, refused(unexpected("\"--\""), see_help)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    std::vector<std::string> asked;
    const Command command = read_command_line(c.args, [&asked](std::string_view name) {
      asked.emplace_back(name);
      return names_a_folder(name);
    });
    ASSERT_TRUE(std::holds_alternative<Refusal>(command));
    EXPECT_EQ(reason_and_hint(std::get<Refusal>(command)), c.expected);
    EXPECT_LE(asked.size(), 1u);
  }
  // A command line without a word asks nothing.
  for (const Args& args : std::vector<Args>{{"-C", "books", "--check"}, {"--dryrun"}, {"-x"}}) {
    bool asked = false;
    read_command_line(args, [&asked](std::string_view) { return asked = true; });
    EXPECT_FALSE(asked) << testing::PrintToString(args);
  }
}

// An unknown option gets the long options near it, as GNU tools give them; the beginning
// of an option's name is near it, but is not taken for it.
TEST(CommandLine, UnknownOptionsNameTheOptionsNearThem) {
  struct Case {
    Args args;
    std::string_view option;
    std::string_view hint;
  };
  const Case cases[] = {
      {{"--dryrun"}, "--dryrun", "Did you mean --dry-run?"},
      {{"--dry"}, "--dry", "Did you mean --dry-run?"},
      {{"--chek"}, "--chek", "Did you mean --check?"},
      {{"--DRY-RUN"}, "--DRY-RUN", "Did you mean --dry-run?"},
      {{"--check", "--formats=json"}, "--formats=json", "Did you mean --format?"},
      {{"--d"}, "--d", "Did you mean --dry-run or --directory?"},
      {{"--ver"}, "--ver", "Did you mean --version or --verbose?"},
      {{"--verb", "-C", "books"}, "--verb", "Did you mean --verbose?"},
      {{"-verbose"}, "-verbose", "Did you mean --verbose?"},
      {{"-dry-run"}, "-dry-run", "Did you mean --dry-run?"},
      {{"-C=books"}, "-C=books", "Did you mean -C \"books\"?"},  // "=" is for long options
      {{"-vC=books"}, "-vC=books", "Did you mean -C \"books\"?"},
      // A shell reads "~" only at the start of a word, and not between quotes.
      {{"-C=~/books"}, "-C=~/books", "Did you mean -C ~/books?"},
      {{"-C=~"}, "-C=~", "Did you mean -C ~?"},
      {{"-C=~/"}, "-C=~/", "Did you mean -C ~?"},
      {{"-C=~alice/old books"}, "-C=~alice/old books", "Did you mean -C ~alice/\"old books\"?"},
      {{"-C=~ x/b"}, "-C=~ x/b", "Did you mean -C \"~ x/b\"?"},
      {{"-C=/home/~x"}, "-C=/home/~x", "Did you mean -C \"/home/~x\"?"},
      {{"-help"}, "-help", "Did you mean --help?"},
      {{"--quiet"}, "--quiet", "See 'accredate --help'."},
      {{"--check-only"}, "--check-only", "See 'accredate --help'."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    EXPECT_EQ(refusal_of(c.args),
              refused("unknown option \"" + std::string(c.option) + "\"", c.hint));
  }
  // Every long option that the help names is near its own name cut short.
  const std::string help = answer_of({"--help"});
  for (std::size_t at = help.find("--"); at != std::string::npos; at = help.find("--", at + 2)) {
    const std::size_t end = help.find_first_not_of("abcdefghijklmnopqrstuvwxyz-", at + 2);
    const std::string option = help.substr(at, end - at);
    SCOPED_TRACE(option);
    const std::string message = refusal_of({option.substr(0, option.size() - 1)});
    EXPECT_NE(message.find("Did you mean " + option), std::string::npos) << message;
  }
}

// Numbers the utility never reports are refused, with the list of those it does; the exit
// statuses 2 and 3 are explained.
TEST(CommandLine, ExplainRefusesNumbersNeverReported) {
  EXPECT_TRUE(answer_of({"--explain", "2"}).starts_with("Exit status 2: most often, "));
  EXPECT_TRUE(answer_of({"--explain=003"}).starts_with("Exit status 3: most often, "));
  const std::string known =
      "5, 6, 7, 14, 15, 27, 50, 51, 53, 54, 55, 57, 61, 62, 63, 64, 67, 70, 71, 72, 74, 75, 76";
  // 11 is in the list of error numbers, but nothing in a run can raise it.
  for (const std::string_view n :
       {"0", "1", "4", "11", "52", "256", "99999999999999999999", "000"}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(refusal_of({"--explain", n}),
              refused("the utility never reports error " + std::string(n) +
                      "; the numbers it reports are " + known));
  }
}

}  // namespace
}  // namespace accredate::run
