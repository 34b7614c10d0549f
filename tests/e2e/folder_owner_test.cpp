// Root's run in a folder that belongs to another user is that user's run: the kernel
// judges every opening and write by her permissions, every file made is hers, and the
// outcome is what her own run gives. A folder of root's, even one that anyone may write, is
// worked in as root. When her identity cannot be taken, nothing is opened.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harness.h"

namespace accredate::e2e {
namespace {

constexpr uid_t kOwner = 65534;  // the user the harness runs without privileges

// A file as a user sees it: its bytes, owner, group and permissions.
struct FileState {
  std::string bytes;
  uid_t user = 0;
  gid_t group = 0;
  mode_t mode = 0;
  friend bool operator==(const FileState&, const FileState&) = default;
};

void PrintTo(const FileState& f, std::ostream* os) {
  *os << "{" << f.user << ":" << f.group << " " << std::oct << f.mode << std::dec << ", "
      << f.bytes.size() << " bytes}";
}

// The files of `folder` by name; a name that is not a file has no bytes.
std::map<std::string, FileState> files_in(const fs::path& folder) {
  std::map<std::string, FileState> files;
  for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
    struct stat info {};
    if (::lstat(e.path().c_str(), &info) != 0) continue;
    files[e.path().filename().string()] = {
        S_ISREG(info.st_mode) ? slurp(e.path()).value_or("") : "", info.st_uid, info.st_gid,
        info.st_mode & 07777};
  }
  return files;
}

// Makes `path` hold `bytes`, belong to `owner` and have the permissions `mode`.
void place(const fs::path& path, const std::string& bytes, uid_t owner, mode_t mode) {
  std::ofstream(path, std::ios::binary) << bytes;
  ASSERT_EQ(::chown(path.c_str(), owner, owner), 0) << std::strerror(errno);
  ASSERT_EQ(::chmod(path.c_str(), mode), 0) << std::strerror(errno);
}

class EndToEndAsFolderOwner : public DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    if (::geteuid() != 0) GTEST_SKIP() << "only root can run in another user's folder";
    if (unprivileged_refusal()) GTEST_SKIP() << *unprivileged_refusal();
  }

  // Empties `folder` and gives it to `owner` with the permissions `mode`.
  static void make_folder(const fs::path& folder, uid_t owner, mode_t mode) {
    fs::create_directory(folder);
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) fs::remove_all(e.path());
    ASSERT_EQ(::chown(folder.c_str(), owner, owner), 0) << std::strerror(errno);
    ASSERT_EQ(::chmod(folder.c_str(), mode), 0) << std::strerror(errno);
  }

  // A file only root may read or write, outside every data folder.
  fs::path secret() const { return scratch_ / "secret"; }
};

enum class Entries : std::uint8_t {
  hers,
  none,
  roots_only,                 // root's 0600 file, under its one name
  second_name_of_roots_only,  // a hard link of root's 0600 file outside the folder
};

struct OwnersCase {
  const char* name;
  std::vector<std::string> args;  // before -C
  Entries entries = Entries::hers;
  bool roots_only_master = false;  // ACCMST.DAT is root's 0600 file
  bool current_folder = false;     // her folder is the current one rather than -C's
  int status = 0;                  // what her run and root's end with
};

