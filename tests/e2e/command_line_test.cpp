// End-to-end tests of the command line as a new user meets it: the help switches a user
// tries first, a mistyped option's dash, the data folder named with -C, and --explain.
// Each looks at the bytes of every file in the working folder and in the named folder
// before and after the run: what answers or refuses touches no file anywhere.

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harness.h"

namespace accredate::e2e {
namespace {

std::string refused(const std::string& why) {
  return "accredate: " + why + "\nSee 'accredate --help'.\n";
}

class EndToEndCommandLine : public DataFolderTest {
 protected:
  // What a refused command line must leave: its message (the help's line, or `hint` in
  // its place) and status 2, nothing on the standard output, and the working folder (and
  // the named folder, when there is one) as they were.
  void expect_refused(const Outcome& outcome, const std::string& why, const FolderImage& here,
                      const std::optional<FolderImage>& named = std::nullopt,
                      const std::optional<std::string>& hint = std::nullopt) {
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.output, "");
    EXPECT_EQ(outcome.report, hint ? "accredate: " + why + "\n" + *hint + "\n" : refused(why));
    EXPECT_EQ(image_of(work()), here);
    if (named) {
      EXPECT_EQ(image_of(books()), *named);
    }
  }
};

// The help switch of every habit answers as --help does, whatever else is given, in a
// folder with data files (which a run would change) and in an empty one (where a run
// would create ACCAUTO.DAT).
TEST_F(EndToEndCommandLine, EveryHelpSwitchAnswersAndTouchesNoFile) {
  const Outcome help = run_with({"--help"});
  ASSERT_EQ(help.status, 0);
  ASSERT_TRUE(help.output.starts_with("Usage: accredate")) << help.output;
  EXPECT_NE(help.output.find("--explain N"), std::string::npos);
  EXPECT_NE(help.output.find("accredate(1)"), std::string::npos) << "the Linux build's help";
  make_books();
  for (const bool with_data : {false, true}) {
    if (with_data) {
      write("ACCMST.DAT", master_file("2"));
      write("ACCAUTO.DAT", kEntries);
    }
    const FolderImage before = aged_image_of(work());
    const FolderImage books_before = aged_image_of(books());
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"/?"},
                                               {"-h"},
                                               {"--dry-run", "-h"},
                                               {"--bogus", "/?"},
                                               {"-C", books().string(), "-h"},
                                               {"-C", "missing", "/?"}}) {
      SCOPED_TRACE(::testing::PrintToString(args) + (with_data ? " with data" : " empty"));
      const Outcome outcome = run_with(args);
      EXPECT_EQ(outcome.status, 0);
      EXPECT_EQ(outcome.report, "");
      EXPECT_EQ(outcome.output, help.output);
      EXPECT_EQ(image_of(work()), before);
      EXPECT_EQ(image_of(books()), books_before);
    }
  }
}

// An argument that begins with a dash other than "-" is a mistyped option: refused, with
// the dash shown as itself (or escaped, when it is not UTF-8) and the option it probably
// is, and no file touched. Whatever bytes a refused argument holds, no control reaches the
// console as it stands.
TEST_F(EndToEndCommandLine, OtherDashesAreReadAsDashesAndRawBytesAreEscaped) {
  write("ACCMST.DAT", master_file("2"));
  write("ACCAUTO.DAT", kEntries);
  const FolderImage before = aged_image_of(work());
  const std::string other_dash = "\": an option begins with \"-\"";
  struct Case {
    std::vector<std::string> args;
    std::string why;
    std::optional<std::string> hint = std::nullopt;  // none: the help's line
  };
  const Case cases[] = {
      {{"\xE2\x80\x94"
        "dry-run"},
       "unknown option \"\xE2\x80\x94"
       "dry-run" +
           other_dash,
       "Did you mean --dry-run?"},
      {{"\xE2\x80\x93"
        "check"},
       "unknown option \"\xE2\x80\x93"
       "check" +
           other_dash,
       "Did you mean --check?"},
      {{"\xE2\x88\x92"
        "h"},
       "unknown option \"\xE2\x88\x92"
       "h" +
           other_dash,
       "Did you mean -h?"},
      {{"\x97"
        "dry-run"},
       "unknown option \"\\x97dry-run" + other_dash,
       "Did you mean --dry-run?"},
      // The controls that turn the direction of the text are escaped, as every control is.
      {{"--\xE2\x80\xAE"
        "kcehc"},
       R"(unknown option "--\xe2\x80\xaekcehc")"},
      {{"-\x1B]0;x\a\r\nError 0  at pgm-ctr: 0 "},
       R"(unknown option "-\x1b]0;x\x07\x0d\x0aError 0  at pgm-ctr: 0 ")"},
      {{"--check", "--as-of", "\x1B[2J"},
       R"(--as-of takes a date written YYYY-MM-DD, not "\x1b[2J")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    expect_refused(run_with(c.args), c.why, before, std::nullopt, c.hint);
  }
}

// A word is never taken for a run: refused before anything is touched, here or in the
// folder it names, with what it probably meant.
TEST_F(EndToEndCommandLine, WordsAreRefusedWithWhatTheyProbablyMeant) {
  make_books();
  write("ACCMST.DAT", master_file("2"));
  write("ACCAUTO.DAT", kEntries);
  struct Case {
    std::vector<std::string> args;
    std::string why;
    std::optional<std::string> hint;  // none: the help's line
  };
  const std::string books_path = books().string();
  const Case cases[] = {
      {{"/dry-run"}, "unexpected argument \"/dry-run\"", "Did you mean --dry-run?"},
      {{"/check"}, "unexpected argument \"/check\"", "Did you mean --check?"},
      {{"../books"}, "unexpected argument \"../books\"", "Did you mean -C \"../books\"?"},
      {{books_path},
       "unexpected argument \"" + books_path + "\"",
       "Did you mean -C \"" + books_path + "\"?"},
      {{"--dry-run", "ACCAUTO.DAT"}, "unexpected argument \"ACCAUTO.DAT\"", std::nullopt},
      {{"-v", "-"}, "unexpected argument \"-\"", std::nullopt},
      {{"--dryrun"}, "unknown option \"--dryrun\"", "Did you mean --dry-run?"},
      {{"-C=../books"}, "unknown option \"-C=../books\"", "Did you mean -C \"../books\"?"},
  };
  for (const bool with_data : {true, false}) {
    if (!with_data) {
      fs::remove(work() / "ACCMST.DAT");
      fs::remove(work() / "ACCAUTO.DAT");
    }
    const FolderImage before = aged_image_of(work());
    const FolderImage books_before = aged_image_of(books());
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::PrintToString(c.args) + (with_data ? " with data" : " empty"));
      expect_refused(run_with(c.args), c.why, before, books_before, c.hint);
    }
  }
}

