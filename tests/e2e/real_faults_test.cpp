// Real faults against the built utility: folders, pipes, sockets and links where the data
// files should be, limits on file size and open files, an unprivileged user, small and
// read-only file systems, system calls answered with an error by strace, and a kill in
// the middle of a pass. Each fault must end the run with the error number and site that
// the failure tables give, and leave ACCAUTO.DAT as the row says: records already written
// stay written, the record that failed is unchanged or, after a short write, holds what
// was stored of it, and the records after it are untouched.

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "harness.h"

namespace accredate::e2e {
namespace {

using namespace std::string_literals;

// The command lines of a run and of either preview.
const std::vector<std::vector<std::string>> kRunAndPreviews = {{}, {"--dry-run"}, {"--check"}};

// ---------------------------------------------------------------------------------------
// ACCAUTO.DAT before and after
// ---------------------------------------------------------------------------------------

// `n` automatic entries, on days 05 and 15 in turn, each with its own description.
std::string entries(std::size_t n) {
  std::string file;
  for (std::size_t i = 1; i <= n; ++i) {
    file += entry(i % 2 == 1 ? "05" : "15", "ENTRY " + std::to_string(i));
  }
  return file;
}

// A record of `entries`, or a record beyond the end of the file (zero bytes), as a run on
// April 10, 2026 stamps it.
std::string stamped_in_april(const std::string& record) {
  const std::string day = day_of(record);
  if (day == "05") return stamped(record, "04-05-2026", "05 APR 26");
  if (day == "15") return stamped(record, "03-15-2026", "15 MAR 26");
  EXPECT_EQ(record, std::string(kRecordLength, '\0')) << "a record no test writes";
  return zero_record_stamped_in_april();
}

// The file `before` after a run that wrote records 1 to `done` and then stored only the
// first `partial` bytes of the next record.
std::string stamped_up_to(const std::string& before, std::size_t done, std::size_t partial) {
  std::string after = before;
  for (std::size_t i = 0; i < done + (partial > 0 ? 1 : 0); ++i) {
    const std::size_t offset = i * kRecordLength;
    std::string record = offset < before.size() ? before.substr(offset, kRecordLength) : "";
    record.resize(kRecordLength, '\0');
    const std::size_t stored = i < done ? kRecordLength : partial;
    if (after.size() < offset + stored) after.resize(offset + stored, '\0');
    after.replace(offset, stored, stamped_in_april(record), 0, stored);
  }
  return after;
}

// Compares two images of ACCAUTO.DAT, naming the first record that differs rather than
// printing whole files.
void expect_same_records(const std::optional<std::string>& actual, const std::string& expected) {
  ASSERT_TRUE(actual.has_value()) << "ACCAUTO.DAT is not a regular file";
  if (*actual == expected) return;
  EXPECT_EQ(actual->size(), expected.size()) << "the size of ACCAUTO.DAT";
  const std::size_t end = std::max(actual->size(), expected.size());
  for (std::size_t i = 0; i * kRecordLength < end; ++i) {
    if (record_of(*actual, i) != record_of(expected, i)) {
      ADD_FAILURE() << "record " << i + 1 << " is\n  "
                    << ::testing::PrintToString(record_of(*actual, i)) << "\nbut should be\n  "
                    << ::testing::PrintToString(record_of(expected, i));
      return;
    }
  }
}

// ---------------------------------------------------------------------------------------
// What the machine allows
// ---------------------------------------------------------------------------------------

// Why small file systems cannot be mounted and made read-only here; none when they can.
const std::optional<std::string>& mount_refusal() {
  static const std::optional<std::string> refusal = []() -> std::optional<std::string> {
    if (::geteuid() != 0)
      return "mounting a file system needs root, and the tests do not run as root";
    std::string dir = (fs::temp_directory_path() / "accredate-mount-XXXXXX").string();
    if (::mkdtemp(dir.data()) == nullptr) return "mkdtemp: "s + std::strerror(errno);
    std::optional<std::string> why;
    if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=8k") != 0) {
      why = "mounting a tmpfs is refused: "s + std::strerror(errno);
    } else {
      if (::mount("tmpfs", dir.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
        why = "remounting a tmpfs read-only is refused: "s + std::strerror(errno);
      }
      ::umount2(dir.c_str(), MNT_DETACH);
    }
    ::rmdir(dir.c_str());
    return why;
  }();
  return refusal;
}

// ---------------------------------------------------------------------------------------
// The table of real faults
// ---------------------------------------------------------------------------------------

// What stands under the name ACCAUTO.DAT before the run.
enum class Entries {
  records,           // a file of `records` automatic entries
  missing,           // nothing: the run creates the file
  folder,            // a folder
  fifo,              // a named pipe
  socket,            // a listening socket's name
  link_to_dev_full,  // a symbolic link to /dev/full, where every write finds no room
  link_to_nowhere,   // a symbolic link to a name that does not exist
  link_to_itself,    // a symbolic link that names itself
};

// What stands under the name ACCMST.DAT.
enum class Master { file, missing, folder, unreadable };

// The file system that the working folder lies on.
enum class Medium {
  disk,             // the scratch folder's own
  full_tmpfs,       // a small tmpfs, filled up once both files are on it
  read_only_tmpfs,  // a small tmpfs, made read-only once both files are on it
};

// How the run leaves ACCAUTO.DAT.
enum class Left {
  as_it_was,        // the same bytes, or the same folder, pipe, socket or link
  created_removed,  // it was missing; the run made it and, ending before a record, removed it
  not_created,      // it was missing, and still is
  stamped,          // records 1 to `stamped` stamped, then `partial` bytes of the next one
};

struct RealFault {
  const char* name;
  // How the fault is made.
  Entries entries = Entries::records;
  std::size_t records = 2;
  bool read_only_entries = false;  // ACCAUTO.DAT without permission to write
  Master master = Master::file;
  int count = 2;  // the count of automatic entries in ACCMST.DAT
  Medium medium = Medium::disk;
  RunSettings settings = {};
  // A limit on open files that leaves this many descriptors beyond those the utility
  // holds when its run begins.
  std::optional<rlim_t> spare_descriptors = std::nullopt;
  // The error and site the run ends with; 0 for a normal end.
  int number = 0;
  int site = 0;
  // What it leaves.
  Left left = Left::as_it_was;
  std::size_t stamped = 0;
  std::size_t partial = 0;
};

void PrintTo(const RealFault& c, std::ostream* os) { *os << c.name; }

RunSettings unprivileged() {
  RunSettings settings;
  settings.without_privileges = true;
  return settings;
}

RunSettings file_size_limit(rlim_t bytes) {
  RunSettings settings;
  settings.file_size_limit = bytes;
  return settings;
}

RunSettings working_folder_removed() {
  RunSettings settings;
  settings.remove_working_folder = true;
  return settings;
}

// strace answers the call that `rule` names on `file` with an error, without making it.
RunSettings injected(const char* rule, const char* file = "ACCAUTO.DAT") {
  RunSettings settings;
  settings.injection = Injection{file, rule};
  return settings;
}

// The first page of a small tmpfs holds 68 records (4080 bytes) and the first 16 bytes of
// the 69th; the rows that fill it rely on 4096-byte pages.
constexpr std::size_t kPageSize = 4096;

// No row gives a path that is not found (76): the utility opens two fixed bare names in
// its current folder, so no folder on their path can be missing. Even a current folder
// that was removed gives "file not found" (the row WorkingFolderRemoved). The platform's
// unit tests give the platform a name under a missing folder and a name under a file
// (ENOENT and ENOTDIR) and see path not found.
const RealFault kRealFaults[] = {
    // Refused when a file is opened: nothing is read or written.
    {.name = "EntryFileIsAFolder", .entries = Entries::folder, .number = 75, .site = 10},
    {.name = "EntryFileIsAFolderAndMasterFileMissing",
     .entries = Entries::folder,
     .master = Master::missing,
     .number = 75,
     .site = 10},
    {.name = "MasterFileIsAFolder",
     .entries = Entries::missing,
     .master = Master::folder,
     .number = 75,
     .site = 30,
     .left = Left::created_removed},
    {.name = "EntryFileReadOnlyForTheUser",
     .read_only_entries = true,
     .settings = unprivileged(),
     .number = 75,
     .site = 10},
    {.name = "MasterFileUnreadableForTheUser",
     .entries = Entries::missing,
     .master = Master::unreadable,
     .settings = unprivileged(),
     .number = 75,
     .site = 30,
     .left = Left::created_removed},
    // ACCAUTO.DAT is the first file the run opens, ACCMST.DAT the second.
    {.name = "TooManyOpenFilesForTheEntryFile",
     .entries = Entries::missing,
     .spare_descriptors = 0,
     .number = 67,
     .site = 10,
     .left = Left::not_created},
    {.name = "TooManyOpenFilesForTheMasterFile",
     .entries = Entries::missing,
     .spare_descriptors = 1,
     .number = 67,
     .site = 30,
     .left = Left::created_removed},
    {.name = "ReadOnlyFileSystem", .medium = Medium::read_only_tmpfs, .number = 70, .site = 10},
    {.name = "ReadOnlyFileSystemWithoutAnEntryFile",
     .entries = Entries::missing,
     .medium = Medium::read_only_tmpfs,
     .number = 70,
     .site = 10,
     .left = Left::not_created},
    // A socket's name opens with ENXIO, which the table classifies as a drive not ready.
    {.name = "EntryFileIsASocket", .entries = Entries::socket, .number = 71, .site = 10},
    // ELOOP is a failure that the table classifies as no other number.
    {.name = "EntryFileIsALinkToItself",
     .entries = Entries::link_to_itself,
     .number = 51,
     .site = 10},
    // No file is created through a link: one that leads nowhere is refused.
    {.name = "EntryFileIsALinkToNothing",
     .entries = Entries::link_to_nowhere,
     .number = 75,
     .site = 10},
    {.name = "WorkingFolderRemoved",
     .entries = Entries::missing,
     .master = Master::missing,
     .settings = working_folder_removed(),
     .number = 53,
     .site = 10,
     .left = Left::not_created},
    // While the master file is read and closed.
    {.name = "MasterFileFirstBlockFailsWithEIO",
     .entries = Entries::missing,
     .settings = injected("read:error=EIO", "ACCMST.DAT"),
     .number = 57,
     .site = 30,
     .left = Left::created_removed},
    {.name = "MasterFileCloseFailsWithEIO",
     .entries = Entries::missing,
     .settings = injected("close:error=EIO", "ACCMST.DAT"),
     .number = 57,
     .site = 50,
     .left = Left::created_removed},
    // During the pass.
    // A pipe cannot be read at an offset (ESPIPE, a seek error).
    {.name = "EntryFileIsAFifo", .entries = Entries::fifo, .number = 72, .site = 90},
    // /dev/full reads as zero bytes and has no room for any write (ENOSPC).
    {.name = "EntryFileIsALinkToDevFull",
     .entries = Entries::link_to_dev_full,
     .number = 61,
     .site = 170},
    // The limit falls 40 bytes into record 2; the utility ignores the signal (SIGXFSZ)
    // and sees a short write.
    {.name = "FileSizeLimitCutsARecordShort",
     .records = 1,
     .count = 3,
     .settings = file_size_limit(100),
     .number = 61,
     .site = 170,
     .left = Left::stamped,
     .stamped = 1,
     .partial = 40},
    {.name = "FullFileSystemCutsARecordShort",
     .records = 3,
     .count = 69,
     .medium = Medium::full_tmpfs,
     .number = 61,
     .site = 170,
     .left = Left::stamped,
     .stamped = 68,
     .partial = kPageSize - 68 * kRecordLength},
    {.name = "ThirdRecordReadFailsWithEIO",
     .records = 4,
     .count = 4,
     .settings = injected("pread64:error=EIO:when=3"),
     .number = 57,
     .site = 90,
     .left = Left::stamped,
     .stamped = 2},
    {.name = "ThirdRecordWriteFailsWithEIO",
     .records = 4,
     .count = 4,
     .settings = injected("pwrite64:error=EIO:when=3"),
     .number = 57,
     .site = 170,
     .left = Left::stamped,
     .stamped = 2},
    {.name = "ThirdRecordWriteFailsWithEROFS",
     .records = 4,
     .count = 4,
     .settings = injected("pwrite64:error=EROFS:when=3"),
     .number = 70,
     .site = 170,
     .left = Left::stamped,
     .stamped = 2},
    // ENOSPC on a write is a write that stored nothing.
    {.name = "ThirdRecordWriteFailsWithENOSPC",
     .records = 4,
     .count = 4,
     .settings = injected("pwrite64:error=ENOSPC:when=3"),
     .number = 61,
     .site = 170,
     .left = Left::stamped,
     .stamped = 2},
    // When the entry file is closed after the pass, every record is written.
    {.name = "FlushFailsWithEIO",
     .records = 4,
     .count = 4,
     .settings = injected("fdatasync:error=EIO"),
     .number = 57,
     .site = 180,
     .left = Left::stamped,
     .stamped = 4},
    {.name = "FlushFailsWithENOSPC",
     .records = 4,
     .count = 4,
     .settings = injected("fdatasync:error=ENOSPC"),
     .number = 72,
     .site = 180,
     .left = Left::stamped,
     .stamped = 4},
    // An ordinary file whose flush is refused may not hold what was written (on a file
    // system that has turned read-only after an error, say): a failure like any other.
    {.name = "FlushRefusedWithEROFS",
     .records = 4,
     .count = 4,
     .settings = injected("fdatasync:error=EROFS"),
     .number = 70,
     .site = 180,
     .left = Left::stamped,
     .stamped = 4},
    {.name = "FlushRefusedWithEINVAL",
     .records = 4,
     .count = 4,
     .settings = injected("fdatasync:error=EINVAL"),
     .number = 51,
     .site = 180,
     .left = Left::stamped,
     .stamped = 4},
    {.name = "CloseFailsWithEIO",
     .records = 4,
     .count = 4,
     .settings = injected("close:error=EIO"),
     .number = 57,
     .site = 180,
     .left = Left::stamped,
     .stamped = 4},
};

class RealFaults : public EndToEnd, public ::testing::WithParamInterface<RealFault> {
 protected:
  void TearDown() override {
    if (mounted_ && ::umount2(work().c_str(), 0) != 0) ::umount2(work().c_str(), MNT_DETACH);
    EndToEnd::TearDown();
  }

