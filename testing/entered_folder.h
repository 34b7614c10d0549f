// A check that the host platforms' tests of entering a folder share.
#ifndef ACCREDATE_TESTING_ENTERED_FOLDER_H_
#define ACCREDATE_TESTING_ENTERED_FOLDER_H_

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "platform/platform.h"

namespace accredate::fixtures {

// Enters `folder` on `platform` and checks that names are opened from there from then
// on: its ACCMST.DAT opens and holds `master_bytes`.
inline void expect_enters(platform::Platform& platform, std::string_view folder,
                          std::string_view master_bytes) {
  EXPECT_EQ(platform.enter_folder(folder), std::nullopt);
  const platform::Opened opened = platform.open_existing("ACCMST.DAT", platform::Access::read_only);
  ASSERT_EQ(opened.failure, std::nullopt);
  std::string into(master_bytes.size() + 16, '\0');
  const platform::Transfer read =
      platform.read_next(opened.handle, std::as_writable_bytes(std::span(into)));
  EXPECT_EQ(into.substr(0, read.count), master_bytes);
  platform.close(opened.handle);
}

}  // namespace accredate::fixtures

#endif  // ACCREDATE_TESTING_ENTERED_FOLDER_H_
