#include "platform/posix_identity.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "testing/scratch_folder.h"

namespace accredate::platform {
namespace {

// The user of the machine's account for nobody, and a number that no account has.
constexpr uid_t kNobody = 65534;
constexpr uid_t kNoAccount = 54321;
constexpr gid_t kFolderGroup = 4321;

// The identity that a process holds after the call, and the call's failure.
struct Identity {
  std::string users;   // real, effective and saved, "r e s"
  std::string groups;  // real, effective and saved, then the supplementary groups sorted
  bool failed = false;
};

// A child process that first runs as `runner` (root: 0), enters `folder`, takes its
// owner's identity, and says what it then holds through a pipe. The child is killed when
// it has not answered within ten seconds; none then, or when it could not be made.
std::optional<Identity> identity_after_taking(const std::string& folder, uid_t runner) {
  int ends[2];
  if (::pipe(ends) != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ends[0]);
    if ((runner != 0 && ::setresuid(runner, runner, runner) != 0) || ::chdir(folder.c_str()) != 0) {
      ::_exit(1);
    }
    const bool failed = take_folder_owner_identity().has_value();
    uid_t u[3];
    gid_t g[3];
    ::getresuid(&u[0], &u[1], &u[2]);
    ::getresgid(&g[0], &g[1], &g[2]);
    std::vector<gid_t> groups(static_cast<std::size_t>(std::max(::getgroups(0, nullptr), 0)));
    groups.resize(static_cast<std::size_t>(
        std::max(::getgroups(static_cast<int>(groups.size()), groups.data()), 0)));
    std::sort(groups.begin(), groups.end());
    std::string answer = std::to_string(u[0]) + " " + std::to_string(u[1]) + " " +
                         std::to_string(u[2]) + "\n" + std::to_string(g[0]) + " " +
                         std::to_string(g[1]) + " " + std::to_string(g[2]) + " /";
    for (const gid_t group : groups) answer += " " + std::to_string(group);
    answer += failed ? "\nfailed" : "\ntaken";
    const bool sent =
        ::write(ends[1], answer.data(), answer.size()) == static_cast<ssize_t>(answer.size());
    ::_exit(sent ? 0 : 1);
  }
  ::close(ends[1]);
  std::string answer;
  pollfd readable{ends[0], POLLIN, 0};
  char block[512];
  while (child > 0 && ::poll(&readable, 1, 10'000) > 0) {
    const ssize_t n = ::read(ends[0], block, sizeof block);
    if (n <= 0) break;
    answer.append(block, static_cast<std::size_t>(n));
  }
  ::close(ends[0]);
  if (child < 0) return std::nullopt;
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  const auto first = answer.find('\n');
  const auto second = answer.find('\n', first + 1);
  if (second == std::string::npos) return std::nullopt;
  return Identity{answer.substr(0, first), answer.substr(first + 1, second - first - 1),
                  answer.substr(second + 1) == "failed"};
}

// Root in a folder of another user takes her account's groups and group (or the folder's
// group alone, without an account) and her user, real, effective and saved, for good;
// in a folder of root's, even one that anyone may write, and for a user who is not root,
// nothing changes.
TEST(PosixIdentityTest, RootTakesTheFolderOwnersIdentityWhole) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can take another user's identity";
  struct Case {
    const char* name;
    uid_t owner;
    mode_t mode;
    uid_t runner;
    std::string users;
    std::string groups;  // the groups as the call leaves them; empty: as root's before
  };
  const std::string nobody = std::to_string(kNobody);
  const std::string nobody3 = nobody + " " + nobody + " " + nobody;
  // The account's own group, whatever the folder's; its groups as the account database
  // gives them (nobody's is its own group alone on the usual systems).
  const Case cases[] = {
      {"a folder of an account's user", kNobody, 0755, 0, nobody3, nobody3 + " / " + nobody},
      {"a folder of a number without an account", kNoAccount, 0700, 0, "54321 54321 54321",
       "4321 4321 4321 / 4321"},
      {"a folder of root's that anyone may write", 0, 01777, 0, "0 0 0", ""},
      {"a folder of root's", 0, 0755, 0, "0 0 0", ""},
      {"a user who is not root", kNoAccount, 0777, kNobody, nobody3, ""},
  };
  const std::optional<Identity> before = identity_after_taking("/", 0);
  ASSERT_TRUE(before.has_value());
  ASSERT_EQ(before->users, "0 0 0");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fixtures::ScratchFolder scratch;
    const std::string folder = scratch.path("books");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(folder.c_str(), c.mode), 0);
    ASSERT_EQ(::chown(folder.c_str(), c.owner, kFolderGroup), 0);
    // The scratch folder may be one that only root may pass.
    ASSERT_EQ(::chmod(scratch.path("").c_str(), 0755), 0);
    const std::optional<Identity> after = identity_after_taking(folder, c.runner);
    ASSERT_TRUE(after.has_value()) << "the child did not answer";
    EXPECT_FALSE(after->failed);
    EXPECT_EQ(after->users, c.users);
    if (c.runner == 0) {
      EXPECT_EQ(after->groups, c.groups.empty() ? before->groups : c.groups);
    }
  }
}

}  // namespace
}  // namespace accredate::platform
