#include "platform/posix_platform.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "files/failure_table.h"
#include "testing/entered_folder.h"
#include "testing/log_calls.h"
#include "testing/scratch_folder.h"
#include "testing/source_text.h"

namespace accredate::platform {
namespace {

namespace fs = std::filesystem;

// A scratch folder of its own, removed with everything in it.
class PosixPlatformTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const FileHandle h : open_) platform_.close(h);
  }

  std::string path(const std::string& name) const { return scratch_.path(name); }
  FileHandle keep(const Opened& opened) {
    if (!opened.failure) open_.push_back(opened.handle);
    return opened.handle;
  }

  fixtures::ScratchFolder scratch_;
  PosixPlatform platform_;
  std::vector<FileHandle> open_;
};

Failure system(SystemFailure f) { return Failure::system(f); }
Failure device(DeviceFailure f) { return Failure::device(f); }
// The kind and code of a failure, without the host's own number.
Failure kind_of(const std::optional<Failure>& failure) {
  return failure ? Failure{failure->source, failure->code, 0} : Failure{};
}

// The rows of doc/errors.md's table of errors, by error number (the table of sites, which
// comes after it, is numbered too).
std::map<int, std::string> documented_errors() {
  std::map<int, std::string> rows;
  for (const std::string& line : fixtures::lines_of(fixtures::source_text("doc/errors.md"))) {
    int number = 0;
    if (std::sscanf(line.c_str(), "| %d ", &number) == 1) rows.emplace(number, line);
  }
  return rows;
}

// Each errno of the table is named in the documented row of the error its failure gives,
// but for the few that users meet only in words or never in a report.
TEST_F(PosixPlatformTest, ErrnoTableIsTheOneTheErrorsPageDocuments) {
  const std::map<int, std::string> documented = documented_errors();
  const std::set<std::string_view> in_words_only = {"ENOENT", "EISDIR", "EEXIST"};
  for (const ErrnoRow& row : kErrnoTable) {
    SCOPED_TRACE(std::string(row.name));
    const Failure classified = classify_errno(row.error);
    EXPECT_EQ(classified, row.failure);
    if (in_words_only.contains(row.name)) continue;
    const auto doc = documented.find(files::error_number_for(classified));
    ASSERT_NE(doc, documented.end());
    EXPECT_NE(doc->second.find("`" + std::string(row.name) + "`"), std::string::npos)
        << row.name << " in " << doc->second;
  }
}