// -C and --directory: the run, or a preview, works on the files of the named folder
// exactly as it would in the current one, and leaves the current folder as it was.
TEST_F(EndToEndCommandLine, NamedFolderIsWhereTheRunWorks) {
  write("ACCMST.DAT", master_file("1"));  // the run must not take these
  write("ACCAUTO.DAT", entry("20", "HERE"));
  const FolderImage before = aged_image_of(work());
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"-C", books().string()},
                                             {"--directory=" + books().string()},
                                             {"--directory", "../books"},
                                             {"-C../books"}}) {
    SCOPED_TRACE(::testing::PrintToString(args));
    fs::remove_all(books());
    make_books();
    expect_normal_end(run_with(args));
    EXPECT_EQ(slurp(books() / "ACCAUTO.DAT"), kStamped);
    EXPECT_EQ(slurp(books() / "ACCMST.DAT"), master_file("2"));
    EXPECT_EQ(image_of(work()), before);
  }

  // Either preview, before and after a run there; neither changes the folder.
  fs::remove_all(books());
  make_books();
  const FolderImage books_before = aged_image_of(books());
  const Outcome check = run_with({"--check", "-C", books().string()});
  EXPECT_EQ(check.status, 1);
  EXPECT_TRUE(check.output.starts_with("records in the pass: 2, would change: 2,")) << check.output;
  const Outcome dry_run = run_with({"-C", books().string(), "--dry-run"});
  EXPECT_EQ(dry_run.status, 0);
  EXPECT_TRUE(dry_run.output.starts_with("record 1: entry_date \"02-05-2025\" -> \"04-05-2026\""))
      << dry_run.output;
  EXPECT_EQ(image_of(books()), books_before);
  expect_normal_end(run_with({"-C", books().string()}));
  EXPECT_EQ(run_with({"--check", "--directory=" + books().string()}).status, 0);
  EXPECT_EQ(image_of(work()), before);

  // A missing ACCMST.DAT there is reported as in the current folder; the ACCAUTO.DAT
  // the run made there, not here, is removed again.
  fs::remove_all(books());
  fs::create_directory(books());
  expect_run_error(run_with({"-C", books().string()}), 53, report(53, 30));
  EXPECT_EQ(slurp(books() / "ACCAUTO.DAT"), std::nullopt);
  EXPECT_EQ(image_of(work()), before);
}

// An option's value is the next argument, whatever it looks like, as getopt takes it: a
// folder named "-h" is entered, not taken for the help, and a log may be named "--help".
TEST_F(EndToEndCommandLine, AnOptionsValueIsTheNextArgumentWhateverItLooksLike) {
  const fs::path folder = work() / "-h";
  fs::create_directory(folder);
  put(folder / "ACCMST.DAT", master_file("2"));
  put(folder / "ACCAUTO.DAT", kEntries);
  expect_normal_end(run_with({"-C", "-h", "--log", "--help"}));
  EXPECT_EQ(slurp(folder / "ACCAUTO.DAT"), kStamped);
  const std::string line = slurp(work() / "--help").value_or("");
  EXPECT_NE(line.find(" run in \"" + fs::canonical(folder).string() + "\", date taken 2026-04-10"),
            std::string::npos)
      << line;
}

