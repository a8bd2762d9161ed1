// The run's lock between users and tools: a run never goes on without it
// (but where the file system keeps no locks), stops with its reason before
// it touches a file, says when it waits, and leaves no lock file behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "support/fixtures.h"
#include "support/history.h"
#include "support/league_dir.h"

namespace league::testing {
namespace {

namespace fs = std::filesystem;

constexpr char kLockFile[] = "~league.lock";

std::string refused(const std::string& reason) {
  return console_after("ERROR!! Cannot lock the league folder: " + reason);
}

const std::string kNotAFile =
    "~league.lock is not an ordinary file (a folder, a link or a device has "
    "its name); remove it, then run it again";
const std::string kAnotherUsersFile =
    "~league.lock belongs to another user; when no run is going on, that "
    "user (or the folder's owner) can remove it, then run it again";
const std::string kNoDescriptor =
    "too many files are open; close some programs, then run it again";

// Two teams with a note in each report.
void write_league(const LeagueDir& league, int teams = 2) {
  write_league_with_notes(league, teams);
}

// Whatever has the lock file's name and is no empty file of its own:
// neither tool reads or writes anything, and it stays.
TEST(LockTest, ALockFileThatIsNoFileStopsEveryToolBeforeItTouchesAFile) {
  struct Case {
    const char* what;
    void (*make)(const fs::path& lock);
  };
  const std::vector<Case> cases = {
      {"a folder", [](const fs::path& lock) { fs::create_directory(lock); }},
#ifndef _WIN32
      // A link onto a league file: neither followed nor removed.
      {"a link to teams.dir",
       [](const fs::path& lock) { fs::create_symlink("teams.dir", lock); }},
      {"a link to nothing",
       [](const fs::path& lock) { fs::create_symlink("nowhere", lock); }},
      {"a FIFO", [](const fs::path& lock) { mkfifo(lock.c_str(), 0600); }},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LeagueDir league;
    write_league(league);
    c.make(league.path() / kLockFile);
    const FileMap before = league.files();
    const ToolRun run = league.run_with("");
    EXPECT_EQ(run.console, refused(kNotAFile));
    EXPECT_EQ(run.exit_status, 1);
    const ToolRun overview = league.overview(".");
    EXPECT_EQ(overview.exit_status, 1);
    EXPECT_NE(overview.console.find("ERROR!! Cannot lock the league folder: " +
                                    kNotAFile),
              std::string::npos)
        << overview.console;
    EXPECT_EQ(league.files(), before);
    EXPECT_TRUE(fs::exists(fs::symlink_status(league.path() / kLockFile)));
  }
}

#ifndef _WIN32

// What a run on that league leaves, alone.
FileMap clean_result(int teams) {
  LeagueDir league;
  write_league(league, teams);
  EXPECT_EQ(league.run_with("").console, console_after("Complete"));
  return league.files();
}

bool has_root_and_setpriv() {
  return geteuid() == 0 &&
         std::system("command -v setpriv >/dev/null 2>&1") == 0;
}

// Users 5001 and 5002 of group 5000, as setpriv makes them.
std::string as_user(int uid, const std::string& umask = "022",
                    const std::string& arguments = "") {
  return "setpriv --reuid=" + std::to_string(uid) +
         " --regid=5000 --clear-groups sh -c 'umask " + umask +
         "; exec \"$0\"" + arguments + "' ";
}

// The league folder as a league shares it between its officials: of group
// 5000, which may write it (mode 2770), every file of the group.
void share_between_users(const LeagueDir& league) {
  for (const auto& entry : fs::directory_iterator(league.path())) {
    ASSERT_EQ(lchown(entry.path().c_str(), 5001, 5000), 0);
    ASSERT_EQ(chmod(entry.path().c_str(), 0660), 0);
  }
  ASSERT_EQ(chown(league.path().c_str(), 0, 5000), 0);
  ASSERT_EQ(chmod(league.path().c_str(), 02770), 0);
}

bool users_may_run_the_tool() {
  return std::system(("setpriv --reuid=5002 --regid=5000 --clear-groups "
                      "test -x '" +
                      tool_executable() + "'")
                         .c_str()) == 0;
}

// A lock file that another user's run made for itself alone (mode 0600):
// the run cannot lock the folder, and says so instead of going on; a FIFO
// of that name that the user may only read is no lock file, and never
// holds the run up.
TEST(LockTest, AnotherUsersLockFileThatCannotBeOpenedStopsTheRun) {
  if (!has_root_and_setpriv()) GTEST_SKIP() << "needs root and setpriv";
  if (!users_may_run_the_tool()) GTEST_SKIP() << "the build is private";
  for (const bool fifo : {false, true}) {
    SCOPED_TRACE(fifo ? "a FIFO" : "a file of mode 0600");
    LeagueDir league;
    write_league(league);
    share_between_users(league);
    const fs::path lock = league.path() / kLockFile;
    if (fifo) {
      ASSERT_EQ(mkfifo(lock.c_str(), 0644), 0);
    } else {
      std::ofstream(lock).flush();
      ASSERT_EQ(chmod(lock.c_str(), 0600), 0);
    }
    ASSERT_EQ(lchown(lock.c_str(), 5001, 5000), 0);
    const FileMap before = league.files();
    const ToolRun run = league.run(as_user(5002));
    EXPECT_EQ(run.console, refused(fifo ? kNotAFile : kAnotherUsersFile));
    EXPECT_EQ(league.files(), before);
  }
}

#ifdef LEAGUE_FAULT_SHIM
std::string with_shim(const std::string& faults) {
  return "LD_PRELOAD='" LEAGUE_FAULT_SHIM "' " + faults;
}

bool wait_for(const fs::path& file) {
  for (int tries = 0; tries < 400; ++tries) {
    if (fs::exists(fs::symlink_status(file))) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}
#endif

// Two officials' runs in a shared folder, the first under umask 077: the
// second waits for the first, says so, and both complete, each report
// exactly as one run alone writes it.
TEST(LockTest, TwoUsersRunsInASharedFolderTakeTurns) {
#ifndef LEAGUE_FAULT_SHIM
  GTEST_SKIP() << "needs the fault shim (a POSIX build without sanitizers)";
#else
  if (!has_root_and_setpriv()) GTEST_SKIP() << "needs root and setpriv";
  if (!users_may_run_the_tool()) GTEST_SKIP() << "the build is private";
  constexpr int kTeams = 20;
  LeagueDir league;
  write_league(league, kTeams);
  share_between_users(league);
  // The two runs' consoles apart: the first's goes to a file of its own.
  const fs::path first_console = league.path().parent_path() / "first.out";
  std::ofstream(first_console).flush();
  fs::permissions(first_console, fs::perms::all);
  std::thread first_run([&] {
    // Slow flushes keep it at work while the second starts.
    league.run(with_shim("LEAGUE_SLOW_FDATASYNC_MS=1500 ") +
               "setpriv --reuid=5001 --regid=5000 --clear-groups sh -c 'umask "
               "077; exec \"$0\" >\"" +
               first_console.string() + "\"' ");
  });
  ASSERT_TRUE(wait_for(league.path() / kLockFile));
  struct stat lock {};
  ASSERT_EQ(stat((league.path() / kLockFile).c_str(), &lock), 0);
  EXPECT_EQ(lock.st_mode & 0777, 0664u) << "the group may not open it";
  const ToolRun second = league.run(as_user(5002));
  first_run.join();
  std::ifstream first_output(first_console, std::ios::binary);
  const std::string first((std::istreambuf_iterator<char>(first_output)),
                          std::istreambuf_iterator<char>());
  EXPECT_EQ(first, console_after("Complete"));
  EXPECT_EQ(second.console, kWaitingLine + console_after("Complete"));
  FileMap expected = clean_result(kTeams);
  EXPECT_EQ(league.files(), expected);
  // Each may undo the other's run, and redo it, whatever their umasks.
  const FileMap after_first = newest_kept_copies(league);
  const ToolRun undo = league.run(as_user(5001, "077", " --undo"));
  EXPECT_TRUE(undo.console.starts_with("Put back 20 reports from before"))
      << undo.console;
  EXPECT_EQ(league.files(), expected) << "the two runs wrote the same";
  const ToolRun redo = league.run(as_user(5002, "077", " --redo"));
  EXPECT_TRUE(redo.console.starts_with("Put back 20 reports of"))
      << redo.console;
  const ToolRun undo_again = league.run(as_user(5001, "077", " --undo"));
  EXPECT_TRUE(undo_again.console.starts_with("Put back 20 reports from"))
      << undo_again.console;
  EXPECT_EQ(newest_kept_copies(league).size(), after_first.size());
#endif
}

// The lock file's name never shows it narrower than its final mode, nor
// of another group than the folder's, whatever the umask: a second
// official's run that opens it at any moment may lock it, and waits.
TEST(LockTest, TheLockFileHasItsModeAndGroupFromTheMomentItIsNamed) {
#ifndef LEAGUE_FAULT_SHIM
  GTEST_SKIP() << "needs the fault shim (a POSIX build without sanitizers)";
#else
  const struct {
    mode_t folder;
    const char* lock;
  } kCases[] = {
      {02770, "0664"}, {0770, "0664"}, {0755, "0644"}, {0777, "0666"}};
  for (const auto& c : kCases) {
    for (const char* umask : {"077", "022"}) {
      SCOPED_TRACE(std::to_string(c.folder) + " under umask " + umask);
      LeagueDir league;
      write_league(league);
      // Another group than the run's own where the test may give it (as
      // root); the folder's own otherwise.
      (void)chown(league.path().c_str(), static_cast<uid_t>(-1), 100);
      ASSERT_EQ(chmod(league.path().c_str(), c.folder), 0);
      struct stat folder {};
      ASSERT_EQ(stat(league.path().c_str(), &folder), 0);
      const fs::path log = league.path().parent_path() / "lock.log";
      const ToolRun run =
          league.run(with_shim("LEAGUE_LOCK_LOG='" + log.string() + "' ") +
                     "sh -c 'umask " + umask + "; exec \"$0\"' ");
      EXPECT_EQ(run.console, console_after("Complete"));
      std::ifstream in(log);
      const std::string expected =
          std::string("made ") + c.lock + " " + std::to_string(folder.st_gid);
      int named = 0;
      for (std::string line; std::getline(in, line); ++named) {
        EXPECT_EQ(line, expected);
      }
      EXPECT_EQ(named, 1) << "the lock file was made once";
    }
  }
#endif
}

// On a file system without locks (flock and fcntl answer ENOLCK) the lock
// is the lock file itself, made exclusively: a second run waits until the
// first has ended, and no lock file stays.
TEST(LockTest, WithoutLocksTwoRunsTakeTurnsByAnExclusiveLockFile) {
#ifndef LEAGUE_FAULT_SHIM
  GTEST_SKIP() << "needs the fault shim (a POSIX build without sanitizers)";
#else
  constexpr int kTeams = 20;
  LeagueDir league;
  write_league(league, kTeams);
  // The two runs' consoles apart: the first's goes to a file of its own.
  const fs::path first_console = league.path().parent_path() / "first.out";
  std::atomic<bool> first_ended = false;
  std::thread first_run([&] {
    // Slow flushes keep it at work while the second starts.
    league.run(with_shim("LEAGUE_FAIL_FLOCK=1 LEAGUE_SLOW_FDATASYNC_MS=1500 ") +
               "sh -c 'exec \"$0\" >\"" + first_console.string() + "\"' ");
    first_ended = true;
  });
  ASSERT_TRUE(wait_for(league.path() / kLockFile));
  std::ifstream lock(league.path() / kLockFile);
  std::string owner;
  std::getline(lock, owner);
  EXPECT_TRUE(owner.starts_with("pid ")) << owner;
  const ToolRun second = league.run(with_shim("LEAGUE_FAIL_FLOCK=1 "));
  EXPECT_TRUE(first_ended) << "the second run ended while the first ran";
  first_run.join();
  std::ifstream first_output(first_console, std::ios::binary);
  const std::string first((std::istreambuf_iterator<char>(first_output)),
                          std::istreambuf_iterator<char>());
  EXPECT_EQ(first, console_after("Complete"));
  EXPECT_EQ(second.console, kWaitingLine + console_after("Complete"));
  EXPECT_EQ(league.files(), clean_result(kTeams));
  EXPECT_FALSE(fs::exists(fs::symlink_status(league.path() / kLockFile)));
#endif
}

// The same for runs started together, again and again: each run makes its
// lock file or waits for the other's, whoever comes first.
TEST(LockTest, WithoutLocksRunsStartedTogetherNeverShareTheFolder) {
#ifndef LEAGUE_FAULT_SHIM
  GTEST_SKIP() << "needs the fault shim (a POSIX build without sanitizers)";
#else
  constexpr int kTeams = 20;
  const FileMap clean = clean_result(kTeams);
  const std::vector<std::string> endings = {
      console_after("Complete"), kWaitingLine + console_after("Complete")};
  for (int pair = 0; pair < 20; ++pair) {
    SCOPED_TRACE(pair);
    LeagueDir league;
    write_league(league, kTeams);
    const fs::path consoles[2] = {league.path().parent_path() / "a.out",
                                  league.path().parent_path() / "b.out"};
    std::vector<std::thread> runs;
    for (const fs::path& console : consoles) {
      runs.emplace_back([&league, console] {
        league.run(with_shim("LEAGUE_FAIL_FLOCK=1 ") +
                   "sh -c 'exec \"$0\" >\"" + console.string() + "\"' ");
      });
    }
    for (std::thread& run : runs) run.join();
    for (const fs::path& console : consoles) {
      std::ifstream in(console, std::ios::binary);
      const std::string shown((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
      EXPECT_NE(std::find(endings.begin(), endings.end(), shown), endings.end())
          << shown;
    }
    EXPECT_EQ(league.files(), clean);
    // The second run kept every report the first wrote, in a generation
    // of its own.
    EXPECT_EQ(generation_folders(league).size(), 2u);
    EXPECT_EQ(newest_kept_copies(league).size(),
              static_cast<std::size_t>(kTeams));
  }
#endif
}

#ifdef LEAGUE_FAULT_SHIM
// The id of a process that has ended.
pid_t gone_process() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

std::string this_host() {
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  return host;
}

std::string lock_owner(pid_t pid, const std::string& host,
                       const std::string& more = "") {
  return "pid " + std::to_string(pid) + "\nhost " + host + "\n" + more;
}
#endif

// Without locks, the lock file that a run left when it was killed is
// recognised (its process gone on this system, or the system restarted
// since) and removed; an empty one that an earlier version left, too,
// once it stays so. A live run's, or another system's, is waited for
// until it goes.
TEST(LockTest, WithoutLocksAGoneRunsLockFileIsRemovedALiveOneWaitedFor) {
#ifndef LEAGUE_FAULT_SHIM
  GTEST_SKIP() << "needs the fault shim (a POSIX build without sanitizers)";
#else
  const struct {
    const char* what;
    std::string lock;
    bool waits_for_it;  // until the test removes it
    bool says_it_waits;
  } kCases[] = {
      {"a gone process's", lock_owner(gone_process(), this_host()), false,
       false},
      {"one of an earlier boot",
       lock_owner(getpid(), this_host(),
                  "boot 00000000-0000-0000-0000-000000000000\n"),
       false, false},
      {"one whose process id another process took",
       lock_owner(getpid(), this_host(), "started 1\n"), false, false},
      {"an empty one", "", false, true},
      {"a live process's", lock_owner(getpid(), this_host()), true, true},
      {"another system's", lock_owner(gone_process(), this_host() + "-other"),
       true, true},
  };
  const FileMap clean = clean_result(2);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    LeagueDir league;
    write_league(league);
    league.write(kLockFile, c.lock);
    std::atomic<bool> ended = false;
    ToolRun run;
    std::thread running([&] {
      run = league.run(with_shim("LEAGUE_FAIL_FLOCK=1 "));
      ended = true;
    });
    if (c.waits_for_it) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      EXPECT_FALSE(ended);
      EXPECT_EQ(league.read(kLockFile), c.lock);
      fs::remove(league.path() / kLockFile);
    }
    running.join();
    EXPECT_EQ(run.console, (c.says_it_waits ? kWaitingLine : "") +
                               console_after("Complete"));
    EXPECT_EQ(league.files(), clean);
  }
#endif
}

// Ctrl+C, SIGTERM and SIGHUP end a run as its end does: no lock file and
// no temporary file stays.
TEST(LockTest, AnInterruptionLeavesNoLockFile) {
#ifndef LEAGUE_FAULT_SHIM
  GTEST_SKIP() << "needs the fault shim (a POSIX build without sanitizers)";
#else
  for (const char* locks : {"", "LEAGUE_FAIL_FLOCK=1 "}) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
      SCOPED_TRACE(std::string(locks) + std::to_string(signal));
      LeagueDir league;
      write_league(league);
      const fs::path pid_file = league.path().parent_path() / "pid";
      std::thread run([&] {
        league.run(
            with_shim(std::string(locks) + "LEAGUE_SLOW_FDATASYNC_MS=3000 ") +
            "bash -c 'echo $$ > \"" + pid_file.string() + "\"; exec \"$0\"' ");
      });
      ASSERT_TRUE(wait_for(league.path() / kLockFile));
      ASSERT_TRUE(wait_for(pid_file));
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      pid_t pid = 0;
      std::ifstream(pid_file) >> pid;
      ASSERT_GT(pid, 0);
      kill(pid, signal);
      run.join();
      for (const auto& [name, bytes] : league.files()) {
        EXPECT_NE(name, kLockFile);
        EXPECT_FALSE(name.starts_with("~league-")) << name;
      }
      EXPECT_FALSE(fs::exists(league.path() / kLockFile));
    }
  }
#endif
}

// The lock takes nothing that a report needs: with one descriptor free
// under the soft limit the run completes (it raises the limit to the
// hard one); where the hard limit leaves none beside the lock, it stops
// with the lock's message, not a missing teams.dir.
TEST(LockTest, TheLockLeavesTheDescriptorsAReportNeeds) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"ulimit -Sn 4", console_after("Complete")},
      {"ulimit -n 5", refused(kNoDescriptor)},
  };
  const FileMap clean = clean_result(2);
  for (const auto& [limit, console] : cases) {
    SCOPED_TRACE(limit);
    LeagueDir league;
    write_league(league);
    const FileMap before = league.files();
    // Only the standard streams open, whatever the test passes on.
    const ToolRun run = league.run(
        "bash -c 'for i in $(seq 3 40); do eval \"exec $i>&-\"; "
        "done; " +
        limit + "; exec \"$0\"' ");
    EXPECT_EQ(run.console, console);
    EXPECT_EQ(league.files(),
              run.console == console_after("Complete") ? clean : before);
  }
}

