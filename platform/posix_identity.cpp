#include "platform/posix_identity.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <optional>
#include <string>

#include "platform/posix_platform.h"
#include "platform/posix_system_calls.h"

namespace accredate::platform {
namespace {

// The most room that the entry of one account may take.
constexpr std::size_t kMostRoom = 1 << 20;

// The account of the user `user`: her name and her own group. None when no account has
// her number; `error` is then 0, or the errno of a lookup that failed.
struct Account {
  std::string name;
  gid_t group = 0;
};
std::optional<Account> account_of(uid_t user, int& error) {
  std::string room(1024, '\0');
  for (;;) {
    passwd entry{};
    passwd* found = nullptr;
    error = sys.getpwuid_r(user, &entry, room.data(), room.size(), &found);
    if (error == ERANGE && room.size() < kMostRoom) {
      room.resize(room.size() * 2);
      continue;
    }
    // These answers all say that no account has the number.
    if (error == ENOENT || error == ESRCH || error == EBADF || error == EPERM) error = 0;
    if (found == nullptr) return std::nullopt;
    return Account{entry.pw_name, entry.pw_gid};
  }
}

}  // namespace

std::optional<Failure> take_folder_owner_identity() {
  if (sys.geteuid() != 0) return std::nullopt;
  struct stat folder {};
  if (sys.fstatat(AT_FDCWD, ".", &folder, 0) != 0) return classify_errno(errno);
  // A folder of the superuser's is worked in as the superuser, with the rule for links.
  if (folder.st_uid == 0) return std::nullopt;
  const uid_t user = folder.st_uid;
  int error = 0;
  const std::optional<Account> account = account_of(user, error);
  if (error != 0) return classify_errno(error);
  // Her groups first, while the superuser may still set them.
  const gid_t group = account ? account->group : folder.st_gid;
  const bool grouped =
      account ? sys.initgroups(account->name.c_str(), group) == 0 : sys.setgroups(1, &group) == 0;
  if (!grouped || sys.setresgid(group, group, group) != 0 || sys.setresuid(user, user, user) != 0) {
    return classify_errno(errno);
  }
  uid_t real = 0, effective = 0, saved = 0;
  gid_t real_group = 0, effective_group = 0, saved_group = 0;
  const bool taken = sys.getresuid(&real, &effective, &saved) == 0 && real == user &&
                     effective == user && saved == user &&
                     sys.getresgid(&real_group, &effective_group, &saved_group) == 0 &&
                     real_group == group && effective_group == group && saved_group == group;
  // Only a process that kept a way back could become the superuser again.
  if (!taken || sys.setreuid(static_cast<uid_t>(-1), 0) == 0) return classify_errno(EPERM);
  return std::nullopt;
}

}  // namespace accredate::platform