  void mount_small_file_system() {
    ASSERT_EQ(::mount("tmpfs", work().c_str(), "tmpfs", 0, "size=16k,mode=0755"), 0)
        << std::strerror(errno);
    mounted_ = true;
  }

  void make_read_only() {
    ASSERT_EQ(::mount("tmpfs", work().c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr), 0)
        << std::strerror(errno);
  }

  // Takes every page that is left; what remains is the room at the end of the files'
  // last pages.
  void fill_up() {
    const int fd = ::open((work() / "FILLER").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    const std::string page(kPageSize, 'F');
    while (::write(fd, page.data(), page.size()) > 0) {
    }
    const int error = errno;
    ::close(fd);
    ASSERT_EQ(error, ENOSPC) << std::strerror(error);
  }

  void make_socket(const fs::path& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.string().size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, path.c_str());
    const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    const int error = errno;
    ::close(fd);
    ASSERT_EQ(bound, 0) << std::strerror(error);
  }

  // The descriptors the utility holds when its run begins: the three streams, and what the
  // loader and the clock library keep. Found as the lowest limit on open files under
  // which the utility starts without a complaint from either, in an empty folder; the
  // folder is left empty again.
  rlim_t descriptors_at_start() {
    for (rlim_t limit = 3; limit < 64; ++limit) {
      RunSettings settings;
      settings.open_file_limit = limit;
      const Outcome outcome = finish(start(settings));
      std::error_code ignored;
      fs::remove(work() / "ACCAUTO.DAT", ignored);
      if (outcome.status != 126 && outcome.status != 127 && outcome.signal == 0 &&
          (outcome.report.empty() || outcome.report.starts_with("\nError "))) {
        return limit;
      }
    }
    ADD_FAILURE() << "the utility does not start under any limit on open files below 64";
    return 0;
  }

