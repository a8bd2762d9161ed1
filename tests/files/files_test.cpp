#include "files/files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "files/forwarding_files.h"
#include "files/league_files.h"
#include "support/league_dir.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#else
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#endif

namespace league {
namespace {

namespace fs = std::filesystem;
using testing::FileMap;
using testing::LeagueDir;

bool never_in_use(const std::string&) { return false; }

// Everything `name` holds, read through InputFile, or the reason it did not
// open or read.
struct WholeRead {
  OpenResult result;
  std::string bytes;
};

WholeRead read_whole(const fs::path& name) {
  WholeRead read{OpenResult::kMissing, {}};
  read.result = read_whole_file(name.string(), read.bytes, disk_files());
  return read;
}

#ifndef _WIN32
// A staged file stays open until its commit: a batch takes what the soft
// limit of open files leaves after the run's others, and at least one.
TEST(FileReplacerTest, StagesNoMoreThanTheOpenFileLimitLeaves) {
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
  const struct {
    rlim_t soft;
    std::size_t staged;
  } kCases[] = {{7, 1}, {64, 1}, {65, 1}, {100, 36}, {4096, 256}};
  for (const auto& c : kCases) {
    rlimit limit = before;
    limit.rlim_cur = std::min(c.soft, before.rlim_max);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
    const FileReplacer replacer(disk_files(),
                                [](const std::string&) { return false; });
    EXPECT_EQ(replacer.max_staged(), c.staged) << c.soft;
  }
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &before), 0);
}
#endif

TEST(InputFileTest, OpensOnlyRegularFiles) {
  LeagueDir dir;
  dir.write("roster", "line one\r\nline two");
  fs::create_directory(dir.path() / "folder");
  const WholeRead roster = read_whole(dir.path() / "roster");
  EXPECT_EQ(roster.result, OpenResult::kOpened);
  EXPECT_EQ(roster.bytes, "line one\r\nline two");
  EXPECT_EQ(read_whole(dir.path() / "missing").result, OpenResult::kMissing);
  EXPECT_EQ(read_whole(dir.path() / "folder").result, OpenResult::kMissing);
  // A NUL byte would cut the name to "roster".
  const std::string with_nul = (dir.path() / "roster").string() + '\0' + "x";
  InputFile file(disk_files());
  EXPECT_EQ(file.open(with_nul), OpenResult::kMissing);
#ifdef _WIN32
  // A device may also refuse to open at all; either way it is not read.
  for (const char* device : {"CON", "NUL", "AUX", "COM1", "lions/CON"}) {
    EXPECT_NE(file.open(device), OpenResult::kOpened) << device;
  }
#else
  EXPECT_EQ(file.open("/dev/zero"), OpenResult::kMissing);
  const fs::path fifo = dir.path() / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(file.open(fifo.string()), OpenResult::kMissing);  // no wait
#endif
}

// One buffer serves file after file, each read whole however its size
// compares with the buffer's or changes after it opened.
TEST(InputFileTest, ReadsEachFileWholeIntoAReusedBuffer) {
  LeagueDir dir;
  const std::string large(100000, 'x');
  dir.write("large", large);
  dir.write("small", "ab");
  dir.write("empty", "");
  FileBuffer buffer;
  for (const auto& [name, bytes] :
       std::vector<std::pair<std::string, std::string>>{{"large", large},
                                                        {"small", "ab"},
                                                        {"empty", ""},
                                                        {"large", large}}) {
    EXPECT_EQ(
        read_whole_file((dir.path() / name).string(), buffer, disk_files()),
        OpenResult::kOpened);
    EXPECT_EQ(buffer.bytes(), bytes) << name;
  }
  InputFile growing(disk_files());
  ASSERT_EQ(growing.open((dir.path() / "small").string()), OpenResult::kOpened);
  dir.write("small", "ab" + large);
  ASSERT_TRUE(growing.read_all(buffer));
  EXPECT_EQ(buffer.bytes(), "ab" + large);
}

