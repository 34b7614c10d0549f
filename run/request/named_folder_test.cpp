/*
 * Runs enter_named_folder against a fake platform holding one folder and one file, then compares
 * the whole refusal message and the current folder. Failures are either planned through fail_next
 * or arise in the fake itself, when the name is absent or belongs to a file. A request without a
 * folder is checked last.
 */
#include "run/request/named_folder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "run/request/refusals.h"
#include "testing/fake_platform.h"

namespace accredate::run {
namespace {

std::string refused(std::string_view why) {
  return "accredate: " + std::string(why) + "\nSee 'accredate --help'.\n";
}

TEST(NamedFolderTest, IsEnteredOrRefusedByName) {
  struct Case {
    std::string folder;
    std::optional<platform::Failure> failure;  // planned for entering it
    std::string why;                           // empty: entered
  };
  using platform::Failure;
  using platform::SystemFailure;
  // An unnamed failure and a drive that is not ready add no reason, so their messages stop at the
  // closing quote. In the last row the bytes 0x1B and 0x0A come out as \x1b and \x0a, so the name
  // cannot break the line.
  const Case cases[] = {
      {"BOOKS", std::nullopt, ""},
      {"NONE", std::nullopt, "cannot enter the folder \"NONE\": there is no such folder"},
      {"FILE", std::nullopt, "cannot enter the folder \"FILE\": it is not a folder"},
      {"BOOKS", Failure::system(SystemFailure::path_not_found),
       "cannot enter the folder \"BOOKS\": there is no such folder"},
      {"BOOKS", Failure::system(SystemFailure::access_denied),
       "cannot enter the folder \"BOOKS\": access denied"},
      {"BOOKS", Failure::unnamed(), "cannot enter the folder \"BOOKS\""},
      {"BOOKS", Failure::device(platform::DeviceFailure::drive_not_ready),
       "cannot enter the folder \"BOOKS\""},
      {"\x1B[2J\n", std::nullopt,
       "cannot enter the folder \"\\x1b[2J\\x0a\": there is no such folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    platform::FakePlatform fake;
    fake.folders.insert("BOOKS");
    fake.files["FILE"] = "";
    if (c.failure) fake.fail_next(platform::FakePlatform::Call::enter_folder, *c.failure);
    const std::optional<Refusal> refusal = enter_named_folder(fake, {std::nullopt, c.folder});
    EXPECT_EQ(refusal ? refusal_message(*refusal) : "", c.why.empty() ? "" : refused(c.why));
    // After a refusal the current folder is still the empty string the fake started with.
    EXPECT_EQ(fake.current_folder, c.why.empty() ? c.folder : "");
    EXPECT_EQ(fake.files.size(), 1u) << "nothing is created";
  }
  // Without a folder, nothing is asked of the platform.
  platform::FakePlatform fake;
  EXPECT_EQ(enter_named_folder(fake, RunRequest{}), std::nullopt);
  EXPECT_TRUE(fake.calls.empty());
}

}  // namespace
}  // namespace accredate::run
