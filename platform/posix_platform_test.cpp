#include "platform/posix_platform.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "testing/scratch_folder.h"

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

TEST_F(PosixPlatformTest, SortErrnoTable) {
  struct Row {
    int error;
    std::string name;
    Failure kind;
  };
  const Failure no_row = Failure::unnamed();
  const std::vector<Row> rows = {
      {ENOENT, "ACCAUTO.DAT", system(SystemFailure::file_not_found)},
      {ENOENT, path("ACCAUTO.DAT"), system(SystemFailure::file_not_found)},
      {ENOENT, path("NO-SUCH-FOLDER/ACCAUTO.DAT"), system(SystemFailure::path_not_found)},
      {ENOTDIR, path("F/G"), system(SystemFailure::path_not_found)},
      {EMFILE, "", system(SystemFailure::too_many_open_files)},
      {ENFILE, "", system(SystemFailure::too_many_open_files)},
      {EACCES, "", system(SystemFailure::access_denied)},
      {EPERM, "", system(SystemFailure::access_denied)},
      {EISDIR, "", system(SystemFailure::access_denied)},
      {ENOMEM, "", system(SystemFailure::insufficient_memory)},
      {EXDEV, "", system(SystemFailure::not_same_device)},
      {EROFS, "", device(DeviceFailure::write_protected)},
      {ENXIO, "", device(DeviceFailure::drive_not_ready)},
      {ENODEV, "", device(DeviceFailure::drive_not_ready)},
      {ENOMEDIUM, "", device(DeviceFailure::drive_not_ready)},
      {ESPIPE, "", device(DeviceFailure::seek_error)},
      {ENOSPC, "", device(DeviceFailure::write_fault)},
      {EDQUOT, "", device(DeviceFailure::write_fault)},
      {EIO, "", device(DeviceFailure::general_failure)},
      {EBADF, "", no_row},
      {EEXIST, "", no_row},
      {EINVAL, "", no_row},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("errno " + std::to_string(row.error) + " " + row.name);
    const Failure sorted = sort_errno(row.error, row.name);
    EXPECT_EQ(kind_of(sorted), row.kind);
    EXPECT_EQ(sorted.native, row.error) << "the host's number is kept";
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
}

// However restrictive the umask, the file the next run opens for writing is one its owner
// may read and write.
TEST_F(PosixPlatformTest, CreatedFileCanBeOpenedForWritingWhateverTheUmask) {
  for (const mode_t mask : {mode_t{0022}, mode_t{0222}, mode_t{0777}}) {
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

}  // namespace
}  // namespace accredate::platform