// A folder that cannot be entered, or named twice, is refused by name before anything is
// opened: no file is created or changed in the current folder or in the named one.
TEST_F(EndToEndCommandLine, FolderThatCannotBeEnteredIsRefusedAndNothingIsCreated) {
  make_books();
  put(scratch_ / "a-file", "not a folder");
  const FolderImage before = aged_image_of(work());
  const FolderImage books_before = aged_image_of(books());
  const std::string missing = (scratch_ / "missing").string();
  const std::string file = (scratch_ / "a-file").string();
  struct Case {
    std::vector<std::string> args;
    std::string why;
  };
  const Case cases[] = {
      {{"-C", missing}, "cannot enter the folder \"" + missing + "\": there is no such folder"},
      {{"--check", "--directory=" + missing},
       "cannot enter the folder \"" + missing + "\": there is no such folder"},
      {{"-C", file}, "cannot enter the folder \"" + file + "\": it is not a folder"},
      {{"-C", "../a-file"}, "cannot enter the folder \"../a-file\": it is not a folder"},
      {{"-C", file + "/books"},
       "cannot enter the folder \"" + file + "/books\": there is no such folder"},
      {{"-C", "../books\x1B[2J"},
       "cannot enter the folder \"../books\\x1b[2J\": there is no such folder"},
      {{"-C", books().string(), "-C", books().string()},
       "-C (--directory) is given more than once"},
      {{"-C"}, "-C (--directory) needs a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    expect_refused(run_with(c.args), c.why, before, books_before);
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_EQ(slurp(file), "not a folder");
  }
}

TEST_F(EndToEndCommandLine, FolderWithoutPermissionToEnterIsRefused) {
  if (unprivileged_refusal()) GTEST_SKIP() << *unprivileged_refusal();
  make_books();
  fs::permissions(books(), fs::perms::owner_all);  // only its owner, root, may enter
  RunSettings settings = on("2026-04-10");
  settings.without_privileges = true;
  settings.arguments = {"--version"};  // the first such run makes the folders reachable
  EXPECT_EQ(run(settings).status, 0);
  settings.arguments = {"-C", "../books"};
  const FolderImage before = aged_image_of(work());
  const FolderImage books_before = aged_image_of(books());
  expect_refused(run(settings), "cannot enter the folder \"../books\": access denied", before,
                 books_before);
}

// --explain prints the catalogue's entry on the standard output and touches no file; a
// number the utility never reports, or no number, is refused.
TEST_F(EndToEndCommandLine, ExplainAnswersWithoutTouchingAnyFile) {
  const FolderImage before = aged_image_of(work());
  const Outcome explained = run_with({"--explain", "53"});
  EXPECT_EQ(explained.status, 0);
  EXPECT_EQ(explained.report, "");
  EXPECT_TRUE(explained.output.starts_with(
      "Error 53: most often, the run was started in another folder than the books'\n"
      "  ACCMST.DAT does not exist"))
      << explained.output;
  EXPECT_NE(explained.output.find("\n  30   opening ACCMST.DAT\n"), std::string::npos);
  EXPECT_NE(explained.output.find("\nWhat to do:\n"), std::string::npos);
  EXPECT_EQ(run_with({"--explain=53"}).output, explained.output);
  EXPECT_EQ(image_of(work()), before) << "no ACCAUTO.DAT where it was typed";

  struct Case {
    std::vector<std::string> args;
    std::string why;
  };
  const Case refusals[] = {
      {{"--explain", "52"},
       "the utility never reports error 52; the numbers it reports are 5, 6, 7, 14, 15, 27, "
       "50, 51, 53, 54, 55, 57, 61, 62, 63, 64, 67, 70, 71, 72, 74, 75, 76"},
      {{"--explain", "11"},
       "the utility never reports error 11; the numbers it reports are 5, 6, 7, 14, 15, 27, "
       "50, 51, 53, 54, 55, 57, 61, 62, 63, 64, 67, 70, 71, 72, 74, 75, 76"},
      {{"--explain"}, "--explain needs an error number, such as 53"},
      {{"--explain", "fifty"}, "--explain takes an error number, such as 53, not \"fifty\""},
      // Beside another argument, --explain is refused as any mix that cannot be carried
      // out; after "--" it is a word.
      {{"--explain=53", "--dry-run"}, "--explain cannot be used with --dry-run"},
      {{"--explain", "53", "bogus"}, "unexpected argument \"bogus\""},
      {{"--", "--explain", "53"}, "unexpected argument \"--explain\""},
  };
  for (const Case& c : refusals) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    expect_refused(run_with(c.args), c.why, before);
  }
}

}  // namespace
}  // namespace accredate::e2e