// What the table alone does not say: a missing file under a missing folder is a missing
// path, and an errno the table does not name is a failure no row names, its number kept.
TEST_F(PosixPlatformTest, ErrnoOutsideTheTableKeepsItsNumber) {
  struct Row {
    int error;
    std::string name;
    Failure kind;
  };
  const std::vector<Row> rows = {
      {ENOENT, "ACCAUTO.DAT", system(SystemFailure::file_not_found)},
      {ENOENT, path("ACCAUTO.DAT"), system(SystemFailure::file_not_found)},
      {ENOENT, path("NO-SUCH-FOLDER/ACCAUTO.DAT"), system(SystemFailure::path_not_found)},
      {EBADF, "", Failure::unnamed()},
      {EAGAIN, "", Failure::unnamed()},
      {EINVAL, "", Failure::unnamed()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("errno " + std::to_string(row.error) + " " + row.name);
    const Failure classified = classify_errno(row.error, row.name);
    EXPECT_EQ(kind_of(classified), row.kind);
    EXPECT_EQ(classified.native, row.error) << "the host's number is kept";
  }
}

TEST_F(PosixPlatformTest, OpeningWhatIsNotAFileFails) {
  ASSERT_EQ(::mkdir(path("FOLDER").c_str(), 0777), 0);
  EXPECT_EQ(kind_of(platform_.open_existing(path("MISSING.DAT"), Access::read_write).failure),
            system(SystemFailure::file_not_found));
  EXPECT_EQ(kind_of(platform_.open_existing(path("NONE/MISSING.DAT"), Access::read_write).failure),
            system(SystemFailure::path_not_found));
  for (const Access access : {Access::read_only, Access::read_write}) {
    EXPECT_EQ(kind_of(platform_.open_existing(path("FOLDER"), access).failure),
              system(SystemFailure::access_denied));
  }
  EXPECT_TRUE(platform_.create_new(path("FOLDER")).failure.has_value());
}

TEST_F(PosixPlatformTest, CreatingMakesAnEmptyFileAndNeverTouchesAnExistingOne) {
  const Opened created = platform_.create_new(path("NEW.DAT"));
  keep(created);
  ASSERT_EQ(created.failure, std::nullopt);
  EXPECT_EQ(fs::file_size(path("NEW.DAT")), 0u);
  const std::string bytes = "kept";
  ASSERT_EQ(platform_.write_at(created.handle, 0, std::as_bytes(std::span(bytes))).count, 4u);

  EXPECT_TRUE(platform_.create_new(path("NEW.DAT")).failure.has_value());
  EXPECT_EQ(fs::file_size(path("NEW.DAT")), 4u);
}

// A created file is removed as it is closed only while its name still stands for it
// alone, and it holds no byte; the handle is closed in every case.
TEST_F(PosixPlatformTest, ClosingRemovesOnlyAnEmptyFileStillUnderItsOneName) {
  struct Case {
    const char* name;
    const char* bytes;  // written through the handle
    bool second_name;   // a hard link beside it
    bool renamed;       // moved away, a link to it put in its place
    bool opened;        // opened by name a second time, as another run would
    bool removed;
  };
  const std::vector<Case> cases = {
      {"empty, one name", "", false, false, false, true},
      {"a byte written", "x", false, false, false, false},
      {"a second name", "", true, false, false, false},
      {"a link in its place", "", false, true, false, false},
      {"opened elsewhere", "", false, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(path("NEW.DAT"));
    fs::remove_all(path("OTHER.DAT"));
    const Opened created = platform_.create_new(path("NEW.DAT"));
    ASSERT_EQ(created.failure, std::nullopt);
    const std::string bytes = c.bytes;
    platform_.write_at(created.handle, 0, std::as_bytes(std::span(bytes)));
    if (c.second_name) fs::create_hard_link(path("NEW.DAT"), path("OTHER.DAT"));
    if (c.renamed) {
      fs::rename(path("NEW.DAT"), path("OTHER.DAT"));
      fs::create_symlink(path("OTHER.DAT"), path("NEW.DAT"));
    }
    const int other = c.opened ? ::open(path("NEW.DAT").c_str(), O_RDWR | O_CLOEXEC) : -1;
    EXPECT_EQ(platform_.close_removing_if_empty(created.handle, path("NEW.DAT")), c.removed);
    if (other >= 0) ::close(other);
    EXPECT_EQ(fs::exists(fs::symlink_status(path("NEW.DAT"))), !c.removed);
    EXPECT_EQ(::fcntl(created.handle.value, F_GETFD), -1) << "the handle is closed";
  }
}

// Asking whether a file could be created leaves no trace: no name, and the folder's
// modification and status times as they were; a name that is taken, or a missing folder,
// is the failure that creating would meet. The size of a file comes from its handle.
TEST_F(PosixPlatformTest, CouldCreateLeavesNoTraceAndFileSizeIsTheHandles) {
  fs::create_directory(path("SUB"));
  fs::create_directory(path("TAKEN"));
  struct stat before {};
  ASSERT_EQ(::stat(path("SUB").c_str(), &before), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // a new time would differ
  EXPECT_EQ(platform_.could_create(path("SUB/NEW.DAT")), std::nullopt);
  struct stat after {};
  ASSERT_EQ(::stat(path("SUB").c_str(), &after), 0);
  EXPECT_TRUE(fs::is_empty(path("SUB")));
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(after.st_ctim.tv_sec, before.st_ctim.tv_sec);
  EXPECT_EQ(after.st_ctim.tv_nsec, before.st_ctim.tv_nsec);

  EXPECT_EQ(kind_of(platform_.could_create(path("TAKEN"))), system(SystemFailure::file_exists));
  EXPECT_EQ(kind_of(platform_.could_create(path("GONE/NEW.DAT"))),
            kind_of(platform_.create_new(path("GONE/NEW.DAT")).failure));

  const Opened created = platform_.create_new(path("SUB/NEW.DAT"));
  keep(created);
  ASSERT_EQ(created.failure, std::nullopt);
  EXPECT_EQ(platform_.file_size(created.handle), 0u);
  const std::string bytes(130, 'x');
  ASSERT_EQ(platform_.write_at(created.handle, 0, std::as_bytes(std::span(bytes))).count, 130u);
  EXPECT_EQ(platform_.file_size(created.handle), 130u);
}

TEST_F(PosixPlatformTest, FifoOpensWithoutWaitingAndCannotBePositioned) {
  ASSERT_EQ(::mkfifo(path("PIPE").c_str(), 0666), 0);
  // Without a writer, an ordinary blocking open would wait here for ever.
  const Opened opened = platform_.open_existing(path("PIPE"), Access::read_only);
  keep(opened);
  ASSERT_EQ(opened.failure, std::nullopt);

  std::byte into[8];
  const Transfer at = platform_.read_at(opened.handle, 0, into);
  EXPECT_EQ(at.count, 0u);
  EXPECT_EQ(kind_of(at.failure), device(DeviceFailure::seek_error));
  const Transfer next = platform_.read_next(opened.handle, into);
  EXPECT_EQ(next.count, 0u) << "no writer: the end of the data, at once";
  EXPECT_EQ(next.failure, std::nullopt);
  EXPECT_EQ(platform_.flush(opened.handle), std::nullopt) << "a pipe has no medium to flush to";
}

// However restrictive the umask, the file the next run opens for writing is one its owner
// may read and write.
TEST_F(PosixPlatformTest, CreatedFileCanBeOpenedForWritingWhateverTheUmask) {
  for (const mode_t mask : {mode_t{0022}, mode_t{0222}, mode_t{0400}, mode_t{0444}, mode_t{0777}}) {
    SCOPED_TRACE(mask);
    const std::string name = path("NEW" + std::to_string(mask) + ".DAT");
    const mode_t before = ::umask(mask);
    const Opened created = platform_.create_new(name);
    ::umask(before);
    keep(created);
    ASSERT_EQ(created.failure, std::nullopt);
    struct stat info {};
    ASSERT_EQ(::stat(name.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, (0666 & ~mask) | S_IRUSR | S_IWUSR);
    const Opened reopened = platform_.open_existing(name, Access::read_write);
    keep(reopened);
    EXPECT_EQ(reopened.failure, std::nullopt);
  }
}

// A symbolic link in a data file's place is followed only when it belongs to the user
// that runs the utility or to the superuser, and only to a file that is there; a link
// that another user planted opens nothing, and nothing is created through a link.
TEST_F(PosixPlatformTest, LinkIsFollowedOnlyWhenItsOwnerIsTrustedAndItLeadsToAFile) {
  const bool root = ::geteuid() == 0;
  constexpr uid_t kOtherUser = 65534;
  ASSERT_EQ(::mkdir(path("SUB").c_str(), 0777), 0);
  scratch_.put_file("T.DAT", "target");
  scratch_.put_file("SUB/T.DAT", "beside the link");
  const auto link = [&](const std::string& name, const std::string& target,
                        std::optional<uid_t> owner = std::nullopt) {
    ASSERT_EQ(::symlink(target.c_str(), path(name).c_str()), 0) << name;
    if (owner) {
      ASSERT_EQ(::lchown(path(name).c_str(), *owner, *owner), 0) << name;
    }
  };
  struct Row {
    std::string name;
    bool needs_root;                   // its links are given to another user
    std::optional<std::string> reads;  // none: refused
    Failure refusal = system(SystemFailure::access_denied);
  };
  const std::vector<Row> rows = {
      {"OWN", false, "target"},
      {"SUB/OWN", false, "beside the link"},  // a relative target lies beside its link
      {"ABSOLUTE", false, "target"},
      {"CHAIN", false, "target"},
      {"ROOTS", true, "target"},
      {"PLANTED", true, std::nullopt},
      {"CHAIN-TO-PLANTED", true, std::nullopt},
      {"NOWHERE", false, std::nullopt},
      {"INTO-NO-FOLDER", false, std::nullopt},
      {"ITSELF", false, std::nullopt, Failure::unnamed()},
  };
  link("OWN", "T.DAT");
  link("SUB/OWN", "T.DAT");
  link("ABSOLUTE", path("T.DAT"));
  link("CHAIN", "SUB/../OWN");
  link("NOWHERE", "MISSING.DAT");
  link("INTO-NO-FOLDER", "NONE/T.DAT");
  link("ITSELF", "ITSELF");
  if (root) {
    link("ROOTS", "T.DAT", 0);
    link("PLANTED", "T.DAT", kOtherUser);
    link("CHAIN-TO-PLANTED", "PLANTED");
  }
  for (const Row& row : rows) {
    if (row.needs_root && !root) continue;
    // The look tells a refusal of the rule from the system's own failures.
    EXPECT_EQ(platform_.look_at(path(row.name)).untrusted,
              !row.reads && row.refusal == system(SystemFailure::access_denied))
        << row.name;
    for (const Access access : {Access::read_only, Access::read_write}) {
      SCOPED_TRACE(row.name + (access == Access::read_only ? ", read only" : ", read and write"));
      const Opened opened = platform_.open_existing(path(row.name), access);
      keep(opened);
      if (!row.reads) {
        EXPECT_EQ(kind_of(opened.failure), row.refusal);
        continue;
      }
      ASSERT_EQ(opened.failure, std::nullopt);
      std::string into(32, '?');
      const Transfer t =
          platform_.read_at(opened.handle, 0, std::as_writable_bytes(std::span(into)));
      EXPECT_EQ(into.substr(0, t.count), *row.reads);
    }
  }
  EXPECT_EQ(scratch_.file("T.DAT"), "target");
  // A name that a link holds is taken, even when the link leads nowhere.
  EXPECT_EQ(kind_of(platform_.create_new(path("NOWHERE")).failure),
            system(SystemFailure::file_exists));
  EXPECT_FALSE(fs::exists(path("MISSING.DAT")));
}

// The superuser creating a file in another user's folder gives the file to that user and
// the folder's group; in a folder of its own, the file stays its own.
TEST_F(PosixPlatformTest, FileCreatedBySuperuserInAnotherUsersFolderBelongsToThatUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "only the superuser can make another user's folder";
  constexpr uid_t kUser = 65534;
  constexpr gid_t kGroup = 65533;
  ASSERT_EQ(::mkdir(path("THEIRS").c_str(), 0755), 0);
  ASSERT_EQ(::chown(path("THEIRS").c_str(), kUser, kGroup), 0);
  ASSERT_EQ(::mkdir(path("OURS").c_str(), 0755), 0);
  struct Row {
    std::string name;
    uid_t user;
    gid_t group;
  };
  for (const Row& row :
       {Row{"THEIRS/NEW.DAT", kUser, kGroup}, Row{"OURS/NEW.DAT", 0, ::getegid()}}) {
    SCOPED_TRACE(row.name);
    const Opened created = platform_.create_new(path(row.name));
    keep(created);
    ASSERT_EQ(created.failure, std::nullopt);
    struct stat info {};
    ASSERT_EQ(::stat(path(row.name).c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, row.user);
    EXPECT_EQ(info.st_gid, row.group);
  }
}

// A named pipe's writer that comes late and writes in pieces: the reader waits for each
// piece (its descriptor is non-blocking), and only the writer's close ends the data.
TEST_F(PosixPlatformTest, PipeIsReadUntilItsBlockIsFullOrItsWriterHasGone) {
  ASSERT_EQ(::mkfifo(path("PIPE").c_str(), 0666), 0);
  const int writer = ::open(path("PIPE").c_str(), O_RDWR);  // a writer from the start
  ASSERT_GE(writer, 0);
  const Opened opened = platform_.open_existing(path("PIPE"), Access::read_only);
  keep(opened);
  ASSERT_EQ(opened.failure, std::nullopt);
  std::thread feeder([writer] {
    for (const char* piece : {"0123", "4567", "89"}) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (::write(writer, piece, std::strlen(piece)) < 0) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::close(writer);
  });
  std::byte block[6];
  const Transfer first = platform_.read_next(opened.handle, block);
  const Transfer second = platform_.read_next(opened.handle, block);
  const Transfer end = platform_.read_next(opened.handle, block);
  feeder.join();
  EXPECT_EQ(first.count, 6u);
  EXPECT_EQ(first.failure, std::nullopt);
  EXPECT_EQ(second.count, 4u) << "the rest, once the writer has gone";
  EXPECT_EQ(second.failure, std::nullopt);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(block), 4), "6789");
  EXPECT_EQ(end.count, 0u);
}

TEST_F(PosixPlatformTest, FullDeviceStopsAWriteShortWithoutAFailure) {
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  const Opened opened = platform_.open_existing("/dev/full", Access::read_write);
  keep(opened);
  ASSERT_EQ(opened.failure, std::nullopt);
  const std::string record(60, 'r');
  const Transfer t = platform_.write_at(opened.handle, 0, std::as_bytes(std::span(record)));
  EXPECT_LT(t.count, record.size());
  EXPECT_EQ(t.failure, std::nullopt);
  EXPECT_EQ(platform_.flush(opened.handle), std::nullopt)
      << "a device with nothing to flush loses nothing";
}

TEST_F(PosixPlatformTest, LogKeepsWhatItHoldsAndTakesEachLineWholeAtItsEnd) {
  fixtures::expect_logs_keep_and_append(platform_, scratch_);
}

TEST_F(PosixPlatformTest, LogIsHeldByOneHandleAtATime) {
  fixtures::expect_log_held_by_one_handle_at_a_time(platform_, scratch_);
}

TEST_F(PosixPlatformTest, LogIsToldApartFromOtherFilesAndFolders) {
  fixtures::expect_names_told_apart(platform_, scratch_);
}

// The standard error stream, by its own name, is the console; a file is not.
TEST_F(PosixPlatformTest, LogIsTheConsoleOnlyOnTheStandardErrorStreamsFile) {
  scratch_.put_file("RUN.LOG", "");
  for (const auto& [name, console] :
       {std::pair<std::string, bool>{"/dev/stderr", true}, {scratch_.path("RUN.LOG"), false}}) {
    SCOPED_TRACE(name);
    const Opened log = platform_.open_log(name);
    ASSERT_EQ(log.failure, std::nullopt);
    EXPECT_EQ(platform_.is_console(log.handle), console);
    platform_.close(log.handle);
  }
}

// Entering a folder changes where names are opened from; a name that is no folder, or one
// that may not be entered, fails as opening a file there would, and the current folder
// stays.
TEST(PosixPlatformFolderTest, EnteringAFolderOrFailingToLeavesTheCurrentOneKnown) {
  const fixtures::ScratchFolder scratch(fixtures::ScratchFolder::Enter::yes);
  fs::create_directory(scratch.path("BOOKS"));
  scratch.put_file("BOOKS/ACCMST.DAT", "in the folder");
  scratch.put_file("FILE", "");
  fs::create_directory(scratch.path("LOCKED"));
  fs::permissions(scratch.path("LOCKED"), fs::perms::none);
  const fs::path start = fs::current_path();
  struct Row {
    std::string name;
    std::optional<Failure> kind;
  };
  const std::vector<Row> rows = {
      {"MISSING", system(SystemFailure::file_not_found)},
      {"MISSING/BOOKS", system(SystemFailure::path_not_found)},
      {"FILE", system(SystemFailure::not_a_folder)},
      {"FILE/BOOKS", system(SystemFailure::path_not_found)},
      {"", system(SystemFailure::file_not_found)},
  };
  PosixPlatform platform;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(kind_of(platform.enter_folder(row.name)), kind_of(row.kind));
    EXPECT_EQ(fs::current_path(), start);
  }
  if (::geteuid() != 0) {
    EXPECT_EQ(kind_of(platform.enter_folder("LOCKED")), system(SystemFailure::access_denied));
  }
  fs::permissions(scratch.path("LOCKED"), fs::perms::owner_all);

  fixtures::expect_enters(platform, "BOOKS", "in the folder");
}

// A folder deeper than the host's longest path still has its whole path from the root.
TEST(PosixPlatformFolderTest, PathOfAFolderDeeperThanTheLongestPathIsWhole) {
  const fixtures::ScratchFolder scratch(fixtures::ScratchFolder::Enter::yes);
  const std::string part(200, 'd');
  fs::path expected = fs::canonical(fs::current_path());
  PosixPlatform platform;
  while (expected.string().size() <= PATH_MAX) {
    ASSERT_EQ(::mkdir(part.c_str(), 0700), 0) << std::strerror(errno);
    ASSERT_EQ(platform.enter_folder(part), std::nullopt);
    expected /= part;
  }
  EXPECT_EQ(platform.current_folder_path(), expected.string());
  // Back up to the scratch folder, which removes what it holds.
  while (expected.filename() == part) {
    ASSERT_EQ(::chdir(".."), 0);
    expected = expected.parent_path();
  }
}

}  // namespace
}  // namespace accredate::platform