#ifdef _WIN32
// A file that another program holds without sharing is retried for about
// six seconds, as a folder-sync client may hold it, and is then a file that
// cannot be read.
TEST(InputFileTest, RetriesAFileHeldByAnotherProgram) {
  LeagueDir dir;
  dir.write("INFO_lions", "notes");
  const fs::path report = dir.path() / "INFO_lions";
  int holder = -1;
  ASSERT_EQ(_wsopen_s(&holder, report.c_str(), _O_RDONLY | _O_BINARY,
                      _SH_DENYRW, _S_IREAD),
            0);
  EXPECT_EQ(read_whole(report).result, OpenResult::kUnreadable);
  std::thread release([holder] {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    _close(holder);
  });
  const WholeRead read = read_whole(report);
  release.join();
  EXPECT_EQ(read.result, OpenResult::kOpened);
  EXPECT_EQ(read.bytes, "notes");
}
#endif

#ifdef _WIN32
// What the system's calls report of a file that another program holds:
// busy, which the code above them tries again for a while.
TEST(DiskFilesTest, AFileHeldByAnotherProgramIsBusy) {
  LeagueDir dir;
  dir.write("INFO_lions", "old");
  dir.write("new", "new");
  const fs::path report = dir.path() / "INFO_lions";
  int holder = -1;
  ASSERT_EQ(_wsopen_s(&holder, report.c_str(), _O_RDONLY | _O_BINARY,
                      _SH_DENYRW, _S_IREAD),
            0);
  DiskFiles disk;
  FileHandle handle = kNoFile;
  std::uint64_t size = 0;
  EXPECT_EQ(disk.open_regular(report, handle, size), OpenResult::kUnreadable);
  EXPECT_EQ(disk.last_failure(), FileFailure::kBusy);
  EXPECT_FALSE(disk.move_over(dir.path() / "new", report));
  EXPECT_EQ(disk.last_failure(), FileFailure::kBusy);
  _close(holder);
  EXPECT_TRUE(disk.move_over(dir.path() / "new", report));
  EXPECT_EQ(dir.read("INFO_lions"), "new");
}

// A flush that the system refuses is a failed flush: here a file open for
// reading alone, whose data Windows will not write through.
TEST(DiskFilesTest, AFlushTheSystemRefusesFails) {
  LeagueDir dir;
  dir.write("INFO_lions", "old");
  DiskFiles disk;
  FileHandle handle = kNoFile;
  std::uint64_t size = 0;
  ASSERT_EQ(disk.open_regular(dir.path() / "INFO_lions", handle, size),
            OpenResult::kOpened);
  EXPECT_FALSE(disk.flush(handle));
  disk.close_file(handle);
}
#endif

#ifndef _WIN32
// Interruptions reach only the thread that creates files, never a worker.
TEST(WorkerThreadTest, NeverTakesAnInterruption) {
  std::vector<int> blocked;
  start_worker_thread([&blocked] {
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
      blocked.push_back(sigismember(&mask, signal));
    }
  }).join();
  EXPECT_EQ(blocked, (std::vector<int>{1, 1, 1}));
  sigset_t own;
  pthread_sigmask(SIG_BLOCK, nullptr, &own);
  EXPECT_EQ(sigismember(&own, SIGTERM), 0) << "the starting thread's mask";
}

// Under nohup, or in a script's background job, the caller ignores some
// interruptions; the run must too.
TEST(InterruptionTest, LeavesAnIgnoredSignalIgnored) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction before_hup {};
  struct sigaction before_term {};
  sigaction(SIGHUP, &ignore, &before_hup);
  sigaction(SIGTERM, nullptr, &before_term);
  install_interruption_handling();
  struct sigaction hup {};
  struct sigaction term {};
  sigaction(SIGHUP, nullptr, &hup);
  sigaction(SIGTERM, nullptr, &term);
  EXPECT_EQ(hup.sa_handler, SIG_IGN);
  EXPECT_NE(term.sa_handler, SIG_IGN);
  EXPECT_NE(term.sa_handler, SIG_DFL);
  sigaction(SIGHUP, &before_hup, nullptr);
  sigaction(SIGTERM, &before_term, nullptr);
}
#endif

