// What this tool makes in a shared league folder becomes the folder's
// group's as the folder is: another official's run or undo may change it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "files/faulty_files.h"
#include "files/league_files.h"
#include "files/memory_files.h"
#include "support/in_folder.h"
#include "support/league_dir.h"

#ifndef _WIN32
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>
#endif

namespace league {
namespace {

namespace fs = std::filesystem;
using testing::InFolder;
using testing::LeagueDir;

#ifndef _WIN32
// A group that this process may give its files other than its own: any
// for root, else one of its other groups. -1 when there is none.
gid_t another_group() {
  if (geteuid() == 0) {
    for (const char* name : {"users", "staff"}) {
      if (const group* found = getgrnam(name)) return found->gr_gid;
    }
    return getegid() == 100 ? 50 : 100;
  }
  std::vector<gid_t> groups(static_cast<std::size_t>(getgroups(0, nullptr)));
  const int count = getgroups(static_cast<int>(groups.size()), groups.data());
  for (int i = 0; i < count; ++i) {
    if (groups[static_cast<std::size_t>(i)] != getegid()) {
      return groups[static_cast<std::size_t>(i)];
    }
  }
  return static_cast<gid_t>(-1);
}

struct Shown {
  mode_t mode;
  gid_t group;
};

Shown shown(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
  return {status.st_mode & 07777, status.st_gid};
}

// The umask of the test while it lives.
class Umask {
 public:
  explicit Umask(mode_t mask) : before_(umask(mask)) {}
  ~Umask() { umask(before_); }
  Umask(const Umask&) = delete;
  Umask& operator=(const Umask&) = delete;

 private:
  mode_t before_;
};

// Under umask 077 a new folder is 0700 and a new file 0600, of the
// process's group (or, in a set-group-id folder, of the folder's): each
// takes the league folder's group and the rights it grants its group.
TEST(ShareTest, AMadeFolderAndFileTakeTheLeagueFoldersGroupAndRights) {
  const gid_t group = another_group();
  if (group == static_cast<gid_t>(-1)) {
    GTEST_SKIP() << "needs root or a second group to give the folder";
  }
  const struct {
    mode_t league_folder;
    mode_t folder;  // what the made folder and file become
    mode_t file;
  } kCases[] = {
      {02770, 02770, 0660},  // shared, new entries the group's by itself
      {0770, 0770, 0660},    // shared, without the set-group-id bit
      {02750, 02750, 0640},  // the group may read only
      {0700, 0700, 0600},    // nothing granted: only the group given
  };
  const Umask private_umask(077);
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.league_folder));
    LeagueDir dir;
    ASSERT_EQ(chown(dir.path().c_str(), static_cast<uid_t>(-1), group), 0);
    ASSERT_EQ(chmod(dir.path().c_str(), c.league_folder), 0);
    const InFolder in_league(dir.path());
    ASSERT_EQ(mkdir("kept", 0777), 0);
    ASSERT_TRUE(FileReplacer::write_new_file("kept/INFO_lions", "report",
                                             disk_files()));
    DiskFiles disk;
    EXPECT_TRUE(disk.share_like_league_folder("kept"));
    EXPECT_TRUE(disk.share_like_league_folder("kept/INFO_lions"));
    const Shown folder = shown("kept");
    const Shown file = shown("kept/INFO_lions");
    EXPECT_EQ(folder.mode, c.folder);
    EXPECT_EQ(file.mode, c.file);
    EXPECT_EQ(folder.group, group);
    EXPECT_EQ(file.group, group);
  }
}

// A link in the made file's place is never followed: neither it nor its
// target changes, and the call says it could not.
TEST(ShareTest, ALinkInTheMadeFilesPlaceIsNotFollowed) {
  const gid_t group = another_group();
  if (group == static_cast<gid_t>(-1)) {
    GTEST_SKIP() << "needs root or a second group to give the folder";
  }
  LeagueDir dir;
  ASSERT_EQ(chown(dir.path().c_str(), static_cast<uid_t>(-1), group), 0);
  ASSERT_EQ(chmod(dir.path().c_str(), 02770), 0);
  dir.write("teams.dir", "lions\r\n");
  ASSERT_EQ(chown((dir.path() / "teams.dir").c_str(), static_cast<uid_t>(-1),
                  getegid()),
            0);
  ASSERT_EQ(chmod((dir.path() / "teams.dir").c_str(), 0600), 0);
  fs::create_symlink("teams.dir", dir.path() / "kept");
  const InFolder in_league(dir.path());
  const Shown before = shown("teams.dir");
  DiskFiles disk;
  EXPECT_FALSE(disk.share_like_league_folder("kept"));
  const Shown after = shown("teams.dir");
  EXPECT_EQ(after.mode, before.mode);
  EXPECT_EQ(after.group, before.group);
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status("kept")));
}

// FaultyFiles fails the call on request and passes the rest on.
TEST(ShareTest, FaultyFilesFailsTheCallOnRequestAndPassesTheRestOn) {
  const gid_t group = another_group();
  if (group == static_cast<gid_t>(-1)) {
    GTEST_SKIP() << "needs root or a second group to give the folder";
  }
  const Umask private_umask(077);
  LeagueDir dir;
  ASSERT_EQ(chown(dir.path().c_str(), static_cast<uid_t>(-1), group), 0);
  ASSERT_EQ(chmod(dir.path().c_str(), 0770), 0);
  const InFolder in_league(dir.path());
  ASSERT_TRUE(
      FileReplacer::write_new_file("INFO_lions", "report", disk_files()));
  DiskFiles disk;
  FaultyFiles faulty(disk);
  faulty.fail(FileCall::kShare, 1, FileFailure::kOther);
  EXPECT_FALSE(faulty.share_like_league_folder("INFO_lions"));
  EXPECT_EQ(shown("INFO_lions").mode, 0600u) << "the failed call did nothing";
  EXPECT_TRUE(faulty.share_like_league_folder("INFO_lions"));
  EXPECT_EQ(shown("INFO_lions").mode, 0660u);
  EXPECT_EQ(shown("INFO_lions").group, group);
  EXPECT_EQ(faulty.calls(FileCall::kShare), 2u);
}
#endif

// Where there are no such rights to give, there is nothing to fail.
TEST(ShareTest, WithoutRightsToGiveTheCallSucceeds) {
  MemoryFiles memory;
  memory.folders = {"kept"};
  EXPECT_TRUE(memory.share_like_league_folder("kept"));
#ifdef _WIN32
  LeagueDir dir;
  const InFolder in_league(dir.path());
  ASSERT_TRUE(fs::create_directory("kept"));
  DiskFiles disk;
  EXPECT_TRUE(disk.share_like_league_folder("kept"));
#endif
}

}  // namespace
}  // namespace league
