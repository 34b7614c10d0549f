// The fixture of the record channel's tests on real files of the host: each test runs in
// a scratch folder of its own as the current directory, as the utility does, with the
// host's own platform, and ACCAUTO.DAT opened on its usual channel.
#ifndef ACCREDATE_TESTING_RECORD_FILE_TEST_H_
#define ACCREDATE_TESTING_RECORD_FILE_TEST_H_

#include <cstddef>
#include <cstdint>
#include <string>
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

  // Opens ACCAUTO.DAT, named in lower case, and binds the seven fields of its record.
  std::vector<files::BoundField> open_entry_file() {
    files::open_record_channel(runtime_, channels_, kChannel, "accauto.dat", kLength);
    return files::bind_record_fields(runtime_, channels_, kChannel,
                                     files::AutoEntryRecord::kWidths);
  }

  // The record as its bound fields show it, one after the other.
  std::string shown(const std::vector<files::BoundField>& fields) {
    std::string bytes;
    for (const files::BoundField& f : fields) bytes += files::field_bytes(channels_, f);
    return bytes;
  }

  ScratchFolder scratch_{ScratchFolder::Enter::yes};
  platform::HostPlatform platform_;
  rt::Runtime runtime_{platform_};
  files::ChannelRegistry channels_;
};

}  // namespace accredate::fixtures

#endif  // ACCREDATE_TESTING_RECORD_FILE_TEST_H_