// In her folder, root's run and both previews do what hers do, byte for byte and owner for
// owner, with the date set for the run: what they create is hers, and what only root may
// read or write (a root-only file under its one name, or under a second name in her folder)
// is refused by her permissions and left as it was.
TEST_F(EndToEndAsFolderOwner, RootsRunInAUsersFolderIsHers) {
  const std::vector<OwnersCase> cases = {
      {"a run on her files", {}},
      {"a run that creates ACCAUTO.DAT", {}, Entries::none},
      {"a run in the current folder that creates ACCAUTO.DAT", {}, Entries::none, false, true},
      {"a dry run without ACCAUTO.DAT", {"--dry-run"}, Entries::none},
      {"a check", {"--check"}, Entries::hers, false, false, 1},
      {"root's own file as ACCAUTO.DAT", {}, Entries::roots_only, false, false, 75},
      {"root's own file as ACCAUTO.DAT, checked",
       {"--check"},
       Entries::roots_only,
       false,
       false,
       75},
      {"root's own file as ACCMST.DAT, dry run", {"--dry-run"}, Entries::hers, true, false, 75},
      {"a second name of a root-only file",
       {},
       Entries::second_name_of_roots_only,
       false,
       false,
       75},
  };
  for (const OwnersCase& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = c.current_folder ? work() : books();
    const auto prepare = [&] {
      make_folder(folder, kOwner, 0755);
      place(folder / "ACCMST.DAT", master_file("2"), c.roots_only_master ? 0 : kOwner,
            c.roots_only_master ? 0600 : 0644);
      place(secret(), kEntries, 0, 0600);
      if (c.entries == Entries::hers) place(folder / "ACCAUTO.DAT", kEntries, kOwner, 0644);
      if (c.entries == Entries::roots_only) place(folder / "ACCAUTO.DAT", kEntries, 0, 0600);
      if (c.entries == Entries::second_name_of_roots_only) {
        fs::create_hard_link(secret(), folder / "ACCAUTO.DAT");
      }
    };
    RunSettings settings = on("2026-04-10");
    settings.arguments = c.args;
    if (!c.current_folder) settings.arguments.insert(settings.arguments.end(), {"-C", books()});
    prepare();
    RunSettings hers = settings;
    hers.without_privileges = true;
    const Outcome her_outcome = run(hers);
    const std::map<std::string, FileState> her_files = files_in(folder);
    prepare();
    const Outcome root_outcome = run(settings);
    EXPECT_EQ(root_outcome.status, c.status) << root_outcome.report;
    EXPECT_EQ(root_outcome.status, her_outcome.status);
    EXPECT_EQ(root_outcome.report, her_outcome.report);
    EXPECT_EQ(root_outcome.output, her_outcome.output);
    EXPECT_EQ(files_in(folder), her_files);
    EXPECT_EQ(slurp(secret()), kEntries) << "the root-only file";
    if (c.args.empty() && c.status == 0) {
      const FileState entries = files_in(folder)["ACCAUTO.DAT"];
      EXPECT_EQ(entries.user, kOwner);
      EXPECT_EQ(entries.group, kOwner) << "her own group";
      EXPECT_EQ(entries.bytes, c.entries == Entries::hers ? kStamped
                                                          : zero_record_stamped_in_april() +
                                                                zero_record_stamped_in_april());
    }
  }
}

// The log is opened before the run becomes hers: a log of root's in a folder only root may
// pass, new or with lines, still gets the line of root's run in her folder.
TEST_F(EndToEndAsFolderOwner, RootsLogInARootOnlyFolderGetsItsLine) {
  make_folder(books(), kOwner, 0755);
  place(books() / "ACCMST.DAT", master_file("2"), kOwner, 0644);
  const fs::path private_folder = scratch_ / "private";
  make_folder(private_folder, 0, 0700);
  const fs::path log = private_folder / "runs.log";
  for (const std::string_view earlier : {"", "2026-04-09 06:00:00 an earlier line\n"}) {
    SCOPED_TRACE(earlier.empty() ? "a new log" : "a log with a line");
    fs::remove(log);
    fs::remove(books() / "ACCAUTO.DAT");
    if (!earlier.empty()) place(log, std::string(earlier), 0, 0600);
    expect_normal_end(run_with({"-C", books(), "--log", log}));
    const std::string line = slurp(log).value_or("").substr(earlier.size());
    EXPECT_TRUE(line.starts_with("2026-04-10 12:00:00 run in \"" + books().string() + "\""))
        << line;
    EXPECT_TRUE(line.ends_with("; exit status 0\n")) << line;
    EXPECT_EQ(files_in(private_folder)["runs.log"].user, 0u);
    EXPECT_EQ(files_in(books())["ACCAUTO.DAT"].user, kOwner);
  }
}

