/*
 * Checks the whole line that failure_line makes for a run-time error, one table row to a
 * situation. A row gives the error, the folder, the host and, where needed, a function that puts
 * names on a fake platform; the loop at the end builds a new fake, runs that function and compares
 * the line. failure_line looks at the fake's names only for errors at the two data files, where
 * the names a row sets up can decide the cause. The words come from the catalogue, so a change of
 * text there has to be made here too.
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
  // The members with defaults come last, so a POSIX row with nothing to set up can stop after
  // expected, while a Windows row must give setup to reach host.
  struct Case {
    std::string name;
    // Number, site and, where a call of the host failed, its cause; without a cause the line has
    // no "failure N".
    rt::RunError error;
    std::string folder;
    std::string expected;
    // A plain function pointer: the lambdas capture nothing, so they convert to it. Null leaves
    // the fake as it was built.
    void (*setup)(FakePlatform&) = nullptr;
    Host host = Host::posix;
  };
  // The native code is what shows in the line, as "failure 13". The causes for refused access are
  // chosen by error number 75, not by this kind; the kind counts only for sharing and lock
  // violations.
  const Failure denied = Failure::system(SystemFailure::access_denied, 13);
  // The site decides what this means: with number 53 at open_entry_file the folder is gone; at
  // open_master_file ACCMST.DAT is missing, and a name in another case is looked for before the
  // host's words are used.
  const Failure not_found = Failure::system(SystemFailure::file_not_found, 2);
  // The part after the path, shared by the hard link and the FIFO: both are told as an untrusted
  // name, with the same remedy whichever data file it is.
  const std::string untrusted =
      "a link, a second name or a special file that the utility does not trust (failure 13); "
      "what to do: put the file itself under the name, owned by the folder's owner (restore it "
      "from your backup if need be); a link, pipe or device of your own, or root's, is trusted, "
      "and so is a second name of a file that the folder's owner owns";
  // failure_line takes the first cause that fits: the folder gone, the file held by another
  // program, no master file, an untrusted name, a folder under the name, a read-only file, an
  // empty one. Some rows set up two of these at once to pin that order. The separator comes from
  // the folder's path, not from the host, so C:\Books\Acme gets a backslash in a POSIX row too.
  const Case cases[] = {
      {"read-only ACCAUTO.DAT",
       {75, Site::open_entry_file, denied},
       "/srv/books",
       "accredate: \"/srv/books/ACCAUTO.DAT\": the file is read-only (failure 13); what to do: "
       "clear the file's read-only mark (chmod u+w on Linux; the file's Properties on Windows), "
       "then run again",
       [](FakePlatform& f) {
         // ACCMST.DAT has to stand in the folder: for a failure at ACCAUTO.DAT a missing one is
         // noticed before the read-only mark, and the line would then be about the folder.
         f.files["ACCMST.DAT"] = "1,2,3\r\n";
         f.files["ACCAUTO.DAT"] = "";
         f.read_only.insert("ACCAUTO.DAT");
       }},
      {"ACCAUTO.DAT that others may not write is the host's words",
       {75, Site::open_entry_file, denied},
       "/srv/books",
       "accredate: \"/srv/books/ACCAUTO.DAT\": failure 13; what to do: ask whoever set up the "
       "books' folder to let you read and write its files (a read-only ACCAUTO.DAT: clear its "
       "read-only mark); move a folder that has a data file's name; remove a link, a second name "
       "or a special file you did not make",
       [](FakePlatform& f) {
         f.files["ACCMST.DAT"] = "1,2,3\r\n";
         // With no read-only mark no cause is told apart, so the line falls back to the host's
         // words, without brackets, and to the remedy of error 75.
         f.files["ACCAUTO.DAT"] = "";
       }},
      {"a hard link to another user's file as ACCAUTO.DAT",
       {75, Site::open_entry_file, denied},
       "/srv/books",
       "accredate: \"/srv/books/ACCAUTO.DAT\": " + untrusted,
       [](FakePlatform& f) {
         f.files["ACCMST.DAT"] = "1,2,3\r\n";
         f.files["ACCAUTO.DAT"] = "";
         f.read_only.insert("ACCAUTO.DAT");
         // The file is read-only as well and could be told as such; the untrusted name wins
         // because it is checked earlier.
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
      // Another program holds the file: a sharing or a lock violation (Windows), or a
      // lease (Linux), whatever the error number it gives.
      {"another program holds ACCAUTO.DAT, on Windows",
       {51, Site::open_entry_file, Failure::system(SystemFailure::sharing_violation, 32)},
       "C:\\Books",
       "accredate: \"C:\\Books\\ACCAUTO.DAT\": another program, perhaps the accounts package, "
       "has ACCAUTO.DAT open (failure 32); what to do: close it and run again",
       [](FakePlatform& f) {
         // The sharing violation settles the cause before a name is looked at, so these two files
         // do not sway the result.
         f.files["ACCMST.DAT"] = "1,2,3\r\n";
         f.files["ACCAUTO.DAT"] = "";
       },
       Host::windows},
      {"another program has locked a part of ACCMST.DAT",
       {51, Site::read_master_values, Failure::system(SystemFailure::lock_violation, 33)},
       "C:\\Books",
       "accredate: \"C:\\Books\\ACCMST.DAT\": another program, perhaps the accounts package, "
       "has ACCMST.DAT open (failure 33); what to do: close it and run again",
       [](FakePlatform& f) { f.files["ACCMST.DAT"] = "1,2,3\r\n"; },
       Host::windows},
      {"a lease on ACCAUTO.DAT",
       {51, Site::open_entry_file, Failure::system(SystemFailure::sharing_violation, 11)},
       "/srv/books",
       "accredate: \"/srv/books/ACCAUTO.DAT\": another program, perhaps the accounts package, "
       "has ACCAUTO.DAT open (failure 11); what to do: close it and run again",
       [](FakePlatform& f) { f.files["ACCMST.DAT"] = "1,2,3\r\n"; }},
      // Names in another case, as copies from another system have them.
      {"a lower-case accmst.dat",
       {53, Site::open_master_file, not_found},
       "/srv/books",
       "accredate: \"/srv/books/ACCMST.DAT\": there is no ACCMST.DAT, but there is "
       "\"accmst.dat\": the utility reads the upper-case name only (failure 2); what to do: "
       "rename \"accmst.dat\" to ACCMST.DAT (and any other data file to its upper-case name), "
       "then run again",
       [](FakePlatform& f) {
         // The name all in lower case is the first variant tried. Only the master file is searched
         // for in another case, so accauto.dat goes unnamed and the remedy covers it with "any
         // other data file".
         f.files["accmst.dat"] = "1,2,3\r\n";
         f.files["accauto.dat"] = "";
       }},
      {"a mixed-case Accmst.Dat",
       {53, Site::open_master_file, not_found},
       "/srv/books",
       "accredate: \"/srv/books/ACCMST.DAT\": there is no ACCMST.DAT, but there is "
       "\"Accmst.Dat\": the utility reads the upper-case name only (failure 2); what to do: "
       "rename \"Accmst.Dat\" to ACCMST.DAT (and any other data file to its upper-case name), "
       "then run again",
       [](FakePlatform& f) { f.files["Accmst.Dat"] = "1,2,3\r\n"; }},
      {"a failure at ACCAUTO.DAT beside a lower-case master file names the master file",
       {75, Site::open_entry_file, denied},
       "/srv/books",
       "accredate: \"/srv/books/ACCMST.DAT\": there is no ACCMST.DAT, but there is "
       "\"accmst.dat\": the utility reads the upper-case name only (failure 13); what to do: "
       "rename \"accmst.dat\" to ACCMST.DAT (and any other data file to its upper-case name), "
       "then run again",
       [](FakePlatform& f) { f.files["accmst.dat"] = "1,2,3\r\n"; }},
      // A folder without the master file is not the books' folder, whatever the failure at
      // ACCAUTO.DAT.
      {"a folder the user may not write that is not the books'",
       {75, Site::open_entry_file, denied},
       "/usr",
       "accredate: \"/usr\": the folder holds no ACCMST.DAT: it is probably not the books' "
       "folder (failure 13); what to do: run from the folder that holds the files, or name "
       "that folder with -C"},
      {"a read-only ACCAUTO.DAT in a folder that is not the books'",
       {75, Site::open_entry_file, denied},
       "C:\\Windows\\System32",
       "accredate: \"C:\\Windows\\System32\": the folder holds no ACCMST.DAT: it is probably "
       "not the books' folder (failure 13); what to do: run from the folder that holds the "
       "files, or name that folder with -C",
       [](FakePlatform& f) {
         f.files["ACCAUTO.DAT"] = "";
         // The mark is there but ACCMST.DAT is not, and the missing master file is checked first:
         // the user is sent to another folder rather than told to clear a mark in this one.
         f.read_only.insert("ACCAUTO.DAT");
       },
       Host::windows},
      {"read-only ACCAUTO.DAT on Windows",
       {75, Site::open_entry_file, denied},
       "C:\\Books",
       "accredate: \"C:\\Books\\ACCAUTO.DAT\": the file is read-only (failure 13); what to "
       "do: clear the file's read-only attribute (in its Properties), then run again",
       [](FakePlatform& f) {
         // The same names and mark as in the POSIX read-only row, so the different remedy comes
         // from the host alone.
         f.files["ACCMST.DAT"] = "1,2,3\r\n";
         f.files["ACCAUTO.DAT"] = "";
         f.read_only.insert("ACCAUTO.DAT");
       },
       Host::windows},
      {"an error's own words on Windows",
       {67, Site::open_master_file},
       "C:\\Books",
       "accredate: \"C:\\Books\\ACCMST.DAT\": too many open files (ERROR_TOO_MANY_OPEN_FILES); "
       "what to do: close other programs and run again",
       [](FakePlatform& f) { f.files["ACCMST.DAT"] = "1,2,3\r\n"; },
       Host::windows},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new fake for each row, so that names and marks from one setup do not reach the next.
    FakePlatform fake;
    if (c.setup != nullptr) c.setup(fake);
    // The host is passed in rather than left to its default, the one the test is built for, so the
    // Windows rows run on a POSIX build and the other way round.
    EXPECT_EQ(failure_line(fake, c.error, c.folder, c.host), c.expected);
  }
}

}  // namespace
}  // namespace accredate::run