TEST(TemporaryNameTest, MatchesOnlyItsOwnPattern) {
  EXPECT_EQ(temporary_name("4242-0a1b2c3d", 1), "~league-4242-0a1b2c3d-1.tmp");
  EXPECT_EQ(temporary_name("7-ffffffff", 18446744073709551615u),
            "~league-7-ffffffff-18446744073709551615.tmp");
  // This run's names, and an earlier version's (a number alone).
  for (const std::string& name :
       {temporary_name(run_tag(), 3), std::string("~league-1.tmp"),
        std::string("~league-0042.tmp"),
        std::string("~league-12-deadbeef-9.tmp")}) {
    EXPECT_TRUE(is_temporary_name(name)) << name;
  }
  for (const char* name :
       {"~league-.tmp", "~league-1.tmp.bak", "~league-1a.tmp", "league-1.tmp",
        "~INFO_lions.1.tmp", "~league-1.TMP", "x~league-1.tmp", "",
        "~league-12-deadbeef-.tmp", "~league--deadbeef-9.tmp",
        "~league-12-DEADBEEF-9.tmp", "~league-12-deadbee-9.tmp",
        "~league-12-deadbeefa-9.tmp", "~league-12-deadbeef-9-1.tmp"}) {
    EXPECT_FALSE(is_temporary_name(name)) << name;
  }
}

TEST(TemporaryNameTest, TwoRunsNeverShareANamePart) {
  // The process id alone would be shared by two machines' runs.
  EXPECT_NE(run_tag(), run_tag());
  const std::string tag = run_tag();
  EXPECT_EQ(tag.substr(0, tag.find('-')), std::to_string(process_id()));
}

TEST(FileReplacerTest, CreatesOrReplacesTheWholeFile) {
  LeagueDir dir;
  const std::string target = (dir.path() / "INFO_lions").string();
  FileReplacer replacer(disk_files(), never_in_use);
  ASSERT_TRUE(replacer.replace(target, "first\r\n"));
  EXPECT_EQ(dir.files(), (FileMap{{"INFO_lions", "first\r\n"}}));
  ASSERT_TRUE(replacer.replace(target, "second, longer\r\n"));
  ASSERT_TRUE(replacer.replace(target, ""));
  EXPECT_EQ(dir.files(), (FileMap{{"INFO_lions", ""}}));
}

TEST(FileReplacerTest, SkipsTemporaryNamesThatAreTakenOrInUse) {
  LeagueDir dir;
  dir.write("~league-1.tmp", "someone else's");
  const std::string folder = dir.path().string() + "/";
  const auto second_in_use = [&folder](const std::string& name) {
    return name == folder + "~league-2.tmp";
  };
  FileReplacer replacer(disk_files(), second_in_use);
  ASSERT_TRUE(replacer.replace(folder + "INFO_lions", "report"));
  // The third name was free: the replacer did not stop at two.
  EXPECT_EQ(dir.files(), (FileMap{{"INFO_lions", "report"},
                                  {"~league-1.tmp", "someone else's"}}));
  // 99 and more taken names are just as harmless.
  for (int n = 1; n <= 120; ++n) {
    dir.write("~league-" + std::to_string(n) + ".tmp", "taken");
  }
  FileReplacer another(disk_files(), never_in_use);
  ASSERT_TRUE(another.replace(folder + "INFO_lions", "again"));
  EXPECT_EQ(dir.read("INFO_lions"), "again");
  EXPECT_EQ(dir.files().size(), 121u);
}

TEST(FileReplacerTest, FailsWithoutLeavingATemporaryFile) {
  LeagueDir dir;
  fs::create_directory(dir.path() / "INFO_folder");
  dir.write("INFO_folder/kept", "kept");
  FileReplacer replacer(disk_files(), never_in_use);
  EXPECT_FALSE(
      replacer.replace((dir.path() / "INFO_folder").string(), "report"));
  EXPECT_TRUE(dir.files().empty());
  EXPECT_EQ(dir.read("INFO_folder/kept"), "kept");
  EXPECT_FALSE(
      replacer.replace((dir.path() / "missing" / "INFO_x").string(), "report"));
  EXPECT_TRUE(dir.files().empty());
}

#ifndef _WIN32
// Staff may run the tool as root on reports that are theirs: the new
// report stays theirs.
TEST(FileReplacerTest, KeepsTheOwnerAndGroupWhereItMay) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may give a file away";
  LeagueDir dir;
  dir.write("INFO_lions", "old");
  const fs::path report = dir.path() / "INFO_lions";
  ASSERT_EQ(chown(report.c_str(), 65534, 65534), 0);
  FileReplacer replacer(disk_files(), never_in_use);
  ASSERT_TRUE(replacer.replace(report.string(), "new"));
  struct stat status {};
  ASSERT_EQ(stat(report.c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, 65534u);
  EXPECT_EQ(status.st_gid, 65534u);
  EXPECT_EQ(dir.read("INFO_lions"), "new");
}

