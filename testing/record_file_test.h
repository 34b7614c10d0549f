// The fixture of the record channel's tests on real files of the host: each test runs in
// a scratch folder of its own as the current directory, as the utility does, with the
// host's own platform, and ACCAUTO.DAT opened on its usual channel. Also a way to fill a
// field of the entry record with bytes a test gives.
#ifndef ACCREDATE_TESTING_RECORD_FILE_TEST_H_
#define ACCREDATE_TESTING_RECORD_FILE_TEST_H_

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "files/auto_entry_record.h"
#include "files/channel_close.h"
#include "files/channel_registry.h"
#include "files/record_channel.h"
#include "platform/host_platform.h"
#include "rt/runtime.h"
#include "testing/scratch_folder.h"

namespace accredate::fixtures {

class RecordFileTest : public ::testing::Test {
 protected:
  static constexpr std::int16_t kChannel = files::AutoEntryRecord::kChannel;
  static constexpr std::size_t kLength = files::AutoEntryRecord::kRecordLength;

  // Whatever is left open is closed, as the end of a run does.
  void TearDown() override { files::close_all_ignoring_failures(runtime_, channels_); }

  // Opens ACCAUTO.DAT, named in lower case, as `channel_`, and binds the seven fields of
  // its record.
  std::vector<files::BoundField> open_entry_file() {
    channel_.emplace(
        files::open_record_channel(runtime_, channels_, kChannel, "accauto.dat", kLength));
    return files::bind_record_fields(runtime_, channels_, kChannel,
                                     files::AutoEntryRecord::kWidths);
  }
  std::size_t read(std::int32_t record_number) {
    return files::read_record(runtime_, *channel_, record_number);
  }
  void write(std::int32_t record_number) {
    files::write_record(runtime_, *channel_, record_number);
  }

  // The record as its bound fields show it, one after the other.
  std::string shown(const std::vector<files::BoundField>& fields) const {
    std::string bytes;
    for (const files::BoundField& f : fields) bytes += files::field_bytes(*channel_, f);
    return bytes;
  }

  ScratchFolder scratch_{ScratchFolder::Enter::yes};
  platform::HostPlatform platform_;
  rt::Runtime runtime_{platform_};
  files::ChannelRegistry channels_;
  std::optional<files::RecordChannelHandle> channel_;  // ACCAUTO.DAT, once opened
};

// Stores `bytes`, exactly as many as the field is wide, into field `kField` of the entry
// record bound to `channel` (the fields as binding returned them).
template <files::AutoEntryRecord::Field kField>
void assign_field(const files::RecordChannelHandle& channel,
                  const std::vector<files::BoundField>& fields, std::string_view bytes) {
  std::array<char, files::AutoEntryRecord::kWidths[kField]> whole{};
  EXPECT_EQ(bytes.size(), whole.size()) << "the bytes fill the field";
  std::copy_n(bytes.begin(), std::min(bytes.size(), whole.size()), whole.begin());
  files::assign_whole_field(channel, fields[kField], whole);
}

}  // namespace accredate::fixtures

#endif  // ACCREDATE_TESTING_RECORD_FILE_TEST_H_
