#include "platform/posix_trust.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/posix_platform.h"
#include "testing/scratch_folder.h"

namespace accredate::platform {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kOtherUser = 65534;

// The kind and code of a failure, without the host's own number.
Failure kind_of(const std::optional<Failure>& failure) {
  return failure ? Failure{failure->source, failure->code, 0} : Failure{};
}
const Failure kDenied = Failure::system(SystemFailure::access_denied);

// Runs `before` once, just before the first opening that is not a look (O_PATH): between
// the trust rule's look at a name and its opening, where another process could swap it.
class SwapAtTheOpening {
 public:
  explicit SwapAtTheOpening(std::function<void()> before) {
    swap_ = std::move(before);
    real_ = PosixPlatform::TEST_system_calls().openat;
    PosixPlatform::TEST_system_calls().openat = [](int folder, const char* name, int flags,
                                                   mode_t mode) {
      if ((flags & O_PATH) == 0 && swap_) std::exchange(swap_, nullptr)();
      return real_(folder, name, flags, mode);
    };
  }
  SwapAtTheOpening(const SwapAtTheOpening&) = delete;
  SwapAtTheOpening& operator=(const SwapAtTheOpening&) = delete;
  ~SwapAtTheOpening() {
    PosixPlatform::TEST_system_calls().openat = real_;
    swap_ = nullptr;
  }

 private:
  static inline std::function<void()> swap_;
  static inline int (*real_)(int, const char*, int, mode_t) = nullptr;
};

// What is opened must be what was looked at: a file, a FIFO or a link put in the name's place
// after the look is refused as the rule refuses it, and never read.
TEST(PosixTrustTest, NameSwappedBetweenTheLookAndTheOpeningIsRefused) {
  const fixtures::ScratchFolder scratch;
  struct Row {
    const char* name;
    std::function<void(const std::string&)> put;  // what takes the name's place
  };
  const std::vector<Row> rows = {
      {"another file",
       [](const std::string& at) {
         std::FILE* other = std::fopen(at.c_str(), "w");
         ASSERT_NE(other, nullptr);
         std::fputs("other", other);
         std::fclose(other);
       }},
      {"a FIFO", [](const std::string& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0666), 0); }},
      {"a link", [&](const std::string& at) {
         ASSERT_EQ(::symlink(scratch.path("ELSEWHERE").c_str(), at.c_str()), 0);
       }}};
  scratch.put_file("ELSEWHERE", "elsewhere");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string name = scratch.path("ACCMST.DAT");
    for (const Purpose purpose : {Purpose::data_file, Purpose::log}) {
      fs::remove(name);
      scratch.put_file("ACCMST.DAT", "looked at");
      const SwapAtTheOpening swap([&] {
        fs::rename(name, scratch.path("ACCMST.OLD"));
        row.put(name);
      });
      const Opened opened = open_trusted(name, O_RDONLY | O_NONBLOCK, purpose);
      if (!opened.failure) ::close(opened.handle.value);
      EXPECT_EQ(kind_of(opened.failure), kDenied);
    }
  }
}

// As root in another user's folder: every name on the way is judged, each link followed as
// much as the file at its end, and a device before it is opened.
class PosixTrustAsRootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can make files of another user";
    ASSERT_EQ(::mkdir(scratch_.path("HERS").c_str(), 0755), 0);
    ASSERT_EQ(::chown(scratch_.path("HERS").c_str(), kOtherUser, kOtherUser), 0);
    scratch_.put_file("SECRET", "root's only");
    ASSERT_EQ(::chmod(scratch_.path("SECRET").c_str(), 0600), 0);
  }
  // The system's own calls again, whatever a test put in their place.
  void TearDown() override { PosixPlatform::TEST_system_calls() = {}; }
  std::string hers(const std::string& name) const { return scratch_.path("HERS/" + name); }

  fixtures::ScratchFolder scratch_;
};