  // Why the fault of row `c` cannot be made on this machine, if it cannot.
  std::optional<std::string> cannot_make_here(const RealFault& c) {
    if (c.medium != Medium::disk && mount_refusal()) return mount_refusal();
    if (c.settings.injection && strace_refusal()) return strace_refusal();
    if (c.settings.without_privileges && unprivileged_refusal()) return unprivileged_refusal();
    // The sanitizers' runtime checks the dynamic type of objects through a pipe of its
    // own; once the utility has used up its descriptors the pipe is refused, and the
    // runtime then reports a type error that is not there and ends the process.
    if (c.spare_descriptors && kSanitizedBuild) {
      return "the sanitizers' runtime needs free descriptors of its own to check "
             "object types, and reports a false type error without them";
    }
    return std::nullopt;
  }

  // The limit on open files of the row, if it has one, in `settings`.
  void limit_descriptors(const RealFault& c, RunSettings& settings) {
    if (!c.spare_descriptors) return;
    const rlim_t held = descriptors_at_start();
    ASSERT_GT(held, 0U);
    settings.open_file_limit = held + *c.spare_descriptors;
  }

  // The working folder on the row's file system.
  void arrange_medium(const RealFault& c) {
    if (c.medium == Medium::disk) return;
    ASSERT_EQ(::sysconf(_SC_PAGESIZE), long{kPageSize});
    mount_small_file_system();
  }

  // What stands under the name ACCMST.DAT.
  void arrange_master(const RealFault& c) {
    switch (c.master) {
      case Master::file:
        write("ACCMST.DAT", master_file(std::to_string(c.count)));
        break;
      case Master::missing:
        break;
      case Master::folder:
        fs::create_directory(work() / "ACCMST.DAT");
        break;
      case Master::unreadable:
        write("ACCMST.DAT", master_file(std::to_string(c.count)));
        fs::permissions(work() / "ACCMST.DAT", fs::perms::none);
        break;
    }
  }

  // What stands under the name ACCAUTO.DAT: `records` (the row's records) or another
  // kind of thing.
  void arrange_entries(const RealFault& c, const std::string& records) {
    const fs::path path = work() / "ACCAUTO.DAT";
    switch (c.entries) {
      case Entries::records:
        write("ACCAUTO.DAT", records);
        break;
      case Entries::missing:
        break;
      case Entries::folder:
        fs::create_directory(path);
        break;
      case Entries::fifo:
        ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0);
        break;
      case Entries::socket:
        make_socket(path);
        break;
      case Entries::link_to_dev_full:
        fs::create_symlink("/dev/full", path);
        break;
      case Entries::link_to_nowhere:
        fs::create_symlink("NOWHERE.DAT", path);
        break;
      case Entries::link_to_itself:
        fs::create_symlink("ACCAUTO.DAT", path);
        break;
    }
    if (c.read_only_entries) {
      fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
  }

  // The small file system filled up or made read-only, once both files are on it.
  void seal_medium(const RealFault& c) {
    if (c.medium == Medium::full_tmpfs) fill_up();
    if (c.medium == Medium::read_only_tmpfs) make_read_only();
  }

  // ACCAUTO.DAT as the row says the run leaves it; `before` is the row's records.
  void expect_entries_left(const RealFault& c, const std::string& before) {
    const fs::path path = work() / "ACCAUTO.DAT";
    switch (c.left) {
      case Left::created_removed:
      case Left::not_created:
        EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
        break;
      case Left::stamped:
        expect_same_records(read("ACCAUTO.DAT"), stamped_up_to(before, c.stamped, c.partial));
        break;
      case Left::as_it_was:
        expect_entries_as_they_were(c, before);
        break;
    }
  }

  // Whatever stood under the name ACCAUTO.DAT stands there still, as it was.
  void expect_entries_as_they_were(const RealFault& c, const std::string& before) {
    const fs::path path = work() / "ACCAUTO.DAT";
    const auto status = fs::symlink_status(path);
    switch (c.entries) {
      case Entries::records:
        expect_same_records(read("ACCAUTO.DAT"), before);
        break;
      case Entries::missing:
        EXPECT_FALSE(fs::exists(status));
        break;
      case Entries::folder:
        EXPECT_TRUE(fs::is_empty(path));
        break;
      case Entries::fifo:
        EXPECT_TRUE(fs::is_fifo(status));
        break;
      case Entries::socket:
        EXPECT_TRUE(fs::is_socket(status));
        break;
      case Entries::link_to_dev_full:
        EXPECT_EQ(fs::read_symlink(path), "/dev/full");
        break;
      case Entries::link_to_nowhere:
        EXPECT_EQ(fs::read_symlink(path), "NOWHERE.DAT");
        EXPECT_FALSE(fs::exists(work() / "NOWHERE.DAT")) << "nothing is created";
        break;
      case Entries::link_to_itself:
        EXPECT_EQ(fs::read_symlink(path), "ACCAUTO.DAT");
        break;
    }
  }

  bool mounted_ = false;
};

TEST_P(RealFaults, EndTheRunAsTheFailureTablesSay) {
  const RealFault& c = GetParam();
  if (const std::optional<std::string> why = cannot_make_here(c)) GTEST_SKIP() << *why;
  RunSettings settings = c.settings;
  ASSERT_NO_FATAL_FAILURE(limit_descriptors(c, settings));
  ASSERT_NO_FATAL_FAILURE(arrange_medium(c));
  ASSERT_NO_FATAL_FAILURE(arrange_master(c));
  const std::string before = entries(c.records);
  ASSERT_NO_FATAL_FAILURE(arrange_entries(c, before));
  ASSERT_NO_FATAL_FAILURE(seal_medium(c));

  const Outcome outcome = run(settings);

  if (c.number == 0) {
    expect_normal_end(outcome);
  } else {
    expect_run_error(outcome, c.number, report(c.number, c.site));
  }
  if (c.master == Master::file) {
    EXPECT_EQ(read("ACCMST.DAT"), master_file(std::to_string(c.count)))
        << "the master file is only read";
  }
  expect_entries_left(c, before);
}

INSTANTIATE_TEST_SUITE_P(EndToEnd, RealFaults, ::testing::ValuesIn(kRealFaults),
                         [](const ::testing::TestParamInfo<RealFault>& row) {
                           return std::string(row.param.name);
                         });

// ---------------------------------------------------------------------------------------
// A file system that fails between the last write and the flush
// ---------------------------------------------------------------------------------------

// The first process that `parent` started; -1 while there is none.
pid_t child_of(pid_t parent) {
  const std::string id = std::to_string(parent);
  std::istringstream children(slurp("/proc/" + id + "/task/" + id + "/children").value_or(""));
  pid_t child = -1;
  if (!(children >> child)) return -1;
  return child;
}

// Whether process `pid` is held at the entry of system call `number`, or waits in it.
bool in_system_call(pid_t pid, long number) {
  try {
    const std::optional<std::string> call = slurp("/proc/" + std::to_string(pid) + "/syscall");
    return call && call->starts_with(std::to_string(number) + " ");
  } catch (const std::ios_base::failure&) {
    return false;  // the process ended while its file was read
  }
}

// A working folder on an ext4 file system of its own, in an image on a loop device.
class EndToEndOnExt4 : public EndToEnd {
 protected:
  void TearDown() override {
    if (mounted_ && ::umount2(work().c_str(), 0) != 0) ::umount2(work().c_str(), MNT_DETACH);
    EndToEnd::TearDown();
  }

  // Why the file system cannot be made and mounted here; none once it is mounted. `options`
  // go to mkfs.ext4.
  std::optional<std::string> mount_ext4(const std::vector<std::string>& options = {}) {
    if (::geteuid() != 0) return "mounting a file system needs root";
    const fs::path image = scratch_ / "ext4.img";
    std::ofstream(image).close();
    std::error_code error;
    fs::resize_file(image, 16 << 20, error);
    if (error) return "making the image: " + error.message();
    std::vector<std::string> make = {"mkfs.ext4", "-q", "-F"};
    make.insert(make.end(), options.begin(), options.end());
    make.push_back(image.string());
    if (run_program(make) != 0) {
      return "mkfs.ext4 cannot make an ext4 file system here";
    }
    if (run_program({"mount", "-o", "loop", image.string(), work().string()}) != 0) {
      return "mounting an image on a loop device is refused here";
    }
    mounted_ = true;
    return std::nullopt;
  }