// What the first new file of a folder got is what the next get: each then
// takes its own old file's permission bits (and, for root, its owner and
// group) where they differ, and only there.
TEST(FileReplacerTest, EachNewFileTakesItsOwnOldFilesModeAndOwner) {
  LeagueDir dir;
  const bool root = geteuid() == 0;
  const uid_t other = root ? 65534 : geteuid();
  const gid_t other_group = root ? 65534 : getegid();
  const struct {
    const char* name;
    mode_t mode;
    uid_t owner;
    gid_t group;
  } olds[] = {
      {"INFO_a", 0644, geteuid(), getegid()},
      {"INFO_b", 0600, other, other_group},
      {"INFO_c", 0644, geteuid(), getegid()},
      {"INFO_d", 0664, geteuid(), other_group},
      {"INFO_e", 0644, other, getegid()},
  };
  const mode_t umask_now = umask(022);
  FileReplacer replacer(disk_files(), never_in_use);
  for (const auto& old : olds) {
    SCOPED_TRACE(old.name);
    dir.write(old.name, "old");
    const fs::path report = dir.path() / old.name;
    ASSERT_EQ(chmod(report.c_str(), old.mode), 0);
    if (root) {
      ASSERT_EQ(chown(report.c_str(), old.owner, old.group), 0);
    }
    ASSERT_TRUE(replacer.replace(report.string(), "new"));
    struct stat status {};
    ASSERT_EQ(stat(report.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, old.mode);
    EXPECT_EQ(status.st_uid, old.owner);
    EXPECT_EQ(status.st_gid, old.group);
  }
  umask(umask_now);
}
#endif

// The disk, counting the looks at an old file before it is replaced.
class ReplaceCountingDisk : public ForwardingFiles {
 public:
  explicit ReplaceCountingDisk(LeagueFiles& disk) : ForwardingFiles(disk) {}
  bool may_replace(const fs::path& target, bool& had_old,
                   KeptFromOld& kept) override {
    ++looks;
    return ForwardingFiles::may_replace(target, had_old, kept);
  }
  int looks = 0;
};

// A caller that read the old file gives the status its read found: the
// old file is not looked at again, the new one takes that status's mode,
// and a status without the owner's write bit leaves the file as it is.
TEST(FileReplacerTest, TakesTheOldFilesStatusFromTheCallersRead) {
  LeagueDir dir;
  dir.write("INFO_lions", "old");
  const std::string report = (dir.path() / "INFO_lions").string();
  fs::permissions(report, fs::perms::owner_read | fs::perms::owner_write);
  FileBuffer read;
  ASSERT_EQ(read_whole_file(report, read, disk_files()), OpenResult::kOpened);
  ReplaceCountingDisk counting(disk_files());
  FileReplacer replacer(counting, never_in_use);
  OpenedStatus status = read.status();
#ifndef _WIN32
  ASSERT_TRUE(status.known);
#endif
  ASSERT_TRUE(replacer.stage(report, "new", status));
  EXPECT_EQ(replacer.commit(), 1u);
  EXPECT_EQ(dir.read("INFO_lions"), "new");
#ifndef _WIN32
  // (Windows keeps no such bits: a file is read-only or not.)
  EXPECT_EQ(fs::status(report).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
#endif
  EXPECT_EQ(counting.looks, status.known ? 0 : 1);
  status.mode &= ~0200u;
  EXPECT_EQ(replacer.stage(report, "again", status), !status.known);
  replacer.commit();
  EXPECT_EQ(dir.read("INFO_lions"), status.known ? "new" : "again");
}

TEST(FileReplacerTest, KeepsAWriteProtectedFileAsItIs) {
  LeagueDir dir;
  dir.write("INFO_lions", "old");
  const fs::path report = dir.path() / "INFO_lions";
  fs::permissions(report, fs::perms::owner_write, fs::perm_options::remove);
  FileReplacer replacer(disk_files(), never_in_use);
  EXPECT_FALSE(replacer.replace(report.string(), "new"));
  EXPECT_EQ(dir.files(), (FileMap{{"INFO_lions", "old"}}));
  fs::permissions(report, fs::perms::owner_write, fs::perm_options::add);
}

#ifdef _WIN32
// On Windows a file that another program holds open cannot be replaced;
// scanners and indexers hold new files for a moment.
TEST(FileReplacerTest, RetriesWhileAnotherHandleHoldsTheReport) {
  LeagueDir dir;
  dir.write("INFO_lions", "old");
  const std::string target = (dir.path() / "INFO_lions").string();
  auto holder = std::make_unique<std::ifstream>(target, std::ios::binary);
  ASSERT_TRUE(holder->is_open());
  FileReplacer replacer(disk_files(), never_in_use);
  EXPECT_FALSE(replacer.replace(target, "new"));
  EXPECT_EQ(dir.files(), (FileMap{{"INFO_lions", "old"}}));

  std::thread release([&holder] {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    holder.reset();
  });
  const bool replaced = replacer.replace(target, "new");
  release.join();
  EXPECT_TRUE(replaced);
  EXPECT_EQ(dir.files(), (FileMap{{"INFO_lions", "new"}}));
}
#endif

// What an interruption (Ctrl+C, SIGTERM, the console window closing) does
// before the process ends while reports are being written.
TEST(InterruptionTest, RemovesTheTemporaryFilesBeingWritten) {
  LeagueDir dir;
  dir.write("~league-7.tmp", "half a report");
  dir.write("~league-8.tmp", "another");
  detail::remove_on_interruption(0, dir.path() / "~league-7.tmp");
  detail::remove_on_interruption(5, dir.path() / "~league-8.tmp");
  // The last slot, and a name longer than most.
  const std::string long_name = "~league-" + std::string(90, '9') + ".tmp";
  dir.write(long_name, "a third");
  detail::remove_on_interruption(detail::kInterruptionSlots - 1,
                                 dir.path() / long_name);
  detail::remove_pending_temporaries();
  EXPECT_TRUE(dir.files().empty());
  dir.write("~league-7.tmp", "a file of our own pattern, not pending");
  detail::remove_pending_temporaries();
  detail::remove_on_interruption(3, dir.path() / "~league-7.tmp");
  detail::remove_on_interruption(3, {});
  detail::remove_pending_temporaries();
  EXPECT_EQ(dir.files().size(), 1u);
}

// Stages "newer" INFO_a, INFO_b and INFO_c, then puts a folder in INFO_b's
// place, which makes its rename fail after the flush.
void stage_a_b_c_with_b_to_fail(const LeagueDir& dir, FileReplacer& replacer) {
  const std::string folder = dir.path().string() + "/";
  ASSERT_TRUE(replacer.stage(folder + "INFO_a", "newer a"));
  ASSERT_TRUE(replacer.stage(folder + "INFO_b", "newer b"));
  ASSERT_TRUE(replacer.stage(folder + "INFO_c", "newer c"));
  fs::remove(dir.path() / "INFO_b");
  fs::create_directory(dir.path() / "INFO_b");
  dir.write("INFO_b/kept", "kept");
}

// Staged files take their targets' places only when committed, in order;
// a failure keeps the ones before it and removes the rest.
TEST(FileReplacerTest, CommitsStagedFilesInOrderUpToTheFirstFailure) {
  LeagueDir dir;
  const std::string folder = dir.path().string() + "/";
  dir.write("INFO_a", "old a");
  dir.write("INFO_c", "old c");
  FileReplacer replacer(disk_files(), never_in_use);
  ASSERT_TRUE(replacer.stage(folder + "INFO_a", "new a"));
  ASSERT_TRUE(replacer.stage(folder + "INFO_b", "new b"));
  EXPECT_EQ(replacer.staged(), 2u);
  EXPECT_EQ(dir.read("INFO_a"), "old a");  // nothing replaced yet
  EXPECT_EQ(replacer.commit(), 2u);
  EXPECT_EQ(replacer.staged(), 0u);
  EXPECT_EQ(
      dir.files(),
      (FileMap{{"INFO_a", "new a"}, {"INFO_b", "new b"}, {"INFO_c", "old c"}}));

  stage_a_b_c_with_b_to_fail(dir, replacer);
  EXPECT_EQ(replacer.commit(), 1u);
  EXPECT_EQ(dir.files(), (FileMap{{"INFO_a", "newer a"}, {"INFO_c", "old c"}}));

  // What is staged and never committed leaves no trace.
  {
    FileReplacer abandoned(disk_files(), never_in_use);
    ASSERT_TRUE(abandoned.stage(folder + "INFO_c", "never"));
  }
  EXPECT_EQ(dir.files(), (FileMap{{"INFO_a", "newer a"}, {"INFO_c", "old c"}}));
}

}  // namespace
}  // namespace league
