/*
 * Checks the finished line against a table of hand-built errors, without making a run. Each case
 * gives an error, a folder and, where the outcome depends on it, a state of the fake platform's
 * files. The loop at the end feeds them to `failure_line` one by one and compares the whole text,
 * so the wording from the catalogue, the quotes and the punctuation are all held fixed here.
 */
#include "run/errors/failure_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "testing/fake_platform.h"

namespace accredate::run {
namespace {

using platform::Failure;
using platform::FakePlatform;
using platform::SystemFailure;
using rt::Site;

// The line for each cause the utility tells apart, for the host's own words, and for an
// error that no call of the host gave. The fake platform's own words for native code N are
// "failure N".
TEST(FailureLine, NamesTheFileByItsPathTheCauseAndWhatToDo) {
  // The cases fill these members by position, so their order must match the table. `setup` comes
  // last because cases that need no files leave it out.
  struct Case {
    std::string name;
    // Number, site and, optionally, the host's failure. The cases with 62 and 6 give no failure,
    // so their expected lines hold no "failure N".
    rt::RunError error;
    // Goes only into the printed path. The fake's files are entered under their bare names, which
    // is also how `failure_line` looks them up.
    std::string folder;
    std::string expected;
    // A plain function pointer, so the lambdas in the table can capture nothing; what they need
    // reaches them through the parameter.
    void (*setup)(FakePlatform&) = nullptr;
  };
  // The native code 13 is what appears as "failure 13" in the expected lines. The choice of cause
  // rests on the error number 75 beside it, not on this failure.
  const Failure denied = Failure::system(SystemFailure::access_denied, 13);
  // Used with error 53 at two sites: at the opening of the entry file the line names the folder,
  // at that of the master file it names the file.
  const Failure not_found = Failure::system(SystemFailure::file_not_found, 2);
  // Everything after the subject, shared by the two untrusted cases. The host's words stand in
  // brackets between the cause and its remedy, so the 13 here must agree with `denied`.
  const std::string untrusted =
      "a link, a second name or a special file that the utility does not trust (failure 13); "
      "what to do: put the file itself under the name, owned by the folder's owner (restore it "
      "from your backup if need be); a link, pipe or device of your own, or root's, is trusted, "
      "and so is a second name of a file that the folder's owner owns";
  // The order of the cases carries no meaning, since each gets a platform of its own.
  const Case cases[] = {
      {"read-only ACCAUTO.DAT",
       {75, Site::open_entry_file, denied},
       "/srv/books",
       "accredate: \"/srv/books/ACCAUTO.DAT\": the file is read-only (failure 13); what to do: "
       "clear the file's read-only mark (chmod u+w on Linux; the file's Properties on Windows), "
       "then run again",
       [](FakePlatform& f) {
         f.files["ACCAUTO.DAT"] = "";
         // This mark is what separates the case from the next one, where the same error on an
         // unmarked file gives the host's words and the general remedy.
         f.read_only.insert("ACCAUTO.DAT");
       }},
      {"ACCAUTO.DAT that others may not write is the host's words",
       {75, Site::open_entry_file, denied},
       "/srv/books",
       "accredate: \"/srv/books/ACCAUTO.DAT\": failure 13; what to do: ask whoever set up the "
       "books' folder to let you read and write its files (a read-only ACCAUTO.DAT: clear its "
       "read-only mark); move a folder that has a data file's name; remove a link, a second name "
       "or a special file you did not make",
       [](FakePlatform& f) { f.files["ACCAUTO.DAT"] = ""; }},
      {"a hard link to another user's file as ACCAUTO.DAT",
       {75, Site::open_entry_file, denied},
       "/srv/books",
       "accredate: \"/srv/books/ACCAUTO.DAT\": " + untrusted,
       [](FakePlatform& f) {
         f.files["ACCAUTO.DAT"] = "";
         f.read_only.insert("ACCAUTO.DAT");
         // The file is now read-only and untrusted at once, which pins the order of the tests: the
         // untrusted cause must win over the read-only one.
         f.untrusted.insert("ACCAUTO.DAT");
       }},
      {"another user's FIFO as ACCMST.DAT",
       {75, Site::open_master_file, denied},
       "/srv/books",
       "accredate: \"/srv/books/ACCMST.DAT\": " + untrusted,
       [](FakePlatform& f) { f.untrusted.insert("ACCMST.DAT"); }},
      {"a folder named ACCMST.DAT",
       {75, Site::open_master_file, denied},
       "/srv/books",
       "accredate: \"/srv/books/ACCMST.DAT\": a folder has the file's name (failure 13); what "
       "to do: move or rename that folder, so that the name is the file's again (restore the "
       "file from your backup if it is not in that folder)",
       [](FakePlatform& f) { f.folders.insert("ACCMST.DAT"); }},
      {"empty ACCMST.DAT",
       {62, Site::read_master_values},
       "/srv/books",
       "accredate: \"/srv/books/ACCMST.DAT\": the file is empty (0 bytes); what to do: restore "
       "ACCMST.DAT from your backup, or let the accounts package rebuild it",
       [](FakePlatform& f) { f.files["ACCMST.DAT"] = ""; }},
      {"ACCMST.DAT cut short",
       {62, Site::read_master_values},
       "/srv/books",
       "accredate: \"/srv/books/ACCMST.DAT\": ACCMST.DAT ends (or holds a byte 0x1A) before its "
       "25th value is complete; the last value, when it is unquoted text, needs a line end after "
       "it; what to do: restore ACCMST.DAT from your backup, or let the accounts package rebuild "
       "it",
       [](FakePlatform& f) { f.files["ACCMST.DAT"] = "1,2,3\r\n"; }},
      {"missing ACCMST.DAT in a Windows folder",
       {53, Site::open_master_file, not_found},
       "C:\\Books\\Acme",
       "accredate: \"C:\\Books\\Acme\\ACCMST.DAT\": failure 2; what to do: run from the folder "
       "that holds the files, or name that folder with -C"},
      {"the folder gone names the folder",
       {53, Site::open_entry_file, not_found},
       "/srv/books",
       "accredate: \"/srv/books\": the folder is gone: it was removed or renamed after the run "
       "began (failure 2); what to do: check where the books' folder is now, and run there or "
       "name it with -C"},
      {"a folder the host cannot tell",
       {53, Site::open_master_file, not_found},
       ".",
       "accredate: \"ACCMST.DAT\": failure 2; what to do: run from the folder that holds the "
       "files, or name that folder with -C"},
      {"the standard output",
       {51, Site::print_output, Failure::unnamed(32)},
       "/srv/books",
       "accredate: the standard output: failure 32; what to do: check the disk and the files; "
       "read a preview to its end"},
      {"a step on no file",
       {6, Site::read_today},
       "/srv/books",
       "accredate: taking today's date: a value does not fit: a value of ACCMST.DAT out of range "
       "for its type (40000 where a whole number up to 32767 belongs, 1E39 for a single), at "
       "site 40 or 41; at site 60, a system clock whose year four digits cannot hold (before "
       "0001 or after 9999). A count too large for the file is 63, never 6: the pass stops at "
       "record 71,582,789, long before a record number could pass 2,147,483,647; what to do: "
       "restore ACCMST.DAT from your backup, or let the accounts package rebuild it; at site 60, "
       "set the computer's clock to today's date"},
  };
  for (const Case& c : cases) {
    // All cases share one expectation, so the name added here is what tells which of them failed.
    SCOPED_TRACE(c.name);
    // A new platform for each case keeps marks from carrying over. With a shared one, the
    // read-only mark of the first case would change the cause found in the second.
    FakePlatform fake;
    if (c.setup != nullptr) c.setup(fake);
    // An expectation that fails does not end the test, so one run reports every case that differs.
    EXPECT_EQ(failure_line(fake, c.error, c.folder), c.expected);
  }
}

}  // namespace
}  // namespace accredate::run