  bool mounted_ = false;
};

// ext4 turns itself read-only (it aborts) after an error of its medium, and then refuses
// a flush with EROFS: what the run wrote never reaches the medium, and the run must say
// so. strace holds the utility at the entry of its flush while the file system aborts.
TEST_F(EndToEndOnExt4, FileSystemAbortedBeforeTheFlushFailsTheRun) {
  if (strace_refusal()) GTEST_SKIP() << *strace_refusal();
  if (const std::optional<std::string> why = mount_ext4()) GTEST_SKIP() << *why;
  const std::string before = entries(4);
  write("ACCMST.DAT", master_file("4"));
  write("ACCAUTO.DAT", before);
  ::sync();

  RunSettings settings = injected("fdatasync:delay_enter=5000000");
  settings.deadline = std::chrono::seconds(30);
  const pid_t tracer = start(settings);
  ASSERT_GT(tracer, 0);
  bool held = false;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!held && std::chrono::steady_clock::now() < give_up) {
    const pid_t utility = child_of(tracer);
    held = utility > 0 && in_system_call(utility, SYS_fdatasync);
    if (!held) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(held) << "the utility was never seen at its flush";
  if (held) {
    EXPECT_EQ(run_program({"mount", "-o", "remount,abort", work().string()}), 0);
  }
  const Outcome outcome = finish(tracer);
  expect_run_error(outcome, 70, report(70, 180));
}

// ---------------------------------------------------------------------------------------
// Symbolic links in place of the data files
// ---------------------------------------------------------------------------------------

constexpr uid_t kUnprivileged = 65534;  // the user that the harness runs without privileges
constexpr uid_t kAnotherUser = 65533;

struct LinkCase {
  const char* name;
  const char* link;           // the data file that is a link: ACCAUTO.DAT or ACCMST.DAT
  uid_t owner;                // the link's
  bool unprivileged = false;  // run as the unprivileged user rather than as root
  bool leads_nowhere = false;
  bool effective_user_only = false;  // unprivileged as the effective user alone
  int number = 0;  // the error the run and both previews end with; 0: the link is followed
  int site = 0;
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class Links : public EndToEnd, public ::testing::WithParamInterface<LinkCase> {};

// A link is followed only when it belongs to the user who runs the utility or to root:
// one that another user planted (to make root's job write into a file that only root may)
// is refused before anything is read or written through it, by a run and both previews.
// No file is created through a link either: one that leads nowhere is refused alike.
TEST_P(Links, AreFollowedOnlyWhenTheirOwnerIsTrusted) {
  const LinkCase& c = GetParam();
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a link to another user";
  if (unprivileged_refusal()) GTEST_SKIP() << *unprivileged_refusal();
  if (c.effective_user_only && kSanitizedBuild) {
    GTEST_SKIP() << "the leak checker fails in a process whose real and effective users differ";
  }
  const bool entry_link = c.link == "ACCAUTO.DAT"s;
  const std::string records = entries(2);
  const std::string master = master_file("30");
  // The file the link names lies outside the working folder, and anyone may write it, so
  // that only the link's owner can stop a run.
  const fs::path elsewhere = scratch_ / "elsewhere";
  const fs::path target = elsewhere / (c.leads_nowhere ? "MISSING" : "TARGET");
  fs::create_directory(elsewhere);
  fs::permissions(elsewhere, fs::perms::all);
  if (!c.leads_nowhere) {
    std::ofstream(target, std::ios::binary) << (entry_link ? records : master);
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                fs::perms::group_write | fs::perms::others_read |
                                fs::perms::others_write);
  }
  const char* other = entry_link ? "ACCMST.DAT" : "ACCAUTO.DAT";
  write(other, entry_link ? master : records);
  if (c.unprivileged) {
    ASSERT_EQ(::chown((work() / other).c_str(), kUnprivileged, kUnprivileged), 0);
  }
  fs::create_symlink(target, work() / c.link);
  ASSERT_EQ(::lchown((work() / c.link).c_str(), c.owner, c.owner), 0) << std::strerror(errno);
  RunSettings settings;
  settings.without_privileges = c.unprivileged;
  settings.effective_user_only = c.effective_user_only;

