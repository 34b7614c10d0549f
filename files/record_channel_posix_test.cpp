// The record channel on real files of a POSIX host, with the POSIX platform: the bytes
// that reading and writing leave, and the run-time error that a folder, a read-only
// file, a full medium and a pipe of the entry file's name become.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "files/auto_entry_record.h"
#include "files/channel_close.h"
#include "files/record_channel.h"
#include "rt/error_number.h"
#include "rt/number_store.h"
#include "testing/fixtures.h"
#include "testing/record_file_test.h"
#include "testing/run_error_of.h"
#include "testing/store_int32.h"

namespace accredate::files {
namespace {

namespace error = rt::error;
namespace fs = std::filesystem;
using fixtures::sample_file;
using fixtures::sample_record;
using fixtures::stamped;
using fixtures::zeros;
using rt::error_of;

class RecordChannelFileTest : public fixtures::RecordFileTest {
 protected:
  // Reads record n, stamps its two dates and writes it back, as one step of the pass.
  void stamp(std::int32_t n, std::string_view date, std::string_view date_text) {
    read(n);
    fixtures::assign_field<AutoEntryRecord::entry_date>(*channel_, fields_, date);
    fixtures::assign_field<AutoEntryRecord::entry_date_text>(*channel_, fields_, date_text);
    write(n);
  }

  std::vector<BoundField> fields_;
};

TEST_F(RecordChannelFileTest, MissingFileIsCreatedEmptyAndGrowsByWholeRecords) {
  fields_ = open_entry_file();
  ASSERT_TRUE(fs::is_regular_file("ACCAUTO.DAT"));
  EXPECT_EQ(fs::file_size("ACCAUTO.DAT"), 0u);
  EXPECT_FALSE(fs::exists("accauto.dat"));

  read(1);
  EXPECT_EQ(shown(fields_), zeros(kLength));
  EXPECT_EQ(fs::file_size("ACCAUTO.DAT"), 0u) << "reading does not extend the file";

  // The day read from a record of zeros is two zero bytes, and the date texts show them.
  const std::string date_text("\0\0 APR 26", 9);
  stamp(1, "04-00-2026", date_text);
  stamp(2, "04-00-2026", date_text);
  const std::string record = stamped(zeros(kLength), "04-00-2026", date_text);
  EXPECT_EQ(scratch_.file("ACCAUTO.DAT"), record + record);
}

TEST_F(RecordChannelFileTest, ShortLastRecordReadsWithZerosAndIsWrittenWhole) {
  const std::string bytes = sample_file(2) + sample_record(3).substr(0, 10);
  scratch_.put_file("ACCAUTO.DAT", bytes);
  fields_ = open_entry_file();
  read(3);
  EXPECT_EQ(shown(fields_), sample_record(3).substr(0, 10) + zeros(50));
  EXPECT_EQ(fs::file_size("ACCAUTO.DAT"), 130u);
  write(3);
  EXPECT_EQ(scratch_.file("ACCAUTO.DAT"), bytes + zeros(50));
}

TEST_F(RecordChannelFileTest, PassOverFourOfTenRecordsCarriesEveryOtherByte) {
  scratch_.put_file("ACCAUTO.DAT", sample_file(10));
  fields_ = open_entry_file();
  for (int n = 1; n <= 4; ++n) stamp(n, "03-15-2026", "15 MAR 26");
  close_all_channels(runtime_, channels_);

  std::string expected;
  for (int n = 1; n <= 10; ++n) {
    expected += n <= 4 ? stamped(sample_record(n), "03-15-2026", "15 MAR 26") : sample_record(n);
  }
  EXPECT_EQ(scratch_.file("ACCAUTO.DAT"), expected);
}

TEST_F(RecordChannelFileTest, RecordNumbersOnAFile) {
  scratch_.put_file("ACCAUTO.DAT", sample_file(3));
  fields_ = open_entry_file();
  // A number of the run is rounded to the nearest whole number, ties to even.
  for (const rt::Number n : {1.5L, 2.5L}) {
    read(1);
    read(rt::store_int32(runtime_, n));
    EXPECT_EQ(shown(fields_), sample_record(2)) << static_cast<double>(n);
  }
  // The last record that can be addressed lies far beyond the end: zeros, no growth.
  read(71582788);
  EXPECT_EQ(shown(fields_), zeros(kLength));
  EXPECT_EQ(error_of([&] { read(71582789); }), error::bad_record_number);
  EXPECT_EQ(error_of([&] { write(0); }), error::bad_record_number);
  EXPECT_EQ(error_of([&] { write(rt::store_int32(runtime_, 3e9L)); }), error::does_not_fit);
  EXPECT_EQ(scratch_.file("ACCAUTO.DAT"), sample_file(3));
}

TEST_F(RecordChannelFileTest, FolderOfThatNameIsAccessDenied) {
  fs::create_directory("ACCAUTO.DAT");
  EXPECT_EQ(error_of([&] { open_entry_file(); }), error::access_denied);
  EXPECT_TRUE(channels_.TEST_empty());
  EXPECT_EQ(runtime_.budget().in_use(), 0u);
  EXPECT_TRUE(fs::is_directory("ACCAUTO.DAT"));
}

TEST_F(RecordChannelFileTest, ReadOnlyFileIsAccessDenied) {
  // Refused whoever runs the utility, the superuser included.
  scratch_.put_file("ACCAUTO.DAT", sample_file(1));
  fs::permissions("ACCAUTO.DAT", fs::perms::owner_read | fs::perms::group_read);
  EXPECT_EQ(error_of([&] { open_entry_file(); }), error::access_denied);
  EXPECT_TRUE(channels_.TEST_empty());
  EXPECT_EQ(scratch_.file("ACCAUTO.DAT"), sample_file(1));
}

TEST_F(RecordChannelFileTest, FullMediumIsError61AndTheChannelStaysOpen) {
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  fs::create_symlink("/dev/full", "FULL.DAT");
  const RecordChannelHandle channel =
      open_record_channel(runtime_, channels_, kChannel, "full.dat", kLength);
  read_record(runtime_, channel, 1);
  EXPECT_EQ(error_of([&] { write_record(runtime_, channel, 1); }), error::medium_full);
  EXPECT_NE(channels_.find(kChannel), nullptr);
}

TEST_F(RecordChannelFileTest, PipeOfThatNameCannotBePositioned) {
  ASSERT_EQ(::mkfifo("ACCAUTO.DAT", 0666), 0);
  fields_ = open_entry_file();
  EXPECT_EQ(error_of([&] { read(1); }), error::medium_failure);
  EXPECT_EQ(error_of([&] { write(1); }), error::medium_failure);
  EXPECT_NE(channels_.find(kChannel), nullptr);
}

}  // namespace
}  // namespace accredate::files
