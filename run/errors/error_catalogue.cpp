/*
 * Holds, as compile-time tables, the words a user reads about run-time errors, exit statuses,
 * likely causes and the steps of a run, and turns a number into a finished explanation. A number
 * goes through explanation_of, first to the errors and then to the exit statuses; the row found is
 * laid out by explained, which picks the host's wording and wraps it. For an error, explanation
 * first builds a part that lists its sites, with the step of each taken from the site table. The
 * tables lean on one another's order, and a static_assert stops the build when the errors, causes
 * or sites break it. Nothing here changes at run time, so the functions may be called in any
 * order.
 */
#include "run/errors/error_catalogue.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "files/auto_entry_record.h"
#include "files/master_values.h"
#include "rt/start.h"

namespace accredate::run {
namespace {

using rt::Site;
namespace error = rt::error;

// The sites of the calls on the host's files and standard output: a failure the host
// reports for any of them ends the run there, with the number the failure tables give it.
constexpr Site kFileSites[] = {
    Site::open_entry_file,   Site::open_master_file, Site::read_master_values,
    Site::close_master_file, Site::read_entry,       Site::write_entry,
    Site::close_entry_file,  Site::print_output,
};
// The sites that take memory: the files' and the standard output's, and those that make
// texts.
constexpr Site kMemorySites[] = {
    Site::open_entry_file,      Site::bind_entry_fields, Site::open_master_file,
    Site::read_master_values,   Site::close_master_file, Site::read_today,
    Site::read_entry,           Site::previous_year,     Site::join_entry_date,
    Site::join_entry_date_text, Site::write_entry,       Site::close_entry_file,
    Site::print_output,
};
// The sites that ask for room in the byte budget: for a channel's buffer or a text.
constexpr Site kBudgetSites[] = {
    Site::open_entry_file, Site::open_master_file, Site::read_master_values,   Site::read_today,
    Site::previous_year,   Site::join_entry_date,  Site::join_entry_date_text,
};
// These lists are named constants because an ErrorEntry keeps only a span over its sites: the
// array has to outlive the entry. The order inside each list counts too, since
// catalogue_is_consistent wants it strictly increasing.
constexpr Site kOpeningSites[] = {Site::open_entry_file, Site::open_master_file};
constexpr Site kJoiningSites[] = {Site::join_entry_date, Site::join_entry_date_text};
constexpr Site kBadArgumentSites[] = {Site::open_entry_file, Site::read_today,
                                      Site::join_entry_date, Site::join_entry_date_text};
// The meaning of error::does_not_fit speaks of these sites by number (40, 41 and 60), so a change
// to this list needs the same change in that text. The check below compares sites with the site
// table, not with the prose.
constexpr Site kDoesNotFitSites[] = {Site::read_master_values, Site::read_master_values_end,
                                     Site::read_today};
constexpr Site kChannelSites[] = {Site::bind_entry_fields, Site::read_master_values,
                                  Site::close_master_file};
constexpr Site kBindingSites[] = {Site::bind_entry_fields};
// Only the steps that put bytes out belong here. A disk found full when the file is flushed or
// created is told under error::medium_failure instead, which is why close_entry_file is not in
// this list.
constexpr Site kShortWriteSites[] = {Site::write_entry, Site::print_output};
constexpr Site kMasterReadSites[] = {Site::read_master_values};
constexpr Site kEntryReadSites[] = {Site::read_entry};

// Wordings shared by several rows: an edit here changes each row that uses the name, in the errors
// and in the causes alike.
constexpr HostText kReportIt{"report it"};
constexpr HostText kInternal{"a fault in the utility"};
// Used for error::end_of_data and for KnownCause::empty_master. The remedies of does_not_fit and
// bad_record_number spell out the same advice with an addition of their own, so a new wording has
// to be carried over to them by hand.
constexpr HostText kRestoreMaster{
    "restore ACCMST.DAT from your backup, or let the accounts package rebuild it"};
// Shared by error::path_not_found and KnownCause::folder_gone, so that the explanation of the
// error and the advice for the cause agree.
constexpr HostText kCheckFolder{
    "check where the books' folder is now, and run there or name it with -C"};

// Each row gives the number, the commonest cause, the meaning, the remedy and the sites. Where a
// text comes as a pair, the first is the wording for Linux and the second the one for Windows; a
// single text does for both. An empty list of sites, as for division_by_zero, marks a number that
// no run ends with: explanation_of passes it over, yet the row has to stay, because the table must
// match kErrorNumbers in length and order.
constexpr ErrorEntry kErrors[] = {
    {error::bad_argument,
     kInternal,
     {"internal: a negative count or a bad record length"},
     kReportIt,
     kBadArgumentSites},
    {error::does_not_fit,
     {"a damaged value in ACCMST.DAT"},
     {"a value does not fit: a value of ACCMST.DAT out of range for its type (40000 where a "
      "whole number up to 32767 belongs, 1E39 for a single), at site 40 or 41; at site 60, a "
      "system clock whose year four digits cannot hold (before 0001 or after 9999). A count too "
      "large for the file is 63, never 6: the pass stops at record 71,582,789, long before a "
      "record number could pass 2,147,483,647"},
     {"restore ACCMST.DAT from your backup, or let the accounts package rebuild it; at site "
      "60, set the computer's clock to today's date"},
     kDoesNotFitSites},
    {error::system_out_of_memory,
     {"the computer has no memory left"},
     {"the system has no memory left: for opening a file (ENOMEM), or for the run's own work "
      "after it has started (a limit too tight to start at all gives \"Program too big to fit "
      "in memory\" and status 2, touching no file)",
      "the system has no memory left: for opening a file (ERROR_NOT_ENOUGH_MEMORY, "
      "ERROR_OUTOFMEMORY), or for the run's own work after it has started (too little to "
      "start at all gives \"Program too big to fit in memory\" and status 2, touching no "
      "file)"},
     {"free memory or raise the limit, run again", "close other programs and run again"},
     kMemorySites},
    {error::division_by_zero,
     {"none: it cannot occur"},
     {"internal: a division by zero (nothing in a run divides: it cannot occur)"},
     kReportIt,
     {}},
    {error::budget_exhausted,
     kInternal,
     {"the utility's byte budget for texts and buffers is used up"},
     {"report it (a run needs a few hundred bytes of 64 KiB)"},
     kBudgetSites},
    {error::text_too_long,
     kInternal,
     {"internal: a text longer than 32767 bytes"},
     kReportIt,
     kJoiningSites},
    {error::printer_out_of_paper,
     {"a data file's name that leads to a printer"},
     {"the printer is out of paper (Windows code 28; no failure of Linux maps here)",
      "the printer is out of paper (ERROR_OUT_OF_PAPER, code 28)"},
     {"keep the data files on a disk, not on a printer"},
     kFileSites},
    {error::fields_too_long,
     kInternal,
     {"internal: record fields longer than the record"},
     kReportIt,
     kBindingSites},
    {error::system_failure,
     {"a preview whose reader stopped reading it",
      "another program holds ACCAUTO.DAT or ACCMST.DAT open"},
     {"a failure of the system that no other number names (the report does not say which; "
      "strace does), such as a flush the file system refuses (EINVAL) at site 180, or a loop of "
      "links (ELOOP); at site 190, the standard output is closed or a pipe whose reader has gone",
      "a failure of the system that no other number names (the report does not say which; the "
      "plain words on a console or with -v do), such as another program that holds the file "
      "open without sharing it (ERROR_SHARING_VIOLATION, code 32) or has locked a part of it "
      "(ERROR_LOCK_VIOLATION, code 33); at site 190, the standard output is closed or a pipe "
      "whose reader has gone"},
     {"check the disk and the files; read a preview to its end",
      "close the program that holds the file (the accounts package, a backup or copying tool) "
      "and run again; read a preview to its end"},
     kFileSites},
    {error::file_not_found,
     {"the run was started in another folder than the books'"},
     {"ACCMST.DAT does not exist in the current directory (the name is upper case)",
      "ACCMST.DAT does not exist in the current folder (ERROR_FILE_NOT_FOUND), or its drive "
      "does not exist (ERROR_INVALID_DRIVE)"},
     {"run from the folder that holds the files, or name that folder with -C"},
     kFileSites},
    {error::wrong_channel,
     kInternal,
     {"internal: a file used that is not open"},
     kReportIt,
     kChannelSites},
    {error::channel_already_open,
     kInternal,
     {"internal: a file opened twice"},
     kReportIt,
     kOpeningSites},
    {error::device_failure,
     {"a failing disk"},
     {"the device reports an input/output error (EIO)",
      "the device reports an input/output error (ERROR_IO_DEVICE), a general failure "
      "(ERROR_GEN_FAILURE) or a unit it does not know (ERROR_BAD_UNIT)"},
     {"check the disk; restore the files from a backup if needed"},
     kFileSites},
    {error::medium_full,
     {"the disk is full"},
     {"the disk is full, the user's quota is used up, or a file-size limit was reached: a "
      "record could not be written whole (part of it may have been); at site 190, the same for "
      "a preview's standard output"},
     {"make room on the disk (move or delete files you no longer need) and run again; the run "
      "repeats cleanly"},
     kShortWriteSites},
    {error::end_of_data,
     {"ACCMST.DAT is empty or cut short"},
     {"ACCMST.DAT ends (or holds a byte 0x1A) before its 25th value is complete; the last value, "
      "when it is unquoted text, needs a line end after it"},
     kRestoreMaster,
     kMasterReadSites},
    {error::bad_record_number,
     {"a damaged count in ACCMST.DAT"},
     {"a record number of 0 or less, or beyond 71,582,788 (the last record a 60-byte file can "
      "address): the count in ACCMST.DAT is too large"},
     {"restore ACCMST.DAT from your backup, or let the accounts package rebuild it, so that "
      "its count is that of the entries"},
     kEntryReadSites},
    {error::empty_file_name, kInternal, {"internal: an empty file name"}, kReportIt, kOpeningSites},
    {error::too_many_open_files,
     {"too many files open on the computer"},
     {"too many open files (EMFILE, ENFILE)", "too many open files (ERROR_TOO_MANY_OPEN_FILES)"},
     {"close other programs and run again, or raise the limit (ulimit -n)",
      "close other programs and run again"},
     kFileSites},
    {error::write_protected,
     {"the books are on a disk or share that is read-only"},
     {"the file system is read-only (EROFS). At site 180 the records were written but the file "
      "system refused to store them (ext4, for one, turns itself read-only after an error of its "
      "disk): they may be lost",
      "the disk is write-protected (ERROR_WRITE_PROTECT). At site 180 the records were written "
      "but the disk refused to store them: they may be lost"},
     {"check the disk; remount it writable (or copy the files elsewhere) and run again",
      "check the disk; remove its write protection (or copy the files elsewhere) and run "
      "again"},
     kFileSites},
    {error::drive_not_ready,
     {"the disk or share of the books is not connected"},
     {"the device is not there or not ready (ENXIO, ENODEV, ENOMEDIUM)",
      "the drive is not ready (ERROR_NOT_READY), or the network share of the books cannot be "
      "reached or has gone (ERROR_BAD_NETPATH, ERROR_UNEXP_NET_ERR, ERROR_NETNAME_DELETED)"},
     {"mount or connect the device",
      "insert the disk or connect the drive; for a share, check the network and that the "
      "server is on, then run again"},
     kFileSites},
    {error::medium_failure,
     {"a disk that could not store the data"},
     {"a data, seek or write failure of the medium: ACCAUTO.DAT is a pipe (ESPIPE), or the disk "
      "could not store the data when it was flushed (ENOSPC, EDQUOT then)",
      "a data, seek or write failure of the medium (ERROR_CRC, ERROR_SEEK, "
      "ERROR_NOT_DOS_DISK, ERROR_SECTOR_NOT_FOUND, ERROR_WRITE_FAULT, ERROR_READ_FAULT), or "
      "the disk could not store the data when the file was flushed or created "
      "(ERROR_DISK_FULL, ERROR_DISK_QUOTA_EXCEEDED then)"},
     {"keep ACCAUTO.DAT as an ordinary file on a disk; make room on the disk",
      "check the disk (its Properties, Tools, Check); make room on the disk"},
     kFileSites},
    {error::across_devices,
     kInternal,
     {"an operation across two devices (EXDEV)",
      "an operation across two devices (ERROR_NOT_SAME_DEVICE)"},
     {"report it: a run moves no file from one device to another"},
     kFileSites},
    {error::access_denied,
     {"ACCAUTO.DAT is read-only for you"},
     {"access denied (EACCES, EPERM): ACCAUTO.DAT is read-only or ACCMST.DAT unreadable for "
      "you, or a folder has the file's name; or the file is not one to trust: a symbolic link "
      "that belongs to another user than you and root, or one that leads nowhere; a second "
      "name (a hard link) of a file that the folder's owner does not own; a FIFO, socket or "
      "device of another user than you and root (links and owners in doc/data-files.md)",
      "access denied (ERROR_ACCESS_DENIED): ACCAUTO.DAT has the read-only attribute, you may "
      "not read or write a data file or create one in its folder, or a folder has the file's "
      "name"},
     {"ask whoever set up the books' folder to let you read and write its files (a read-only "
      "ACCAUTO.DAT: clear its read-only mark); move a folder that has a data file's name; "
      "remove a link, a second name or a special file you did not make",
      "clear the read-only attribute of ACCAUTO.DAT (in its Properties); ask whoever set up "
      "the books' folder to let you read and write its files; move a folder that has a data "
      "file's name"},
     kFileSites},
    {error::path_not_found,
     {"the books' folder was moved, renamed or removed"},
     {"a folder on the path does not exist (ENOENT under a missing folder, ENOTDIR)",
      "a folder on the path does not exist (ERROR_PATH_NOT_FOUND)"},
     kCheckFolder,
     kFileSites},
};

// Exit statuses share one range of numbers with the errors when a user asks for an explanation,
// and the errors are searched first. A status whose number is also that of an error with sites
// would therefore not be reached through explanation_of. The rows have no sites, and
// catalogue_is_consistent does not look at this table, so a change here needs checking by eye.
constexpr StatusEntry kStatuses[] = {
    {rt::kNotStartedStatus,
     {"a word or an option on the command line that is refused"},
     {"the utility did not start its work: the command line was refused (the message before "
      "it says why), a -C folder could not be entered, root could not take the identity of "
      "the folder's owner, the --log file could not be opened, or there was not enough memory "
      "to start (\"Program too big to fit in memory\"). No data file was opened; with --log, "
      "a -C folder that could not be entered, or an identity that could not be taken, still "
      "gets its \"not run\" line",
      "the utility did not start its work: the command line was refused (the message before "
      "it says why), a -C folder could not be entered, the --log file could not be opened, or "
      "there was not enough memory to start (\"Program too big to fit in memory\"). No data "
      "file was opened; with --log, a -C folder that could not be entered still gets its "
      "\"not run\" line"},
     {"read the message on the standard error stream, mend what it names and run again "
      "(accredate --help lists the options)"}},
    {3,
     {"a log on a full disk"},
     {"with --log only: the run or the preview ended normally, but its line could not be "
      "written to the log (a full disk, or a pipe or socket whose reader does not read: the log "
      "is never waited for); the message on the standard error stream says so. The run's work "
      "stands",
      "with --log only: the run or the preview ended normally, but its line could not be "
      "written to the log (a full disk, or another program that holds the log); the message on "
      "the standard error stream says so. The run's work stands"},
     {"make room for the log or name one that can be written; the records need no second run",
      "make room for the log, close the program that holds it, or name one that can be "
      "written; the records need no second run"}},
};

// The rows stand in the order of the enumerators of KnownCause, because cause_entry uses the
// enumerator as an index. Each holds the condition under which the cause is met, the words that
// state it and the advice. The marks {file} and {found} are plain text here: nothing in this table
// or in cause_entry replaces them, so whoever prints such a text has to put the names in first.
constexpr CauseEntry kCauses[] = {
    {KnownCause::folder_gone,
     {"53 at site 10"},
     {"the folder is gone: it was removed or renamed after the run began"},
     kCheckFolder},
    {KnownCause::folder_in_file,
     {"75, a folder stands under the file's name"},
     {"a folder has the file's name"},
     {"move or rename that folder, so that the name is the file's again (restore the file from "
      "your backup if it is not in that folder)"}},
    {KnownCause::read_only_file,
     {"75 at site 10, ACCAUTO.DAT has no write permission for anyone",
      "75 at site 10, ACCAUTO.DAT has the read-only attribute"},
     {"the file is read-only"},
     {"clear the file's read-only mark (chmod u+w on Linux; the file's Properties on Windows), "
      "then run again",
      "clear the file's read-only attribute (in its Properties), then run again"}},
    {KnownCause::empty_master,
     {"62, ACCMST.DAT holds no byte"},
     {"the file is empty (0 bytes)"},
     kRestoreMaster},
    {KnownCause::untrusted_name,
     {"75, the name is refused by the rules of links and owners (another user's link or one "
      "that leads nowhere, another user's FIFO, socket or device, a second name of a file that "
      "the folder's owner does not own); not told apart on Windows",
      "not told apart on Windows"},
     {"a link, a second name or a special file that the utility does not trust",
      "a link or a special file that the utility does not trust"},
     {"put the file itself under the name, owned by the folder's owner (restore it from your "
      "backup if need be); a link, pipe or device of your own, or root's, is trusted, and so is "
      "a second name of a file that the folder's owner owns",
      "put the file itself under the name (restore it from your backup if need be)"}},
    {KnownCause::held_elsewhere,
     {"51, another program holds a lease on the data file",
      "51, another program holds the data file open without sharing it, or has locked a part "
      "of it"},
     {"another program, perhaps the accounts package, has {file} open"},
     {"close it and run again"}},
    {KnownCause::case_variant,
     {"53 at site 30, or a failure at ACCAUTO.DAT, where the folder holds ACCMST.DAT under a "
      "name in other letter case (accmst.dat, Accmst.Dat)",
      "not met on Windows, whose names are the same in any letter case"},
     {"there is no {file}, but there is {found}: the utility reads the upper-case name only"},
     {"rename {found} to {file} (and any other data file to its upper-case name), then run "
      "again"}},
    {KnownCause::not_books_folder,
     {"a failure at ACCAUTO.DAT in a folder that holds no ACCMST.DAT"},
     {"the folder holds no ACCMST.DAT: it is probably not the books' folder"},
     {"run from the folder that holds the files, or name that folder with -C"}},
};

// Added by where_of to the step of a site for which rt::can_fail is false. It starts with a space
// because it is joined directly to the end of the step.
constexpr std::string_view kKept = " (kept: nothing can fail here)";

// Strictly increasing by site, which also rules out a site listed twice. A site that is missing
// here gets an empty text from where_of; the build stops for it only when some error lists that
// site, so a new site needs its row added along with it.
constexpr SiteEntry kSites[] = {
    {Site::open_entry_file, "opening or creating ACCAUTO.DAT"},
    {Site::bind_entry_fields, "binding the seven fields of the entry record"},
    {Site::open_master_file, "opening ACCMST.DAT"},
    {Site::read_master_values, "reading the 25 master values"},
    {Site::read_master_values_end, "the end of that read (a value that did not fit)"},
    {Site::close_master_file, "closing ACCMST.DAT"},
    {Site::read_today, "taking today's date"},
    {Site::start_pass, "setting up the pass over the entries"},
    {Site::pass_test_before, "the pass's test, before its comparison"},
    {Site::pass_test_after, "the pass's test, after its comparison"},
    {Site::read_entry, "reading an entry's record"},
    {Site::read_entry_end, "the end of that read"},
    {Site::cut_entry_day, "taking the entry's day out of its record"},
    {Site::choose_period, "choosing the entry's month and year"},
    {Site::previous_year,
     "the year before, for the entries not yet due (once, before the first record, when today "
     "is in January)"},
    {Site::previous_year_end, "the end of that computation"},
    {Site::join_entry_date, "building the new MM-DD-YYYY dates (once, before the first record)"},
    {Site::join_entry_date_text,
     "building the new DD MON YY dates (once, before the first record)"},
    {Site::store_entry_date, "storing the new date into the record"},
    {Site::store_entry_date_text, "storing the new date text into the record"},
    {Site::write_entry, "writing the entry's record back"},
    {Site::write_entry_end, "the end of that write"},
    {Site::close_entry_file, "closing every file after the pass"},
    {Site::print_output,
     "printing on the standard output: a preview, --help, --version, --explain or the line of "
     "--verbose"},
};

// Each site's entry, found in increasing order; none for a site without one.
constexpr const SiteEntry* site_entry(Site site) {
  // A plain search from the front, which would find the row in any order. It is constexpr so that
  // catalogue_is_consistent can call it during the build as well as where_of at run time.
  const auto* const it = std::ranges::find(kSites, site, &SiteEntry::site);
  return it == std::end(kSites) ? nullptr : it;
}

// Every number the utility reports, and every cause, has its entry, in the same order; the
// sites are in increasing order, and so are an error's, each one where something can fail.
constexpr bool catalogue_is_consistent() {
  // The lengths come first because the loop below uses one index for both arrays; with a shorter
  // kErrorNumbers it would read past the end.
  if (std::size(kErrors) != std::size(error::kErrorNumbers)) return false;
  for (std::size_t i = 0; i < std::size(kErrors); ++i) {
    const std::span<const Site> sites = kErrors[i].sites;
    // Compared position by position, so two rows that have merely changed places fail as well as a
    // wrong number.
    if (kErrors[i].number != error::kErrorNumbers[i]) return false;
    for (std::size_t k = 0; k < sites.size(); ++k) {
      // Equal neighbours fail too, so a list cannot name a site twice. With k at 0 there is no
      // neighbour to compare, and an empty list never enters the loop, which is how an error
      // without sites passes.
      if (k > 0 && sites[k - 1] >= sites[k]) return false;
      // explanation prints where_of for each of these sites. Without a row the step would come out
      // empty, and for a site that cannot fail the user would read that nothing can fail at the
      // very place where the error is said to arise.
      if (site_entry(sites[k]) == nullptr || !rt::can_fail(sites[k])) return false;
    }
  }
  for (std::size_t i = 0; i < std::size(kCauses); ++i) {
    // Ties the row's position to the enumerator's value, which cause_entry relies on. The loop
    // goes by the length of the table, so an enumerator added to KnownCause needs its row added in
    // the same change.
    if (kCauses[i].cause != static_cast<KnownCause>(i)) return false;
  }
  for (std::size_t i = 1; i < std::size(kSites); ++i) {
    if (kSites[i - 1].site >= kSites[i].site) return false;
  }
  // Looking at the first row is enough as long as Site::none is the lowest site, since the rows
  // were just found to be increasing.
  return kSites[0].site != Site::none;
}
// Evaluated by the compiler, so a broken table never reaches a running program and the check costs
// nothing there. It needs the tables and the functions it calls to stay constexpr.
static_assert(catalogue_is_consistent());

// kSiteIndent is the room for a site's number: two spaces, the digits, and blanks up to the text.
// Site 190 takes five characters and two blanks, site 10 takes four and three, so the steps line
// up. The room must stay wider than the longest number, as explanation cuts whatever goes beyond
// it.
constexpr std::size_t kWidth = 80, kIndent = 2, kSiteIndent = 7;

// `text` as lines of at most kWidth columns (a longer word on a line of its own), each
// after `indent` spaces but the first, which follows `first` (as long as `indent`).
std::string wrapped(std::string_view first, std::size_t indent, std::string_view text) {
  std::string lines(first);
  // Counted in bytes, which are columns only while the texts keep to ASCII.
  std::size_t column = first.size();
  // True while the line holds nothing but its prefix or indent. The first word then gets no space
  // before it and is never moved to another line, so a word too long for any line is still put out
  // instead of leaving an empty line behind.
  bool line_empty = true;
  while (!text.empty()) {
    // find gives npos when no space is left; the smaller of the two makes the rest of the text the
    // last word.
    const std::size_t end = std::min(text.find(' '), text.size());
    const std::string_view word = text.substr(0, end);
    // Takes the word and the one space after it. For "ab cd" the first round removes 3 characters
    // and the second only 2: without the limit the last word would ask remove_prefix for more than
    // there is, which is undefined. Two spaces in a row give an empty word, so both of them are
    // kept within a line.
    text.remove_prefix(std::min(end + 1, text.size()));
    // The 1 is the space that would go before the word. At column 74 a word of 5 letters ends
    // exactly at 80 and stays; one of 6 would reach 81 and starts a new line.
    if (!line_empty && column + 1 + word.size() > kWidth) {
      lines += '\n';
      lines.append(indent, ' ');
      column = indent;
      line_empty = true;
    }
    if (!line_empty) {
      lines += ' ';
      ++column;
    }
    lines += word;
    column += word.size();
    line_empty = false;
  }
  // The line end is added even when the text is empty, so callers can join parts without adding
  // one of their own.
  return lines + '\n';
}

// An explanation: `heading` and the commonest cause, the meaning, `sites` (a part of its
// own, or empty) and what to do.
std::string explained(const std::string& heading, const HostText& commonest,
                      const HostText& meaning, const std::string& sites, const HostText& remedy,
                      Host host) {
  // Passed to wrapped as the prefix of the first line, so that it is as wide as the indent of the
  // lines that follow.
  const std::string indent(kIndent, ' ');
  // The first line does not go through wrapped, so its length is that of the heading and the
  // commonest cause together. The parts before "What to do:" end in a line end, and the further
  // one in front of that heading makes the blank line between them; a part for the sites has to
  // begin with a line end of its own for the same reason.
  return heading + ": most often, " + std::string(commonest.on(host)) + "\n" +
         wrapped(indent, kIndent, meaning.on(host)) + sites + "\nWhat to do:\n" +
         wrapped(indent, kIndent, remedy.on(host));
}

}  // namespace

// The spans given out by the catalogue functions look into the constant tables above, so they stay
// valid for the whole run and a caller has nothing to free.
std::span<const ErrorEntry> error_catalogue() { return kErrors; }

std::span<const StatusEntry> status_catalogue() { return kStatuses; }

std::span<const SiteEntry> site_catalogue() { return kSites; }

const ErrorEntry* find_error(int number) {
  // The result points into kErrors and is null for a number without a row. A number that has a row
  // but no sites is found here all the same; leaving it out is up to the caller, as explanation_of
  // does.
  const auto* const it = std::ranges::find(kErrors, number, &ErrorEntry::number);
  return it == std::end(kErrors) ? nullptr : it;
}

std::span<const CauseEntry> cause_catalogue() { return kCauses; }

// An index without a search or a bounds check: it holds because the rows were checked against the
// enumerators during the build. folder_gone, for one, has the value 0 and is row 0. The argument
// must be one of the causes that have a row.
const CauseEntry& cause_entry(KnownCause cause) { return kCauses[static_cast<std::size_t>(cause)]; }

std::string where_of(Site site) {
  const SiteEntry* const entry = site_entry(site);
  // Site::none has no row, so it gives an empty text instead of reading through a null pointer.
  if (entry == nullptr) return {};
  // The text is put together anew on each call because of the added kKept, which is why a string
  // is returned and not a view into the table.
  return std::string(entry->step) + std::string(rt::can_fail(site) ? "" : kKept);
}

// Names what a failure at the site concerns, for use in a message. The end of the master read
// counts as the master file's, since a value that did not fit came from there. print_output gives
// a phrase and not a file name, so the result is for reading and not for opening.
std::string_view file_at(Site site) {
  switch (site) {
    case Site::open_entry_file:
    case Site::bind_entry_fields:
    case Site::read_entry:
    case Site::write_entry:
    case Site::close_entry_file:  // the master file is closed by then
      return files::AutoEntryRecord::kFileName;
    case Site::open_master_file:
    case Site::read_master_values:
    case Site::read_master_values_end:
    case Site::close_master_file:
      return files::MasterFile::kFileName;
    case Site::print_output:
      return "the standard output";
    // Steps tied to no file, such as read_today, give an empty view, which the caller has to
    // expect.
    default:
      return {};
  }
}

std::string explanation(const ErrorEntry& entry, Host host) {
  // Begins with a line end so that a blank line parts it from the meaning that explained puts
  // before it.
  std::string sites =
      "\nWhere in a run it can arise (the site, after \"at pgm-ctr:\" in the report):\n";
  // explanation can be called directly with a row that has no sites; the heading would otherwise
  // stand over nothing.
  if (entry.sites.empty()) sites += "  nowhere\n";
  for (const Site site : entry.sites) {
    std::string number = "  " + std::to_string(rt::site_number(site));
    // Pads the number with blanks to exactly kSiteIndent characters, as wrapped needs a prefix as
    // long as the indent: "  190" becomes "  190  ", and a step that runs on continues under its
    // own first word.
    number.resize(kSiteIndent, ' ');
    sites += wrapped(number, kSiteIndent, where_of(site));
  }
  // Converted to int first, so that the number itself is printed whatever the underlying type of
  // ErrorNumber.
  return explained("Error " + std::to_string(static_cast<int>(entry.number)), entry.commonest,
                   entry.meaning, sites, entry.remedy, host);
}

std::optional<std::string> explanation_of(int number, Host host) {
  const ErrorEntry* const entry = find_error(number);
  // A number that no site can raise (a division by zero, with nothing that divides) is
  // one the utility never reports.
  if (entry != nullptr && !entry->sites.empty()) return explanation(*entry, host);
  // Also reached by an error number without sites, which then counts as unknown unless a status
  // has the same number.
  for (const StatusEntry& status : kStatuses) {
    if (status.status != number) continue;
    // A status belongs to the run as a whole and not to a step of it, so the part for the sites is
    // left empty and the remedy follows the meaning directly.
    return explained("Exit status " + std::to_string(number), status.commonest, status.meaning, "",
                     status.remedy, host);
  }
  // Neither an error that a run can end with nor a listed status: the caller is left to say so to
  // the user.
  return std::nullopt;
}

}  // namespace accredate::run