  // ACCAUTO.DAT as the link or the file leaves it.
  const auto entry_file = [&] { return entry_link ? slurp(target) : read("ACCAUTO.DAT"); };
  if (c.number == 0) {
    expect_normal_end(run(settings));
    // Real and effective users that differ make the loader ignore the clock library: the
    // records are stamped on the real date, but stamped.
    if (c.effective_user_only) {
      EXPECT_NE(entry_file(), records);
      EXPECT_EQ(entry_file().value_or("").size(), 30 * kRecordLength);
    } else {
      expect_same_records(entry_file(), stamped_up_to(records, 30, 0));
    }
    return;
  }
  for (const std::vector<std::string>& mode : kRunAndPreviews) {
    SCOPED_TRACE(::testing::PrintToString(mode));
    settings.arguments = mode;
    expect_run_error(run(settings), c.number, report(c.number, c.site));
    if (c.leads_nowhere) {
      EXPECT_FALSE(fs::exists(target)) << "nothing is created through a link";
    } else {
      EXPECT_EQ(slurp(target), entry_link ? records : master) << "the file behind the link";
    }
    if (!entry_link) {
      EXPECT_EQ(read("ACCAUTO.DAT"), records);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EndToEnd, Links,
                         ::testing::Values(LinkCase{.name = "RootRefusesAnotherUsersEntryFileLink",
                                                    .link = "ACCAUTO.DAT",
                                                    .owner = kUnprivileged,
                                                    .number = 75,
                                                    .site = 10},
                                           LinkCase{.name = "RootRefusesAnotherUsersMasterFileLink",
                                                    .link = "ACCMST.DAT",
                                                    .owner = kUnprivileged,
                                                    .number = 75,
                                                    .site = 30},
                                           LinkCase{.name = "UserRefusesAnotherUsersLink",
                                                    .link = "ACCAUTO.DAT",
                                                    .owner = kAnotherUser,
                                                    .unprivileged = true,
                                                    .number = 75,
                                                    .site = 10},
                                           LinkCase{.name = "UserFollowsOwnLink",
                                                    .link = "ACCAUTO.DAT",
                                                    .owner = kUnprivileged,
                                                    .unprivileged = true},
                                           LinkCase{.name = "UserFollowsOwnMasterFileLink",
                                                    .link = "ACCMST.DAT",
                                                    .owner = kUnprivileged,
                                                    .unprivileged = true},
                                           // The real user root, the effective one not:
                                           // the link rule judges the effective user.
                                           LinkCase{.name = "EffectiveUserFollowsOwnLink",
                                                    .link = "ACCAUTO.DAT",
                                                    .owner = kUnprivileged,
                                                    .unprivileged = true,
                                                    .effective_user_only = true},
                                           LinkCase{.name = "UserFollowsRootsLink",
                                                    .link = "ACCAUTO.DAT",
                                                    .owner = 0,
                                                    .unprivileged = true},
                                           LinkCase{.name = "OwnEntryFileLinkToNothing",
                                                    .link = "ACCAUTO.DAT",
                                                    .owner = 0,
                                                    .leads_nowhere = true,
                                                    .number = 75,
                                                    .site = 10},
                                           LinkCase{.name = "OwnMasterFileLinkToNothing",
                                                    .link = "ACCMST.DAT",
                                                    .owner = 0,
                                                    .leads_nowhere = true,
                                                    .number = 75,
                                                    .site = 30}),
                         [](const ::testing::TestParamInfo<LinkCase>& row) {
                           return std::string(row.param.name);
                         });

// ---------------------------------------------------------------------------------------
// Root in a user's folder: second names of other owners' files, and files that are not files
// ---------------------------------------------------------------------------------------

// The root-only file that a user would like root's run to write: a run's data outside the
// user's folder, which only root may read or write.
fs::path root_only_file(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
  return path;
}

// A hard link in a user's folder to a file of root's (made by root in the user's place,
// since the machine may protect hard links) is refused at its opening, by a run, both
// previews and as the log, and the file keeps every byte. A second name that the folder's
// owner made for her own file keeps working, for her and for root.
TEST_F(EndToEnd, SecondNameOfAFileThatIsNotTheFolderOwnersIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can run in another user's folder";
  if (unprivileged_refusal()) GTEST_SKIP() << *unprivileged_refusal();
  ASSERT_EQ(::chown(work().c_str(), kUnprivileged, kUnprivileged), 0) << std::strerror(errno);
  const std::string records = entries(2);
  const std::string master = master_file("30");
  struct Case {
    const char* linked;  // the name in the folder that is the second name
    std::string bytes;   // the root-only file's
    std::vector<std::string> args;
    int site;  // the opening's; 0: the log, refused with status 2
  };
  const std::vector<Case> cases = {
      {"ACCAUTO.DAT", records, {}, 10},
      {"ACCAUTO.DAT", records, {"--dry-run"}, 10},
      {"ACCAUTO.DAT", records, {"--check"}, 10},
      {"ACCMST.DAT", master, {}, 30},
      {"ACCMST.DAT", master, {"--dry-run"}, 30},
      {"ACCMST.DAT", master, {"--check"}, 30},
      {"runs.log", "a line\n", {"--log", "runs.log"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.linked + ::testing::PrintToString(c.args));
    for (const char* name : {"ACCMST.DAT", "ACCAUTO.DAT", "runs.log"}) fs::remove(work() / name);
    write("ACCMST.DAT", master);
    write("ACCAUTO.DAT", records);
    for (const char* name : {"ACCMST.DAT", "ACCAUTO.DAT"}) {
      ASSERT_EQ(::chown((work() / name).c_str(), kUnprivileged, kUnprivileged), 0);
    }
    // The second name is the root-only file's own, or that of a link of root's to it.
    for (const bool of_roots_link : {false, true}) {
      SCOPED_TRACE(of_roots_link ? "a second name of root's link" : "a second name");
      fs::remove(work() / c.linked);
      const fs::path secret = root_only_file(scratch_ / "secret", c.bytes);
      const fs::path roots_link = scratch_ / "roots-link";
      fs::remove(roots_link);
      fs::create_symlink(secret, roots_link);
      ASSERT_EQ(::linkat(AT_FDCWD, (of_roots_link ? roots_link : secret).c_str(), AT_FDCWD,
                         (work() / c.linked).c_str(), 0),
                0)
          << std::strerror(errno);
      RunSettings settings;
      settings.arguments = c.args;
      const Outcome outcome = run(settings);
      if (c.site != 0) {
        expect_run_error(outcome, 75, report(75, c.site));
      } else {
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.report,
                  "accredate: cannot open the log \"runs.log\": access denied\n"
                  "See 'accredate --help'.\n");
      }
      EXPECT_EQ(outcome.output.find(c.bytes), std::string::npos);
      EXPECT_EQ(slurp(secret), c.bytes);
      if (c.linked != "ACCAUTO.DAT"s) {
        EXPECT_EQ(read("ACCAUTO.DAT"), records);
      }
      fs::remove(secret);
    }
  }

  // The folder owner's own file under two names in her folder.
  fs::remove(work() / "ACCAUTO.DAT");
  write("entries.keep", records);
  ASSERT_EQ(::chown((work() / "entries.keep").c_str(), kUnprivileged, kUnprivileged), 0);
  fs::create_hard_link(work() / "entries.keep", work() / "ACCAUTO.DAT");
  expect_normal_end(run(unprivileged()));
  expect_normal_end(run());
  expect_same_records(read("entries.keep"), stamped_up_to(records, 30, 0));
}

// What stands under a data file's name in place of an ordinary file.
enum class Special : std::uint8_t { fifo, socket, device };

// Makes `path` a FIFO, a socket (bound by a socket closed again) or a device (the null
// device, which opens and reads as an empty file) of `owner`.
void make_special(const fs::path& path, Special kind, uid_t owner) {
  if (kind == Special::fifo) {
    ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0) << std::strerror(errno);
  } else if (kind == Special::device) {
    ASSERT_EQ(::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0) << std::strerror(errno);
  } else {
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.string().size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0)
        << std::strerror(errno);
    ::close(s);
  }
  ASSERT_EQ(::lchown(path.c_str(), owner, owner), 0) << std::strerror(errno);
}

struct SpecialCase {
  const char* name;
  const char* file;  // the data file that is not a file
  Special kind;
  bool through_link;  // reached through root's link in the folder, rather than directly
  int site;
};

void PrintTo(const SpecialCase& c, std::ostream* os) { *os << c.name; }

class SpecialFiles : public EndToEnd, public ::testing::WithParamInterface<SpecialCase> {};

// A FIFO or a socket of another user where a data file should be is refused at its
// opening, at once, by a run and both previews, even with a writer holding the FIFO open
// (which would make a read wait for ever), and even when a link of root's leads to it.
TEST_P(SpecialFiles, OfAnotherUserAreRefusedAtOnce) {
  const SpecialCase& c = GetParam();
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  const std::string records = entries(2);
  write("ACCMST.DAT", master_file("2"));
  write("ACCAUTO.DAT", records);
  const fs::path special = c.through_link ? scratch_ / "special" : work() / c.file;
  fs::remove(work() / c.file);
  make_special(special, c.kind, kUnprivileged);
  if (c.through_link) fs::create_symlink(special, work() / c.file);
  const int writer = c.kind == Special::fifo ? ::open(special.c_str(), O_RDWR | O_CLOEXEC) : -1;
  for (const std::vector<std::string>& mode : kRunAndPreviews) {
    SCOPED_TRACE(::testing::PrintToString(mode));
    RunSettings settings;
    settings.arguments = mode;
    settings.deadline = std::chrono::seconds(5);
    expect_run_error(run(settings), 75, report(75, c.site));
    if (c.file != "ACCAUTO.DAT"s) {
      EXPECT_EQ(read("ACCAUTO.DAT"), records);
    }
  }
  if (writer >= 0) ::close(writer);
}

INSTANTIATE_TEST_SUITE_P(
    EndToEnd, SpecialFiles,
    ::testing::Values(SpecialCase{"MasterFileFifo", "ACCMST.DAT", Special::fifo, false, 30},
                      SpecialCase{"MasterFileFifoThroughRootsLink", "ACCMST.DAT", Special::fifo,
                                  true, 30},
                      SpecialCase{"EntryFileFifo", "ACCAUTO.DAT", Special::fifo, false, 10},
                      SpecialCase{"EntryFileSocket", "ACCAUTO.DAT", Special::socket, false, 10},
                      SpecialCase{"MasterFileDevice", "ACCMST.DAT", Special::device, false, 30}),
    [](const ::testing::TestParamInfo<SpecialCase>& row) { return std::string(row.param.name); });

// A user's own FIFO is read whole, as a master file from her own pipe always was.
TEST_F(EndToEnd, UsersOwnFifoIsReadWhole) {
  if (unprivileged_refusal()) GTEST_SKIP() << *unprivileged_refusal();
  const fs::path fifo = work() / "ACCMST.DAT";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
  const std::string records = entries(2);
  write("ACCAUTO.DAT", records);
  if (::geteuid() == 0) {
    for (const fs::path& path : {work(), fifo, work() / "ACCAUTO.DAT"}) {
      ASSERT_EQ(::chown(path.c_str(), kUnprivileged, kUnprivileged), 0) << std::strerror(errno);
    }
  }
  const int writer = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0) << std::strerror(errno);
  const std::string master = master_file("2");
  ASSERT_EQ(::write(writer, master.data(), master.size()), ssize_t(master.size()));
  const pid_t pid = start(unprivileged());
  // The writer goes once the utility has taken every byte, so that it then meets the end.
  int waiting = 1;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (waiting > 0 && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (::ioctl(writer, FIONREAD, &waiting) != 0) break;
  }
  ::close(writer);
  expect_normal_end(finish(pid));
  expect_same_records(read("ACCAUTO.DAT"), stamped_up_to(records, 2, 0));
}

// Root running in a user's folder gives the file it creates to that user, whose next run
// can then open it.
TEST_F(EndToEnd, FileCreatedByRootInAUsersFolderBelongsToThatUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can run in another user's folder";
  if (unprivileged_refusal()) GTEST_SKIP() << *unprivileged_refusal();
  write("ACCMST.DAT", master_file("2"));
  ASSERT_EQ(::chown(work().c_str(), kUnprivileged, kUnprivileged), 0) << std::strerror(errno);
  expect_normal_end(run());
  struct stat info {};
  ASSERT_EQ(::stat((work() / "ACCAUTO.DAT").c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, kUnprivileged);
  EXPECT_EQ(info.st_gid, kUnprivileged);
  expect_normal_end(run(unprivileged()));
  EXPECT_EQ(read("ACCAUTO.DAT"), stamped_up_to("", 2, 0));
}

// On a file system that keeps a fifth of its blocks for root, a count that would fill it
// stops root's run in a user's folder where her own run stops: the same error, the same
// bytes of ACCAUTO.DAT (to within a few blocks of room), and root's blocks left free.
TEST_F(EndToEndOnExt4, RootsRunInAUsersFolderStopsWhereHersWould) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can run in another user's folder";
  if (unprivileged_refusal()) GTEST_SKIP() << *unprivileged_refusal();
  if (const std::optional<std::string> why = mount_ext4({"-m", "20"})) GTEST_SKIP() << *why;
  ASSERT_EQ(::chown(work().c_str(), kUnprivileged, kUnprivileged), 0) << std::strerror(errno);
  write("ACCMST.DAT", master_file("400000"));  // 24 MB of records on 16 MiB
  ASSERT_EQ(::chown((work() / "ACCMST.DAT").c_str(), kUnprivileged, kUnprivileged), 0);
  RunSettings hers = unprivileged();
  hers.deadline = std::chrono::seconds(30);
  const Outcome her_outcome = run(hers);
  const std::optional<std::string> her_entries = read("ACCAUTO.DAT");
  EXPECT_EQ(her_outcome.status, 61) << her_outcome.report;
  fs::remove(work() / "ACCAUTO.DAT");
  ::sync();  // the blocks freed are free again once the journal has them
  RunSettings roots = hers;
  roots.without_privileges = false;
  const Outcome root_outcome = run(roots);
  EXPECT_EQ(root_outcome.status, her_outcome.status);
  EXPECT_EQ(root_outcome.report, her_outcome.report);
  // Two runs on one file system do not find quite the same room: the journal and the
  // allocator's reservations can leave a block or so more or less free. Root's reserve is
  // over 3 MiB, so a run that used it would go far past hers.
  const std::string roots_entries = read("ACCAUTO.DAT").value_or("");
  const std::string theirs = her_entries.value_or("");
  constexpr std::size_t kBlocksApart = 65536;  // 16 blocks of 4 KiB
  const std::size_t both = std::min(roots_entries.size(), theirs.size());
  EXPECT_LE(std::max(roots_entries.size(), theirs.size()) - both, kBlocksApart)
      << "root's run wrote " << roots_entries.size() << " bytes, hers " << theirs.size();
  EXPECT_TRUE(roots_entries.compare(0, both, theirs, 0, both) == 0) << "the same bytes as hers";
  struct statvfs space {};
  ASSERT_EQ(::statvfs(work().c_str(), &space), 0);
  EXPECT_GT(space.f_bfree, space.f_bavail + 1000) << "root's reserve is left free";
}

// ---------------------------------------------------------------------------------------
// A created file gets its name only when it is finished
// ---------------------------------------------------------------------------------------

// The names in the working folder.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Root's run in a user's folder under a umask that takes the owner's write bit away makes
// ACCAUTO.DAT unnamed, as her and so hers from the start, gives it its mode, and only then
// its name, never in place of another file: the system calls, in their order, as strace
// sees them.
TEST_F(EndToEnd, CreatedFileIsNamedOnlyOnceItsOwnerAndModeAreFinal) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can run in another user's folder";
  if (strace_refusal()) GTEST_SKIP() << *strace_refusal();
  write("ACCMST.DAT", master_file("2"));
  ASSERT_EQ(::chown(work().c_str(), kUnprivileged, kUnprivileged), 0) << std::strerror(errno);
  const fs::path trace = scratch_ / "trace";
  RunSettings settings;
  settings.umask = 0222;
  settings.real_clock = true;
  settings.injection = Injection{"", ""};
  settings.trace = trace.string();
  settings.traced_calls = "openat,fchown,fchmod,linkat";
  ASSERT_EQ(run(settings).status, 0);
  std::istringstream lines(slurp(trace).value_or(""));
  std::vector<std::string> calls;  // those that make, finish or name the file
  for (std::string line; std::getline(lines, line);) {
    if (line.find("O_TMPFILE") != std::string::npos || line.find("fchown(") != std::string::npos ||
        line.find("fchmod(") != std::string::npos ||
        line.find("\"ACCAUTO.DAT\"") != std::string::npos) {
      calls.push_back(line);
    }
  }
  ASSERT_EQ(calls.size(), 4U) << ::testing::PrintToString(calls);
  // The look that finds no file, on a handle that opens nothing.
  EXPECT_NE(calls[0].find("O_PATH) = -1 ENOENT"), std::string::npos) << calls[0];
  EXPECT_NE(calls[1].find("O_TMPFILE"), std::string::npos) << calls[1];
  EXPECT_NE(calls[2].find("fchmod("), std::string::npos) << calls[2];
  EXPECT_NE(calls[3].find("linkat("), std::string::npos) << calls[3];
  EXPECT_NE(calls[3].find("\"ACCAUTO.DAT\", AT_SYMLINK_FOLLOW) = 0"), std::string::npos)
      << calls[3];
  struct stat info {};
  ASSERT_EQ(::stat((work() / "ACCAUTO.DAT").c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, kUnprivileged);
  EXPECT_EQ(info.st_mode & 07777, 0644U);
}

struct HeldCase {
  const char* name;
  mode_t umask;
  const char* call;  // where root's run is held
  long number;       // that call's number
};

void PrintTo(const HeldCase& c, std::ostream* os) { *os << c.name; }

class HeldCreation : public EndToEnd, public ::testing::WithParamInterface<HeldCase> {
 protected:
  // Starts root's run in the user's folder, held by strace at the call until given up
  // on; the utility's process id, or -1 when it was never seen held.
  pid_t start_held(pid_t& tracer) {
    const HeldCase& c = GetParam();
    RunSettings settings;
    settings.real_clock = true;  // the clock library complains of a umask
    settings.umask = c.umask;
    settings.injection = Injection{"", std::string(c.call) + ":delay_enter=2000000"};
    tracer = start(settings);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    while (tracer > 0 && std::chrono::steady_clock::now() < give_up) {
      const pid_t utility = child_of(tracer);
      if (utility > 0 && in_system_call(utility, c.number)) return utility;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return -1;
  }
  RunSettings owners_run() const {
    RunSettings settings = unprivileged();
    settings.real_clock = true;
    settings.umask = GetParam().umask;
    return settings;
  }
};

// While root's run is held at giving the new ACCAUTO.DAT its mode or its name, the file has
// no name yet: the owner's run meanwhile makes its own and ends normally, and root's run
// then opens the owner's file. Killed while held, root's run leaves nothing behind, and
// the owner's next run leaves the bytes of one clean run.
TEST_P(HeldCreation, NeitherRaceNorKillLeavesTheOwnerAFileSheCannotUse) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can run in another user's folder";
  if (strace_refusal()) GTEST_SKIP() << *strace_refusal();
  if (unprivileged_refusal()) GTEST_SKIP() << *unprivileged_refusal();
  write("ACCMST.DAT", master_file("2"));
  ASSERT_EQ(::chown(work().c_str(), kUnprivileged, kUnprivileged), 0) << std::strerror(errno);
  RunSettings clean_run;
  clean_run.real_clock = true;
  expect_normal_end(run(clean_run));
  const std::optional<std::string> clean = read("ACCAUTO.DAT");
  fs::remove(work() / "ACCAUTO.DAT");
  const std::vector<std::string> both = {"ACCAUTO.DAT", "ACCMST.DAT"};
  {
    SCOPED_TRACE("the owner runs while root's run is held");
    pid_t tracer = -1;
    const pid_t utility = start_held(tracer);
    EXPECT_GT(utility, 0) << "root's run was never seen held";
    expect_normal_end(run(owners_run()));
    expect_normal_end(finish(tracer));
    EXPECT_EQ(read("ACCAUTO.DAT"), clean);
    EXPECT_EQ(names_in(work()), both);
  }
  fs::remove(work() / "ACCAUTO.DAT");
  {
    SCOPED_TRACE("root's run is killed while held");
    pid_t tracer = -1;
    const pid_t utility = start_held(tracer);
    EXPECT_GT(utility, 0) << "root's run was never seen held";
    if (utility > 0) ::kill(utility, SIGKILL);
    finish(tracer);
    EXPECT_EQ(names_in(work()), std::vector<std::string>{"ACCMST.DAT"});
    expect_normal_end(run(owners_run()));
    EXPECT_EQ(read("ACCAUTO.DAT"), clean);
  }
}

INSTANTIATE_TEST_SUITE_P(
    EndToEnd, HeldCreation,
    ::testing::Values(HeldCase{"Umask0022HeldAtTheName", 0022, "linkat", SYS_linkat},
                      HeldCase{"Umask0222HeldAtTheName", 0222, "linkat", SYS_linkat},
                      HeldCase{"Umask0222HeldAtTheMode", 0222, "fchmod", SYS_fchmod}),
    [](const ::testing::TestParamInfo<HeldCase>& row) { return std::string(row.param.name); });

struct TemporaryNameCase {
  const char* name;
  const char* bytes;  // of the file found under ACCAUTO.DAT.new; null: there is none
  uid_t owner;        // its owner
  bool second_name;   // it has another name in the folder
  bool removed;       // as a killed run's leftover, and the run ends normally; else 75
};

void PrintTo(const TemporaryNameCase& c, std::ostream* os) { *os << c.name; }

class TemporaryName : public EndToEnd, public ::testing::WithParamInterface<TemporaryNameCase> {};

// On a file system that cannot make an unnamed file (strace refuses it), root's run in a
// user's folder makes ACCAUTO.DAT under the fixed name ACCAUTO.DAT.new, finishes it there,
// and names it: nothing is left beside it. What it finds under that name is removed only
// when a killed run may have left it (empty, one name, the owner a new file gets, or
// root); anything else is kept, and the run ends with 75 at the file's opening.
TEST_P(TemporaryName, HoldsTheFileOnlyWhileItIsMade) {
  const TemporaryNameCase& c = GetParam();
  if (::geteuid() != 0) GTEST_SKIP() << "only root can run in another user's folder";
  if (strace_refusal()) GTEST_SKIP() << *strace_refusal();
  if (unprivileged_refusal()) GTEST_SKIP() << *unprivileged_refusal();
  write("ACCMST.DAT", master_file("2"));
  if (c.bytes != nullptr) {
    write("ACCAUTO.DAT.new", c.bytes);
    ASSERT_EQ(::chown((work() / "ACCAUTO.DAT.new").c_str(), c.owner, c.owner), 0);
  }
  if (c.second_name) fs::create_hard_link(work() / "ACCAUTO.DAT.new", work() / "notes");
  ASSERT_EQ(::chown(work().c_str(), kUnprivileged, kUnprivileged), 0) << std::strerror(errno);
  // strace matches the folder by the name the utility gives it, ".", and says so on the
  // standard error stream.
  RunSettings settings;
  settings.umask = 0222;
  settings.real_clock = true;
  settings.injection = Injection{".", "openat:error=EOPNOTSUPP:when=1"};
  const int status = run(settings).status;
  if (!c.removed) {
    EXPECT_EQ(status, 75);
    EXPECT_EQ(read("ACCAUTO.DAT.new"), std::string(c.bytes));
    EXPECT_FALSE(fs::exists(fs::symlink_status(work() / "ACCAUTO.DAT")));
    return;
  }
  EXPECT_EQ(status, 0);
  EXPECT_EQ(names_in(work()), (std::vector<std::string>{"ACCAUTO.DAT", "ACCMST.DAT"}));
  struct stat info {};
  ASSERT_EQ(::stat((work() / "ACCAUTO.DAT").c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, kUnprivileged);
  EXPECT_EQ(info.st_mode & 07777, 0644U);
  expect_normal_end(run(unprivileged()));
  expect_same_records(read("ACCAUTO.DAT"), stamped_up_to("", 2, 0));
}

INSTANTIATE_TEST_SUITE_P(
    EndToEnd, TemporaryName,
    ::testing::Values(
        TemporaryNameCase{"NothingThere", nullptr, 0, false, true},
        TemporaryNameCase{"LeftoverOfTheOwner", "", kUnprivileged, false, true},
        TemporaryNameCase{"LeftoverOfRoot", "", 0, false, true},
        TemporaryNameCase{"FileWithBytesOfTheOwner", "her notes", kUnprivileged, false, false},
        TemporaryNameCase{"EmptyFileOfAnotherUser", "", 12345, false, false},
        TemporaryNameCase{"EmptyFileWithASecondName", "", kUnprivileged, true, false}),
    [](const ::testing::TestParamInfo<TemporaryNameCase>& row) {
      return std::string(row.param.name);
    });

// Runs started together in a folder without ACCAUTO.DAT and without the log, on a file
// system that cannot make unnamed files, all make their files under the same temporary
// names: one run's file gets each name and every other run opens it, so that all end
// normally, the log holds a line of each, and no temporary name is left.
TEST_F(EndToEnd, RunsCreatingTheSameFilesTogetherWithoutUnnamedFilesAllEndNormally) {
  if (strace_refusal()) GTEST_SKIP() << *strace_refusal();
  constexpr int kRuns = 8;
  constexpr int kRounds = 15;
  constexpr int kSlowedRounds = 5;
  write("ACCMST.DAT", master_file("2"));
  // Every unnamed file is refused, as strace answers every other opening of the folder "."
  // (each making of a file opens it twice: for the unnamed file, then to hold it); then,
  // with every system call in the folder slowed, each step of one run meets each step of
  // the others.
  RunSettings settings;
  settings.real_clock = true;
  settings.arguments = {"--log", "run.log"};
  settings.deadline = std::chrono::seconds(30);
  for (int round = 1; round <= kRounds + kSlowedRounds; ++round) {
    const bool slowed = round > kRounds;
    SCOPED_TRACE("round " + std::to_string(round) + (slowed ? ", slowed" : ""));
    settings.injection = Injection{".", "openat:error=EOPNOTSUPP:when=1+2"};
    if (slowed) settings.second_rule = "all:delay_enter=3000";
    fs::remove(work() / "ACCAUTO.DAT");
    fs::remove(work() / "run.log");
    const std::vector<Outcome> outcomes = run_together(settings, kRuns);
    ASSERT_EQ(outcomes.size(), std::size_t{kRuns});
    for (int i = 0; i < kRuns; ++i) {
      const Outcome& outcome = outcomes[static_cast<std::size_t>(i)];
      // strace says on the same stream, under its own name, which folder "." is.
      std::istringstream lines(outcome.report);
      std::string report;
      for (std::string line; std::getline(lines, line);) {
        if (line.find("strace: ") == std::string::npos) report += line + "\n";
      }
      EXPECT_EQ(outcome.status, 0) << "run " << i << ": " << report;
      EXPECT_TRUE(is_quiet_or_told_unasked(report)) << "run " << i << ": " << report;
    }
    EXPECT_EQ(names_in(work()), (std::vector<std::string>{"ACCAUTO.DAT", "ACCMST.DAT", "run.log"}));
    const std::string log = slurp(work() / "run.log").value_or("");
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), kRuns) << log;
    EXPECT_EQ(read("ACCAUTO.DAT").value_or("").size(), 2 * kRecordLength);
    if (HasFailure()) break;
  }
}

