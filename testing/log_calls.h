// Checks that the host platforms' tests of the calls behind the run's log share, on real
// files in a scratch folder.
#ifndef ACCREDATE_TESTING_LOG_CALLS_H_
#define ACCREDATE_TESTING_LOG_CALLS_H_

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host_policy.h"
#include "platform/platform.h"
#include "testing/scratch_folder.h"

namespace accredate::fixtures {

// The last byte of `bytes` as last_byte tells it: none when there are none.
inline std::optional<std::byte> last_byte_of(std::string_view bytes) {
  if (bytes.empty()) return std::nullopt;
  return static_cast<std::byte>(bytes.back());
}

// Opens logs on `platform`, missing ones and ones that hold lines already, and checks that
// opening keeps what a log holds, and that lines added through two handles on one log, as
// two runs would hold it, land whole and in order at its end, with last_byte telling the
// end at every step.
inline void expect_logs_keep_and_append(platform::Platform& platform,
                                        const ScratchFolder& scratch) {
  struct Row {
    std::string name;
    std::optional<std::string> before;  // none: nothing stands under the name
  };
  const std::vector<Row> rows = {
      {"NEW.LOG", std::nullopt},
      {"EMPTY.LOG", ""},
      {"LINES.LOG", "line 0\n"},
      {"CUT.LOG", "line 0\ncut sh"},  // its last line cut short by a full medium
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.before) scratch.put_file(row.name, *row.before);
    const std::string path = scratch.path(row.name);
    const platform::Opened first = platform.open_log(path);
    const platform::Opened second = platform.open_log(path);
    EXPECT_EQ(first.failure, std::nullopt);
    EXPECT_EQ(second.failure, std::nullopt);
    std::string held = row.before.value_or("");
    if (!first.failure && !second.failure) {
      EXPECT_TRUE(std::filesystem::is_regular_file(path));
      EXPECT_EQ(scratch.file(row.name), held) << "opening keeps what the log holds";
      EXPECT_EQ(platform.last_byte(first.handle), last_byte_of(held));
      // Each handle adds a line after the other's, never where it last read or wrote.
      for (const platform::FileHandle handle : {first.handle, second.handle, first.handle}) {
        const std::string line = "line " + std::to_string(held.size()) + "\n";
        const platform::Transfer added = platform.append(handle, line);
        EXPECT_EQ(added.count, line.size());
        EXPECT_EQ(added.failure, std::nullopt);
        held += line;
        EXPECT_EQ(scratch.file(row.name), held);
        EXPECT_EQ(platform.last_byte(first.handle), std::byte{'\n'});
        EXPECT_EQ(platform.last_byte(second.handle), std::byte{'\n'});
      }
    }
    for (const platform::Opened& opened : {first, second}) {
      if (!opened.failure) platform.close(opened.handle);
    }
  }
}

// Checks is_same_file and is_folder on `platform`: an open log is the same file as its own
// name and as a second name (a hard link) the host gives it, and not another file with the
// same bytes, a folder or a missing name; a folder is one with or without a separator at
// its end, and a file or a missing name is none.
inline void expect_names_told_apart(platform::Platform& platform, const ScratchFolder& scratch) {
  namespace fs = std::filesystem;
  fs::create_directory(scratch.path("FOLDER"));
  scratch.put_file("RUN.LOG", "line\n");
  scratch.put_file("OTHER.LOG", "line\n");
  std::error_code no_link;
  fs::create_hard_link(scratch.path("RUN.LOG"), scratch.path("LINK.LOG"), no_link);
  const std::string separator(1, static_cast<char>(fs::path::preferred_separator));

  const platform::Opened log = platform.open_log(scratch.path("RUN.LOG"));
  ASSERT_EQ(log.failure, std::nullopt);
  struct Row {
    std::string name;
    bool expected;
  };
  std::vector<Row> same_rows = {
      {"RUN.LOG", true},
      {"OTHER.LOG", false},
      {"FOLDER", false},
      {"MISSING.LOG", false},
  };
  // Where the host's file system makes no hard links, there is no second name to try.
  if (!no_link) same_rows.push_back({"LINK.LOG", true});
  for (const Row& row : same_rows) {
    SCOPED_TRACE("is_same_file " + row.name);
    EXPECT_EQ(platform.is_same_file(log.handle, scratch.path(row.name)), row.expected);
  }
  platform.close(log.handle);

  const std::vector<Row> folder_rows = {
      {scratch.path("FOLDER"), true},   {scratch.path("FOLDER") + separator, true},
      {scratch.path("RUN.LOG"), false}, {scratch.path("RUN.LOG") + separator, false},
      {scratch.path("MISSING"), false},
  };
  for (const Row& row : folder_rows) {
    SCOPED_TRACE("is_folder " + row.name);
    EXPECT_EQ(platform::is_folder(platform, row.name), row.expected);
  }
}

// Holds a log through one handle, as one run would: another handle on it, as another run
// would hold it, cannot hold it (after the wait) until the first is closed, and can then.
inline void expect_log_held_by_one_handle_at_a_time(platform::Platform& platform,
                                                    const ScratchFolder& scratch) {
  const platform::Opened first = platform.open_log(scratch.path("HELD.LOG"));
  const platform::Opened second = platform.open_log(scratch.path("HELD.LOG"));
  ASSERT_EQ(first.failure, std::nullopt);
  ASSERT_EQ(second.failure, std::nullopt);
  EXPECT_EQ(platform.hold_log(first.handle), std::nullopt);
  EXPECT_NE(platform.hold_log(second.handle), std::nullopt) << "held by the first handle";
  EXPECT_EQ(platform.append(first.handle, "line\n").count, 5U) << "the holder appends";
  platform.close(first.handle);
  EXPECT_EQ(platform.hold_log(second.handle), std::nullopt) << "let go at the first's closing";
  platform.close(second.handle);
  EXPECT_EQ(scratch.file("HELD.LOG"), "line\n");
}

}  // namespace accredate::fixtures

#endif  // ACCREDATE_TESTING_LOG_CALLS_H_