// On a disk without a free inode the lock file cannot be made, and the
// folder's own lock holds: the leftover of a killed run that took the
// last inode is removed, and a run whose lock file took the last one
// gives it back to its first report.
TEST(LockTest, TheLockLeavesTheInodesAReportNeeds) {
  for (const bool leftover : {true, false}) {
    SCOPED_TRACE(leftover ? "a leftover holds the last inode"
                          : "the last inode is free");
    LeagueDir league;
    const SmallDisk disk(league, "size=4m,nr_inodes=64");
    if (!disk.mounted()) {
      GTEST_SKIP() << "needs to mount a small file system (root)";
    }
    // An earlier run kept its replaced reports. The league keeps one run
    // only: on a disk without a free inode, the earlier run's generation
    // goes first, and this run's folder and list take its inodes.
    write_league(league);
    ASSERT_EQ(league.run_with("").console, console_after("Complete"));
    write_league(league);
    league.write("previous-reports/runs-kept.txt", "1\r\n");
    // Every inode taken, then the last one given back or left to a
    // killed run's temporary file.
    int fillers = 0;
    while (std::ofstream(league.path() / ("f" + std::to_string(fillers)))) {
      ++fillers;
    }
    ASSERT_GT(fillers, 0);
    fs::remove(league.path() / ("f" + std::to_string(fillers - 1)));
    if (leftover) league.write("~league-9.tmp", "a killed run's report");
    const ToolRun run = league.run_with("");
    EXPECT_EQ(run.console, console_after("Complete"));
    EXPECT_FALSE(league.exists("~league-9.tmp"));
    FileMap after = league.files();
    std::erase_if(after,
                  [](const auto& file) { return file.first.starts_with("f"); });
    EXPECT_EQ(after, clean_result(2));
  }
}

#endif  // !_WIN32

}  // namespace
}  // namespace league::testing