// Without unnamed files, runs killed at random points while they make ACCAUTO.DAT and the
// log in a user's folder (each step slowed, so that a kill lands between any two) leave
// nothing that stops her next run, nor root's.
TEST_F(EndToEnd, RunsKilledWhileMakingFilesLeaveNothingThatStopsTheOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can run in another user's folder";
  if (strace_refusal()) GTEST_SKIP() << *strace_refusal();
  if (unprivileged_refusal()) GTEST_SKIP() << *unprivileged_refusal();
  constexpr int kKills = 12;
  write("ACCMST.DAT", master_file("2"));
  ASSERT_EQ(::chown((work() / "ACCMST.DAT").c_str(), kUnprivileged, kUnprivileged), 0);
  ASSERT_EQ(::chown(work().c_str(), kUnprivileged, kUnprivileged), 0) << std::strerror(errno);
  for (int kill = 0; kill < kKills; ++kill) {
    const int after_ms = 5 + 5 * kill;
    SCOPED_TRACE("kill after " + std::to_string(after_ms) + " ms");
    for (const char* name : {"ACCAUTO.DAT", "ACCAUTO.DAT.new", "run.log", "run.log.new"}) {
      fs::remove(work() / name);
    }
    // Every system call on a name in the folder takes 3 ms more; the run is killed, with
    // strace, after `after_ms`.
    RunSettings killed;
    killed.real_clock = true;
    killed.arguments = {"--log", "run.log"};
    killed.injection = Injection{".", "openat:error=EOPNOTSUPP:when=1+2"};
    killed.second_rule = "all:delay_enter=3000";
    const pid_t pid = start(killed);
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(after_ms));
    ::kill(-pid, SIGKILL);
    finish(pid);
    RunSettings settings = unprivileged();
    settings.arguments = {"--log", "run.log"};
    expect_normal_end(run(settings));
    settings = RunSettings{};
    settings.arguments = {"--log", "run.log"};
    expect_normal_end(run(settings));
    // A rotated log leaves no second name that stops the next runs.
    fs::rename(work() / "run.log", work() / "run.log.1");
    settings = unprivileged();
    settings.arguments = {"--log", "run.log"};
    expect_normal_end(run(settings));
    fs::remove(work() / "run.log.1");
    if (HasFailure()) break;
  }
}