// A folder of root's is worked in as root, whoever else may write to it: root's own file that
// only root may write is rewritten, what the run creates is root's, and another user's link
// is refused by the rule for links, as it always was.
TEST_F(EndToEndAsFolderOwner, RootsOwnFolderIsWorkedInAsRootWhoeverMayWriteIt) {
  const fs::path elsewhere = scratch_ / "elsewhere";
  make_folder(elsewhere, 0, 0777);
  for (const mode_t mode : {0755U, 0775U, 0777U, 01777U}) {
    SCOPED_TRACE(mode);
    make_folder(books(), 0, mode);
    place(books() / "ACCMST.DAT", master_file("2"), 0, 0600);
    place(books() / "ACCAUTO.DAT", kEntries, 0, 0600);
    expect_normal_end(run_with({"-C", books()}));
    EXPECT_EQ(slurp(books() / "ACCAUTO.DAT"), kStamped);

    fs::remove(books() / "ACCAUTO.DAT");
    expect_normal_end(run_with({"-C", books()}));
    EXPECT_EQ(files_in(books())["ACCAUTO.DAT"].user, 0u);

    fs::remove(books() / "ACCAUTO.DAT");
    place(elsewhere / "TARGET", kEntries, 0, 0666);
    fs::create_symlink(elsewhere / "TARGET", books() / "ACCAUTO.DAT");
    ASSERT_EQ(::lchown((books() / "ACCAUTO.DAT").c_str(), kOwner, kOwner), 0);
    expect_run_error(run_with({"-C", books()}), 75, report(75, 10));
    EXPECT_EQ(slurp(elsewhere / "TARGET"), kEntries);
  }
}

// Root in a user namespace that maps root alone (as in a container) sees the folder's owner
// as a user it cannot become: the run and both previews are refused with status 2 and the
// reason, the log records it, and nothing in the folder is changed.
TEST_F(EndToEndAsFolderOwner, IdentityThatCannotBeTakenRefusesTheRunBeforeAnyFile) {
  if (run_program({"unshare", "--user", "--map-root-user", "true"}, std::chrono::seconds(10)) !=
      0) {
    GTEST_SKIP() << "a user namespace cannot be made here";
  }
  make_folder(books(), kOwner, 0755);
  place(books() / "ACCMST.DAT", master_file("2"), kOwner, 0644);
  place(books() / "ACCAUTO.DAT", kEntries, kOwner, 0644);
  const FolderImage before = aged_image_of(books());
  const fs::path log = scratch_ / "runs.log";
  for (const std::vector<std::string>& mode :
       std::vector<std::vector<std::string>>{{}, {"--dry-run"}, {"--check"}}) {
    SCOPED_TRACE(::testing::PrintToString(mode));
    fs::remove(log);
    RunSettings settings = on("2026-04-10");
    settings.started_by = {"unshare", "--user", "--map-root-user"};
    settings.arguments = mode;
    settings.arguments.insert(settings.arguments.end(), {"-C", books(), "--log", log});
    const Outcome outcome = run(settings);
    const std::string why =
        "cannot take the identity of the owner of the folder \"" + books().string() + "\": ";
    EXPECT_EQ(outcome.status, 2);
    EXPECT_TRUE(outcome.report.starts_with("accredate: " + why)) << outcome.report;
    EXPECT_TRUE(outcome.report.ends_with("\nSee 'accredate --help'.\n")) << outcome.report;
    EXPECT_EQ(outcome.output, "");
    const std::string line = slurp(log).value_or("");
    EXPECT_NE(line.find(": not run: " + why), std::string::npos) << line;
    EXPECT_TRUE(line.ends_with("; exit status 2\n")) << line;
    EXPECT_EQ(image_of(books()), before);
  }
}

}  // namespace
}  // namespace accredate::e2e