TEST_F(PosixTrustAsRootTest, SecondNameOfRootsLinkIsRefused) {
  // A root-owned link to the secret, given a second name in her folder (as a user can where
  // hard links to others' files are not protected).
  ASSERT_EQ(::symlink(scratch_.path("SECRET").c_str(), scratch_.path("ROOTS-LINK").c_str()), 0);
  ASSERT_EQ(::linkat(AT_FDCWD, scratch_.path("ROOTS-LINK").c_str(), AT_FDCWD,
                     hers("ACCAUTO.DAT").c_str(), 0),
            0);
  for (const Purpose purpose : {Purpose::data_file, Purpose::log, Purpose::look}) {
    const Opened opened = open_trusted(hers("ACCAUTO.DAT"), O_RDWR, purpose);
    if (!opened.failure) ::close(opened.handle.value);
    EXPECT_EQ(kind_of(opened.failure), kDenied);
  }
  // Her own link, with one name, to a file of hers is followed.
  std::FILE* own = std::fopen(hers("OWN.DAT").c_str(), "w");
  ASSERT_NE(own, nullptr);
  std::fclose(own);
  ASSERT_EQ(::chown(hers("OWN.DAT").c_str(), kOtherUser, kOtherUser), 0);
  ASSERT_EQ(::symlink("OWN.DAT", hers("ACCMST.DAT").c_str()), 0);
  const Opened followed = open_trusted(hers("ACCMST.DAT"), O_RDONLY, Purpose::data_file);
  EXPECT_EQ(followed.failure, std::nullopt);
  if (!followed.failure) ::close(followed.handle.value);
}

TEST_F(PosixTrustAsRootTest, DeviceOfAnotherUserOrWithASecondNameIsNotOpened) {
  // The null device: opening it would succeed, so only the rule refuses.
  ASSERT_EQ(::mknod(hers("ACCMST.DAT").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  ASSERT_EQ(::chown(hers("ACCMST.DAT").c_str(), kOtherUser, kOtherUser), 0);
  ASSERT_EQ(::mknod(scratch_.path("ROOTS-NULL").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  ASSERT_EQ(::link(scratch_.path("ROOTS-NULL").c_str(), hers("ACCAUTO.DAT").c_str()), 0);
  int openings = 0;
  {
    static int* counted = nullptr;
    counted = &openings;
    PosixPlatform::TEST_system_calls().openat = [](int folder, const char* name, int flags,
                                                   mode_t mode) {
      if ((flags & O_PATH) == 0) ++*counted;
      return SystemCalls{}.openat(folder, name, flags, mode);
    };
    for (const char* name : {"ACCMST.DAT", "ACCAUTO.DAT"}) {
      SCOPED_TRACE(name);
      const Opened opened = open_trusted(hers(name), O_RDONLY | O_NONBLOCK, Purpose::data_file);
      if (!opened.failure) ::close(opened.handle.value);
      EXPECT_EQ(kind_of(opened.failure), kDenied);
    }
  }
  EXPECT_EQ(openings, 0) << "judged on the look alone";
}

// A new file that cannot be handed to the folder's owner (a file system that maps the
// superuser to nobody refuses fchown) fails the making, and leaves no name behind: neither
// the file's nor its temporary one, with unnamed files or without them.
TEST_F(PosixTrustAsRootTest, FileThatCannotBeHandedOverIsNotNamed) {
  static bool refuse_unnamed = false;
  PosixPlatform::TEST_system_calls().fchown = [](int, uid_t, gid_t) {
    errno = EPERM;
    return -1;
  };
  PosixPlatform::TEST_system_calls().openat = [](int folder, const char* name, int flags,
                                                 mode_t mode) {
    if (refuse_unnamed && (flags & O_TMPFILE) == O_TMPFILE) {
      errno = EOPNOTSUPP;
      return -1;
    }
    return SystemCalls{}.openat(folder, name, flags, mode);
  };
  for (const bool without_unnamed : {false, true}) {
    SCOPED_TRACE(without_unnamed ? "without unnamed files" : "with unnamed files");
    refuse_unnamed = without_unnamed;
    const Opened made = create_file(hers("ACCAUTO.DAT"), O_RDWR);
    if (!made.failure) ::close(made.handle.value);
    EXPECT_TRUE(made.failure.has_value());
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(hers(""))) {
      names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace accredate::platform
