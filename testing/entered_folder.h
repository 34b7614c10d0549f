// A check that the host platforms' tests of entering a folder share.
#ifndef ACCREDATE_TESTING_ENTERED_FOLDER_H_
#define ACCREDATE_TESTING_ENTERED_FOLDER_H_

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

#include <gtest/gtest.h>

#include "platform/platform.h"

namespace accredate::fixtures {

// Enters `folder` on `platform` and checks that names are opened from there from then
// on: its ACCMST.DAT opens and holds `master_bytes`; and that the current folder's path
// is the folder's (both in their canonical forms, which spell out any links on the way).
inline void expect_enters(platform::Platform& platform, std::string_view folder,
                          std::string_view master_bytes) {
  std::error_code error;
  const std::filesystem::path entered = std::filesystem::canonical(folder, error);
  ASSERT_FALSE(error) << folder;
  EXPECT_EQ(platform.enter_folder(folder), std::nullopt);
  const std::optional<std::string> current = platform.current_folder_path();
  ASSERT_TRUE(current.has_value());
  EXPECT_EQ(std::filesystem::canonical(*current, error), entered) << *current;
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