// A lease that another program holds on ACCAUTO.DAT does not hold the run: it ends at
// once, at the file's opening.
TEST_F(EndToEnd, LeaseOnTheEntriesEndsTheRunAtOnce) {
  write("ACCMST.DAT", master_file("2"));
  write("ACCAUTO.DAT", entries(2));
  const int leased = ::open((work() / "ACCAUTO.DAT").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(leased, 0);
  // The lease's break is told by a signal, which this process takes and lets go.
  const auto old_handler = ::signal(SIGIO, SIG_IGN);
  if (::fcntl(leased, F_SETLEASE, F_RDLCK) != 0) {
    ::close(leased);
    ::signal(SIGIO, old_handler);
    GTEST_SKIP() << "no lease: " << std::strerror(errno);
  }
  RunSettings settings;
  settings.deadline = std::chrono::seconds(5);  // the system's lease break takes 45
  const auto began = std::chrono::steady_clock::now();
  const Outcome outcome = run(settings);
  const auto took = std::chrono::steady_clock::now() - began;
  ::fcntl(leased, F_SETLEASE, F_UNLCK);
  ::close(leased);
  ::signal(SIGIO, old_handler);
  EXPECT_NE(outcome.status, 0);
  EXPECT_TRUE(outcome.report.ends_with(" at pgm-ctr: 10 ")) << outcome.report;
  EXPECT_LT(took, std::chrono::seconds(5));
  EXPECT_EQ(read("ACCAUTO.DAT"), entries(2));
}

// A log named by the system's link of a descriptor is that descriptor, even a pipe, and
// one that is not open is refused as such; standard error as the log, on a pipe that
// nobody reads and that is full, ends the run with status 3 and nothing more written.
TEST_F(EndToEnd, LogOnADescriptorOrAFullStandardErrorIsNeverWaitedFor) {
  write("ACCMST.DAT", master_file("2"));
  write("ACCAUTO.DAT", entries(2));
  RunSettings settings;
  settings.arguments = {"--log", "/proc/self/fd/9"};
  const Outcome closed = run(settings);
  EXPECT_EQ(closed.status, 2);
  EXPECT_EQ(closed.report,
            "accredate: cannot open the log \"/proc/self/fd/9\": no descriptor of that number "
            "is open\nSee 'accredate --help'.\n");
  int piped[2];
  ASSERT_EQ(::pipe2(piped, O_CLOEXEC), 0);
  settings.arguments = {"--log", "/proc/self/fd/1"};
  settings.output_descriptor = piped[1];
  EXPECT_EQ(run(settings).status, 0);
  ::close(piped[1]);
  std::string line;
  char buffer[4096];
  for (ssize_t n; (n = ::read(piped[0], buffer, sizeof buffer)) > 0;) {
    line.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(piped[0]);
  EXPECT_NE(line.find("; exit status 0\n"), std::string::npos) << line;

  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0);
  const std::string fill(4096, 'x');
  while (::write(ends[1], fill.data(), fill.size()) > 0) {
  }
  ASSERT_EQ(::fcntl(ends[1], F_SETFL, 0), 0);  // blocking again, as a shell gives it
  settings = RunSettings{};
  settings.arguments = {"--log", "/dev/stderr"};
  settings.report_descriptor = ends[1];
  settings.deadline = std::chrono::seconds(5);
  const Outcome full = run(settings);
  ::close(ends[0]);
  ::close(ends[1]);
  EXPECT_EQ(full.status, 3);
  expect_same_records(read("ACCAUTO.DAT"), stamped_up_to(entries(2), 2, 0));
}

// ---------------------------------------------------------------------------------------
// A kill in the middle of a pass
// ---------------------------------------------------------------------------------------

// Killed in the middle of a pass over a large file, the utility leaves each record whole:
// records 1 to k stamped, exactly, and the rest exactly as they were. A second run then
// finishes the job, and the file is what one clean run gives.
TEST_F(EndToEnd, KilledInThePassLeavesWholeRecordsAndASecondRunFinishes) {
  // About a second's pass, more under the sanitizers; each step may take much longer
  // than that on a busy machine before it counts as hung.
  constexpr std::size_t kRecords = 200'000;
  RunSettings settings;
  settings.deadline = std::chrono::seconds(25);
  const std::string before = entries(kRecords);
  const std::string after = stamped_up_to(before, kRecords, 0);
  write("ACCMST.DAT", master_file(std::to_string(kRecords)));
  write("ACCAUTO.DAT", before);

  const pid_t pid = start(settings);
  ASSERT_GT(pid, 0);
  // Kill soon after the first record is seen stamped.
  const int fd = ::open((work() / "ACCAUTO.DAT").c_str(), O_RDONLY);
  const std::string first = after.substr(0, kRecordLength);
  std::string seen(kRecordLength, '\0');
  const auto give_up = std::chrono::steady_clock::now() + settings.deadline;
  while (fd >= 0 && std::chrono::steady_clock::now() < give_up) {
    if (::pread(fd, seen.data(), seen.size(), 0) == ssize_t{kRecordLength} && seen == first) {
      break;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  if (fd >= 0) ::close(fd);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ::kill(pid, SIGKILL);
  const Outcome killed = finish(pid);
  ASSERT_EQ(killed.signal, SIGKILL)
      << "the pass ended (status " << killed.status << ") before it could be killed";
  EXPECT_EQ(killed.report, "");
  EXPECT_EQ(killed.output, "");

  const std::optional<std::string> left = read("ACCAUTO.DAT");
  ASSERT_TRUE(left.has_value());
  ASSERT_EQ(left->size(), before.size());
  std::size_t done = 0;
  while (done < kRecords && record_of(*left, done) == record_of(after, done)) ++done;
  EXPECT_GT(done, 0U) << "no record was stamped before the kill";
  EXPECT_LT(done, kRecords) << "every record was stamped before the kill";
  RecordProperty("records_stamped_before_the_kill", std::to_string(done));
  expect_same_records(left, stamped_up_to(before, done, 0));

  expect_normal_end(run(settings));
  expect_same_records(read("ACCAUTO.DAT"), after);
}

}  // namespace
}  // namespace accredate::e2e
