// Which names are one file, asked of the file system: keys through links
// and other spellings, the capitals of a folder that ignores them, names
// compared as Windows compares them; and the names of temporary files,
// which neither a staged file nor the clean-up may take from the league.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "files/files.h"
#include "files/forwarding_files.h"
#include "files/league_files.h"
#include "files/memory_files.h"
#include "support/in_folder.h"
#include "support/league_dir.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace league {
namespace {

namespace fs = std::filesystem;
using testing::InFolder;
using testing::LeagueDir;

// The disk, with folders that ignore capitals or not as the test says.
class DiskWithCaseRule : public DiskFiles {
 public:
  explicit DiskWithCaseRule(bool ignoring) : ignoring_(ignoring) {}
  bool ignores_case(const fs::path&) override { return ignoring_; }

 private:
  bool ignoring_;
};

TEST(FileKeyTest, OneFileHasOneKeyWhateverNameLeadsToIt) {
  LeagueDir dir;
  dir.write("INFO_lions", "report");
  dir.write("copy", "report");
  fs::create_directory(dir.path() / "sub");
  const InFolder in_league(dir.path());
  std::error_code error;
  fs::create_hard_link("INFO_lions", "linked", error);
  if (error) GTEST_SKIP() << "no hard links here: " << error.message();
  const std::string key = file_key(std::string("INFO_lions"), disk_files());
  for (const char* same : {"./INFO_lions", "sub/../INFO_lions", "linked"}) {
    EXPECT_EQ(file_key(std::string(same), disk_files()), key) << same;
  }
  EXPECT_NE(file_key(std::string("copy"), disk_files()), key);
  // Names of files not there yet: by their folder, however it is spelled.
  const std::string missing =
      file_key(std::string("INFO_tigers"), disk_files());
  EXPECT_EQ(file_key(std::string("./sub/../INFO_tigers"), disk_files()),
            missing);
  EXPECT_NE(file_key(std::string("sub/INFO_tigers"), disk_files()), missing);
  EXPECT_NE(file_key(std::string("INFO_bears"), disk_files()), missing);
}

// Two teams whose reports differ only in capitals write one file where
// the folder ignores capitals, before either report is there.
TEST(FileKeyTest, ANewNameIsComparedAsItsFolderComparesNames) {
  LeagueDir dir;
  const InFolder in_league(dir.path());
  for (const bool ignoring : {false, true}) {
    DiskWithCaseRule disk(ignoring);
    EXPECT_EQ(file_key(std::string("INFO_lions"), disk) ==
                  file_key(std::string("INFO_LIONS"), disk),
              ignoring);
    EXPECT_NE(file_key(std::string("INFO_lions"), disk),
              file_key(std::string("INFO_tigers"), disk));
  }
  MemoryFiles memory;
  EXPECT_NE(memory.file_key("INFO_lions"), memory.file_key("INFO_LIONS"));
  memory.case_insensitive = true;
  EXPECT_EQ(memory.file_key("INFO_lions"), memory.file_key("INFO_LIONS"));
  EXPECT_TRUE(memory.ignores_case("."));
}

// This machine's folders, asked: an entry in other capitals is the same
// file or none; an empty folder tells nothing, and the system's rule holds.
TEST(FileKeyTest, AsksTheFolderWhetherItIgnoresCapitals) {
  LeagueDir dir;
  fs::create_directory(dir.path() / "empty");
  dir.write("INFO_lions", "report");
  DiskFiles disk;
  EXPECT_EQ(disk.ignores_case(dir.path() / "empty"),
            names_ignore_case_by_default());
  EXPECT_EQ(disk.ignores_case(dir.path()), names_ignore_case_by_default())
      << "a folder of this machine's usual disk";
}

#ifndef _WIN32
// The disk, counting the names whose key is asked of it.
class KeyCountingDisk : public ForwardingFiles {
 public:
  explicit KeyCountingDisk(LeagueFiles& disk) : ForwardingFiles(disk) {}
  std::string file_key(const std::string& name) override {
    ++keys_asked;
    return ForwardingFiles::file_key(name);
  }
  int keys_asked = 0;
};

// One listing of the league folder gives its plain names the keys that a
// look at each gives: a regular file (a hard link too) and a name not
// there need no look of their own; a link, a folder or a name with a
// folder part is looked at.
TEST(FileKeyTest, OneListingGivesTheLeagueFoldersNamesTheirKeys) {
  LeagueDir dir;
  dir.write("INFO_lions", "report");
  dir.write("lions", "roster");
  fs::create_directory(dir.path() / "sub");
  dir.write("sub/INFO_bears", "report");
  const InFolder in_league(dir.path());
  fs::create_hard_link("INFO_lions", "linked");
  fs::create_symlink("INFO_lions", "pointing");
  fs::create_symlink("sub/INFO_bears", "leading_away");
  fs::create_symlink("nowhere", "dangling");
  DiskFiles disk;
  KeyCountingDisk counting(disk);
  const LeagueFileKeys keys(counting);
  const struct {
    const char* name;
    bool stays;  // in the league folder, as the listing shows
  } cases[] = {
      {"INFO_lions", true},    {"lions", true},     {"linked", true},
      {"INFO_tigers", true},   {"pointing", false}, {"leading_away", false},
      {"dangling", false},     {"sub", false},      {"sub/INFO_bears", false},
      {"./INFO_lions", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    counting.keys_asked = 0;
    EXPECT_EQ(keys.key(c.name), disk.file_key(c.name));
    EXPECT_EQ(counting.keys_asked == 0, c.stays);
    EXPECT_EQ(keys.stays_in_league_folder(c.name), c.stays);
  }
  EXPECT_EQ(keys.key("linked"), keys.key("INFO_lions"));
  EXPECT_NE(keys.key("lions"), keys.key("INFO_lions"));
  // Where the folder ignores capitals, a name the listing does not show
  // may be there in other ones: it is looked at.
  DiskWithCaseRule folding(true);
  const LeagueFileKeys folded(folding);
  EXPECT_EQ(folded.key("INFO_TIGERS"), folding.file_key("INFO_tigers"));
  EXPECT_FALSE(folded.stays_in_league_folder("INFO_TIGERS"));
}

// A folder that ignores capitals on Linux (ext4's casefold, as
// `chattr +F` makes it): the probe finds it so. Needs root, loop devices
// and a kernel with casefolding.
TEST(FileKeyTest, AFoldingFolderOnLinuxIsFoundSo) {
  LeagueDir dir;
  const std::string root = dir.path().string();
  const std::string image = root + "/image";
  const std::string mount = root + "/mnt";
  const std::string setup =
      "truncate -s 8M '" + image + "' && mkfs.ext4 -q -F -O casefold '" +
      image + "' >/dev/null 2>&1 && mkdir '" + mount + "' && mount -o loop '" +
      image + "' '" + mount + "' 2>/dev/null";
  if (std::system(setup.c_str()) != 0) {
    GTEST_SKIP() << "no casefolding ext4 can be mounted here";
  }
  const fs::path folded = fs::path(mount) / "folded";
  fs::create_directory(folded);
  const bool folding =
      std::system(("chattr +F '" + folded.string() + "'").c_str()) == 0;
  if (folding) {
    std::ofstream(folded / "INFO_lions") << "report";
    DiskFiles disk;
    EXPECT_TRUE(disk.ignores_case(folded));
    EXPECT_EQ(file_key((folded / "INFO_tigers").string(), disk),
              file_key((folded / "INFO_TIGERS").string(), disk));
    EXPECT_EQ(file_key((folded / "INFO_lions").string(), disk),
              file_key((folded / "info_LIONS").string(), disk));
  }
  std::system(("umount '" + mount + "'").c_str());
  if (!folding) GTEST_SKIP() << "chattr +F refused";
}
#endif

// Windows drops the dots and blanks that end a component and ignores
// capitals; POSIX compares every byte.
TEST(FileKeyTest, ComparesPathsAsThisSystemDoes) {
  const struct {
    const char* a;
    const char* b;
    bool same_on_windows;
  } kCases[] = {
      {"/league/INFO_lions", "/league/INFO_lions ", true},
      {"/league/INFO_lions", "/league/INFO_lions.", true},
      {"/league/INFO_lions", "/league/INFO_lions. .", true},
      {"/league/sub/INFO_x", "/league/sub. /INFO_x", true},
      {"/league/INFO_lions", "/league/info_LIONS", true},
      {"/league/INFO_lions", "/league/INFO_lion", false},
      {"/league/INFO_lions", "/league/ INFO_lions", false},
  };
  const bool windows = names_ignore_case_by_default();
  for (const auto& c : kCases) {
    EXPECT_EQ(comparable_path(c.a) == comparable_path(c.b),
              windows && c.same_on_windows)
        << c.a << " | " << c.b;
  }
  EXPECT_EQ(comparable_name("INFO_lions ", false) ==
                comparable_name("INFO_lions", false),
            windows);
  EXPECT_EQ(comparable_name("INFO_lions", true),
            comparable_name("info_LIONS", true));
}

bool never_in_use(const std::string&) { return false; }

// A league file in a sub-folder named like one of our temporary files: a
// staged file never takes its name, and the clean-up leaves it.
TEST(TemporaryNameTest, ALeagueFileInASubFolderKeepsItsName) {
  LeagueDir dir;
  fs::create_directory(dir.path() / "sub");
  const std::string sub = (dir.path() / "sub").string() + "/";
  std::vector<std::string> asked;
  const NameInUse first_in_use = [&asked](const std::string& name) {
    asked.push_back(name);
    return asked.size() == 1;
  };
  FileReplacer replacer(disk_files(), first_in_use);
  ASSERT_TRUE(replacer.replace(sub + "INFO_x", "report"));
  ASSERT_EQ(asked.size(), 2u) << "the name in use was skipped";
  EXPECT_EQ(asked[0].substr(0, sub.size()), sub);
  EXPECT_TRUE(names_a_temporary_file(asked[0])) << asked[0];

  dir.write("sub/~league-1.tmp", "a roster so named");
  dir.write("sub/~league-2.tmp", "a leftover");
  const std::string league_file = (dir.path() / "sub/~league-1.tmp").string();
  remove_leftover_temporaries(
      dir.path() / "sub",
      [&league_file](const std::string& name) {
        return fs::path(name).lexically_normal() ==
               fs::path(league_file).lexically_normal();
      },
      disk_files());
  EXPECT_EQ(dir.read("sub/~league-1.tmp"), "a roster so named");
  EXPECT_FALSE(dir.exists("sub/~league-2.tmp"));
  EXPECT_EQ(dir.read("sub/INFO_x"), "report");
  EXPECT_EQ(folder_entries(dir.path() / "sub", disk_files()).size(), 2u)
      << "no temporary left";
}

// The clean-up removes only regular files of our names: never a folder,
// a link or a FIFO so named.
TEST(TemporaryNameTest, TheCleanUpRemovesOnlyFiles) {
  LeagueDir dir;
  fs::create_directory(dir.path() / "~league-1.tmp");
  dir.write("~league-3.tmp", "a leftover");
  dir.write("INFO_lions", "report");
#ifndef _WIN32
  fs::create_symlink("INFO_lions", dir.path() / "~league-4.tmp");
  ASSERT_EQ(mkfifo((dir.path() / "~league-5.tmp").c_str(), 0600), 0);
#endif
  remove_leftover_temporaries(dir.path(), never_in_use, disk_files());
  EXPECT_TRUE(fs::is_directory(dir.path() / "~league-1.tmp"));
  EXPECT_FALSE(fs::exists(dir.path() / "~league-3.tmp"));
#ifndef _WIN32
  EXPECT_TRUE(fs::is_symlink(dir.path() / "~league-4.tmp"));
  EXPECT_TRUE(fs::is_fifo(dir.path() / "~league-5.tmp"));
#endif
  EXPECT_EQ(dir.read("INFO_lions"), "report");
}

// A second run in the folder waits for the first: on Windows the lock
// file is open to the first run alone. A league in memory is locked so in
// memory, and nothing of the lock is on the disk.
TEST(RunLockTest, ASecondLockWaitsForTheFirst) {
  DiskFiles disk;
  MemoryFiles memory;
  for (LeagueFiles* files :
       {static_cast<LeagueFiles*>(&disk), static_cast<LeagueFiles*>(&memory)}) {
    const bool on_disk = files == &disk;
    SCOPED_TRACE(on_disk ? "disk" : "memory");
    LeagueDir dir;
    const InFolder in_league(dir.path());
    auto first = std::make_unique<RunLock>(*files);
    ASSERT_TRUE(first->held());
    EXPECT_EQ(fs::exists("~league.lock"), on_disk);
    std::atomic<bool> waited{false};
    std::atomic<bool> second_held{false};
    std::thread second([&] {
      const RunLock lock(*files, [&waited] { waited = true; });
      second_held = lock.held();
    });
    for (int i = 0; i < 500 && !waited; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const bool waited_while_held = waited;
    const bool held_beside_the_first = second_held;
    first.reset();
    second.join();
    EXPECT_TRUE(waited_while_held);
    EXPECT_FALSE(held_beside_the_first);
    EXPECT_TRUE(second_held) << "once the first let go";
    EXPECT_FALSE(fs::exists("~league.lock"));
  }
}

}  // namespace
}  // namespace league
