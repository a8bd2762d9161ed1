// Runs under a hostile system, through the fault shim (LD_PRELOAD): thread
// starts that fail, flushes and a folder sync that fail, slow flushes, a
// lock that cannot be had;
// and the leftovers of a killed run beside league files named like them.
// Each run ends with its message, every report old or complete-new, no
// note lost, no temporary file left, and a completed run writes what one
// team after another writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/fixtures.h"
#include "support/league_dir.h"

namespace league::testing {
namespace {

#ifdef LEAGUE_FAULT_SHIM
bool is_temporary(const std::string& name) {
  return name.rfind("~league-", 0) == 0;
}

// More teams than one batch of reports holds, so that a full batch
// commits in the background while the next is staged; each with a
// previous report that carries a note.
constexpr int kTeams = 300;

void write_league(const LeagueDir& league) {
  write_league_with_notes(league, kTeams);
}

// What a run without faults leaves.
const FileMap& clean_result() {
  static const FileMap files = [] {
    LeagueDir league;
    write_league(league);
    EXPECT_EQ(league.run().console, console_after("Complete"));
    return league.files();
  }();
  return files;
}

std::string with_shim(const std::string& faults) {
  return "LD_PRELOAD='" LEAGUE_FAULT_SHIM "' " + faults;
}
#endif

TEST(FaultsTest, ThreadsThatCannotStartChangeNothingButTheSpeed) {
#ifndef LEAGUE_FAULT_SHIM
  GTEST_SKIP() << "needs the fault shim (a POSIX build without sanitizers)";
#else
  // None at all; a few, so that some workers and flushers run and others
  // do not.
  for (const char* started : {"0", "3", "40"}) {
    SCOPED_TRACE(started);
    LeagueDir league;
    write_league(league);
    const ToolRun run =
        league.run(with_shim(std::string("LEAGUE_FAIL_THREADS=") + started));
    EXPECT_EQ(run.console, console_after("Complete"));
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(league.files(), clean_result());
  }
#endif
}

TEST(FaultsTest, AFailedFolderSyncIsNoCompleteRun) {
#ifndef LEAGUE_FAULT_SHIM
  GTEST_SKIP() << "needs the fault shim (a POSIX build without sanitizers)";
#else
  LeagueDir league;
  write_league(league);
  const FileMap before = league.files();
  const ToolRun run = league.run(with_shim("LEAGUE_FAIL_FSYNC=1"));
  EXPECT_EQ(run.console,
            console_after("ERROR!! Failed to write report INFO_t0"));
  EXPECT_EQ(run.exit_status, 1);
  // Each report is the old one or the new one, with its note.
  for (const auto& [name, bytes] : league.files()) {
    EXPECT_FALSE(is_temporary(name)) << name;
    EXPECT_TRUE(bytes == before.at(name) || bytes == clean_result().at(name))
        << name;
  }
#endif
}

// The overview's page that cannot be flushed is not written, and the
// overview says so, with status 1: never "Wrote".
TEST(FaultsTest, AnOverviewWhosePageCannotBeFlushedSaysSo) {
#ifndef LEAGUE_FAULT_SHIM
  GTEST_SKIP() << "needs the fault shim (a POSIX build without sanitizers)";
#else
  LeagueDir league;
  write_league(league);
  const FileMap before = league.files();
  const ToolRun overview =
      league.overview("", with_shim("LEAGUE_FAIL_FDATASYNC=1"));
  EXPECT_EQ(overview.exit_status, 1);
  EXPECT_NE(overview.console.find("ERROR!! Failed to write "),
            std::string::npos)
      << overview.console;
  EXPECT_EQ(overview.console.find("Wrote "), std::string::npos)
      << overview.console;
  EXPECT_EQ(league.files(), before);
#endif
}

// A report whose flush fails is not renamed into place, nor is any after
// it; the run names the first, even when a later team stops it too.
TEST(FaultsTest, AFailedFlushStopsEveryRenameAndIsTheMessage) {
#ifndef LEAGUE_FAULT_SHIM
  GTEST_SKIP() << "needs the fault shim (a POSIX build without sanitizers)";
#else
  // The stop after a full batch, and a stop inside the batch, which
  // commits the teams before it first.
  for (const char* teams : {"", "t0\r\nmissing\r\n"}) {
    SCOPED_TRACE(teams);
    LeagueDir league;
    write_league(league);
    league.write("teams.dir", *teams != '\0'
                                  ? std::string(teams)
                                  : league.read("teams.dir") + "missing\r\n");
    const FileMap before = league.files();
    const ToolRun run = league.run(with_shim("LEAGUE_FAIL_FDATASYNC=1"));
    EXPECT_EQ(run.console,
              console_after("ERROR!! Failed to write report INFO_t0"));
    EXPECT_EQ(league.files(), before);
  }
#endif
}

// A file system that cannot sync a folder (EINVAL) has its renames as
// durable as it makes them: the run completes.
TEST(FaultsTest, AFolderThatCannotBeSyncedAtAllStillCompletes) {
#ifndef LEAGUE_FAULT_SHIM
  GTEST_SKIP() << "needs the fault shim (a POSIX build without sanitizers)";
#else
  LeagueDir league;
  write_league(league);
  const ToolRun run = league.run(with_shim("LEAGUE_FAIL_FSYNC=EINVAL"));
  EXPECT_EQ(run.console, console_after("Complete"));
  EXPECT_EQ(league.files(), clean_result());
#endif
}

// A roster that finds no descriptor free is read again once the staged
// reports have given theirs back, whether the limit is known or not; a
// full disk or an exhausted descriptor table met at the flush, at the
// close (as network file systems report a full disk) or when the folder
// is opened for its sync is tried again, as at the write.
TEST(FaultsTest, AShortageOfRoomOrDescriptorsIsTriedAgain) {
#ifndef LEAGUE_FAULT_SHIM
  GTEST_SKIP() << "needs the fault shim (a POSIX build without sanitizers)";
#else
  for (const std::string& faults :
       {std::string("LEAGUE_EMFILE_ONCE=t5"),
        std::string("LEAGUE_HIDE_FILE_LIMIT=1 bash -c 'ulimit -n 24; exec "
                    "\"$0\"'"),
        std::string("LEAGUE_ENOSPC_FDATASYNC_ONCE=1"),
        std::string("LEAGUE_ENOSPC_CLOSE_ONCE=1"),
        std::string("LEAGUE_EMFILE_FOLDER_ONCE=1")}) {
    SCOPED_TRACE(faults);
    LeagueDir league;
    write_league(league);
    const ToolRun run = league.run(with_shim(faults));
    EXPECT_EQ(run.console, console_after("Complete"));
    EXPECT_EQ(league.files(), clean_result());
  }
#endif
}

// On a share that a Windows run holds, the lock file cannot be opened: the
// run waits until it can, and never goes on unlocked.
TEST(FaultsTest, ALockFileHeldOnAShareIsWaitedFor) {
#ifndef LEAGUE_FAULT_SHIM
  GTEST_SKIP() << "needs the fault shim (a POSIX build without sanitizers)";
#else
  LeagueDir league;
  write_league(league);
  const std::filesystem::path held =
      league.path().parent_path() / "windows-run";
  std::ofstream(held).put('x');
  const FileMap before = league.files();
  std::atomic<bool> finished = false;
  ToolRun run;
  std::thread waiting([&] {
    run = league.run(with_shim("LEAGUE_BUSY_WHILE='" + held.string() + "'"));
    finished = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_FALSE(finished);
  EXPECT_EQ(league.files(), before);
  std::filesystem::remove(held);
  waiting.join();
  EXPECT_EQ(run.console, kWaitingLine + console_after("Complete"));
#endif
}

// A lock file that is not the run's own any more when it ends (removed and
// made again by hand meanwhile) is another's, and stays.
TEST(FaultsTest, ALockFileMadeAgainDuringTheRunIsNotRemoved) {
#ifndef LEAGUE_FAULT_SHIM
  GTEST_SKIP() << "needs the fault shim (a POSIX build without sanitizers)";
#else
  LeagueDir league;
  write_league(league);
  const std::filesystem::path lock = league.path() / "~league.lock";
  std::thread run([&] {
    // Slow flushes keep the run going for about a second.
    league.run(with_shim("LEAGUE_SLOW_FDATASYNC_MS=200"));
  });
  for (int wait = 0; wait < 200 && !std::filesystem::exists(lock); ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(std::filesystem::remove(lock));
  std::ofstream made_again(lock);
  made_again.close();
  run.join();
  EXPECT_TRUE(std::filesystem::exists(lock));
#endif
}

// Every report is on the disk before its rename, and its folder is synced
// after the last: flushes slowed down return before any rename.
TEST(FaultsTest, EachRenameWaitsForItsFlushAndTheFolderSyncForTheRenames) {
#ifndef LEAGUE_FAULT_SHIM
  GTEST_SKIP() << "needs the fault shim (a POSIX build without sanitizers)";
#else
  LeagueDir league;
  write_league(league);
  const std::filesystem::path log = league.path().parent_path() / "calls.log";
  const ToolRun run = league.run(with_shim(
      "LEAGUE_SLOW_FDATASYNC_MS=100 LEAGUE_CALL_LOG='" + log.string() + "'"));
  EXPECT_EQ(run.console, console_after("Complete"));
  std::ifstream in(log);
  std::set<std::string> flushed;
  std::size_t renamed = 0;
  bool synced_after_rename = false;
  for (std::string what, name; in >> what >> name;) {
    if (what == "flushed") flushed.insert(name);
    if (what == "renamed") {
      EXPECT_TRUE(flushed.contains(name)) << name << " renamed unflushed";
      ++renamed;
      synced_after_rename = false;
    }
    if (what == "synced" && name == league.path().string()) {
      synced_after_rename = true;
    }
  }
  EXPECT_EQ(renamed, static_cast<std::size_t>(kTeams));
  EXPECT_TRUE(synced_after_rename);
#endif
}

// A read that fails half-way is no end of the file: that file's message,
// and its team's report and the later ones untouched.
TEST(FaultsTest, AReadThatFailsHalfWayStopsTheRunAtItsFile) {
#ifndef LEAGUE_FAULT_SHIM
  GTEST_SKIP() << "needs the fault shim (a POSIX build without sanitizers)";
#else
  const struct {
    const char* file;
    const char* message;
    int first_old;  // the first team whose report stays as it was
  } kCases[] = {
      {"teams.dir", "ERROR!! Failed to open file teams.dir", 0},
      {"value_settings.dat", "ERROR!! Failed to open file values_settings.dat",
       0},
      {"t5", "ERROR!! Failed to open roster t5", 5},
      {"INFO_t7", "ERROR!! Failed to read report INFO_t7", 7},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.file);
    LeagueDir league;
    write_league(league);
    const FileMap before = league.files();
    const ToolRun run =
        league.run(with_shim(std::string("LEAGUE_FAIL_READ=") + c.file));
    EXPECT_EQ(run.console, console_after(c.message));
    for (int team = 0; team < kTeams; ++team) {
      const std::string report = "INFO_t" + std::to_string(team);
      const FileMap& expected = team < c.first_old ? clean_result() : before;
      EXPECT_EQ(league.read(report), expected.at(report)) << report;
    }
  }
#endif
}

// A listing of the league folder that cannot be opened, or whose read or
// folder's status fails, tells nothing: each name is looked at, and a roster
// that leads to an earlier team's report still waits for it to be written.
TEST(FaultsTest, ALeagueFolderThatCannotBeListedIsLookedAtNameByName) {
#ifndef LEAGUE_FAULT_SHIM
  GTEST_SKIP() << "needs the fault shim (a POSIX build without sanitizers)";
#else
  // The second team's report is a link to the first team's: it is
  // written after it, and its old report is the first team's new one.
  const auto league_of_two = [](const LeagueDir& league) {
    write_league_with_notes(league, 2);
    EXPECT_EQ(league.run_with("").console, console_after("Complete"));
    std::filesystem::remove(league.path() / "INFO_t1");
    std::filesystem::create_symlink("INFO_t0", league.path() / "INFO_t1");
    league.write("value_settings.dat", settings_with_second_skill(333));
  };
  LeagueDir clean;
  league_of_two(clean);
  const std::string ran = clean.run_with("").console;
  const FileMap after = reports_of(clean);
  clean.run_with("--undo");
  const FileMap undone = reports_of(clean);
  for (const char* failure : {"open", "read", "status"}) {
    SCOPED_TRACE(failure);
    LeagueDir league;
    league_of_two(league);
    const ToolRun run =
        league.run(with_shim(std::string("LEAGUE_FAIL_LISTING=") + failure));
    EXPECT_EQ(run.console, ran);
    EXPECT_EQ(reports_of(league), after);
    league.run_with("--undo");
    EXPECT_EQ(reports_of(league), undone);
  }
#endif
}

// Where the file system keeps no locks, the run holds the folder by its
// lock file made exclusively: no other run is at work, and a killed run's
// leftover goes.
TEST(FaultsTest, WithoutLocksTheExclusiveLockFileLetsTheRunRemoveLeftovers) {
#ifndef LEAGUE_FAULT_SHIM
  GTEST_SKIP() << "needs the fault shim (a POSIX build without sanitizers)";
#else
  LeagueDir league;
  write_league(league);
  league.write("~league-7.tmp", "a killed run's report, half written");
  const ToolRun run = league.run(with_shim("LEAGUE_FAIL_FLOCK=1"));
  EXPECT_EQ(run.console, console_after("Complete"));
  EXPECT_FALSE(league.exists("~league-7.tmp"));
  EXPECT_FALSE(league.exists("~league.lock"));
#endif
}

// Few file descriptors, as a low limit or a parent that passed on many
// leaves them: the staged reports hold descriptors that one team after
// another would not, so the run commits them and goes on.
TEST(FaultsTest, FewDescriptorsStillCompleteTheRun) {
#ifndef LEAGUE_FAULT_SHIM
  GTEST_SKIP() << "needs a POSIX build without sanitizers, for ulimit -n";
#else
  const std::string inherit_290 =
      "bash -c 'for i in $(seq 10 300); do eval \"exec $i</dev/null\"; "
      "done; ulimit -n 600; exec \"$0\"' ";
  // The limit is set inside a shell whose standard streams are open
  // already; the test program may pass on descriptors of its own too.
  const auto limit_of = [](int most) {
    return "bash -c 'ulimit -n " + std::to_string(most) + "; exec \"$0\"' ";
  };
  // A soft limit below a higher hard one is the one that counts.
  const std::string soft_200 =
      "bash -c 'ulimit -Sn 200; ulimit -Hn 4096; exec \"$0\"' ";
  for (const std::string& limit :
       {limit_of(7), limit_of(9), limit_of(30), inherit_290, soft_200}) {
    SCOPED_TRACE(limit);
    LeagueDir league;
    write_league(league);
    const ToolRun run = league.run(limit);
    EXPECT_EQ(run.console, console_after("Complete"));
    EXPECT_EQ(league.files(), clean_result());
  }
#endif
}

// A nearly full disk, where one team after another completes: reports
// staged together take room that they give back once committed.
TEST(FaultsTest, ANearlyFullDiskStillCompletesTheRun) {
#ifndef LEAGUE_FAULT_SHIM
  GTEST_SKIP() << "needs a POSIX build without sanitizers";
#else
  LeagueDir league;
  const SmallDisk disk(league, "size=4m");
  if (!disk.mounted())
    GTEST_SKIP() << "needs to mount a small file system (root)";
  // An earlier run kept its replaced reports, and the league keeps one
  // run only: the room that run's generation takes is what this run's
  // kept reports need, since the old reports it replaces stay on the disk
  // in previous-reports.
  write_league(league);
  ASSERT_EQ(league.run().console, console_after("Complete"));
  write_league(league);
  league.write("previous-reports/runs-kept.txt", "1\r\n");
  // Fill the disk up to about 100 KB, room for some 25 staged reports of
  // a page each and not for a batch of them.
  const auto space = std::filesystem::space(league.path());
  constexpr std::uintmax_t kLeftFree = std::uintmax_t{100} * 1024;
  std::string filler;
  filler.resize(space.available - kLeftFree, 'f');
  league.write("filler", filler);
  const ToolRun run = league.run();
  EXPECT_EQ(run.console, console_after("Complete"));
  FileMap after = league.files();
  after.erase("filler");
  EXPECT_EQ(after, clean_result());
#endif
}

// Memory runs out while a roster is read: the run ends with its message,
// and nothing of it stays behind.
TEST(FaultsTest, RunningOutOfMemoryEndsTheRunWithItsMessage) {
#ifndef LEAGUE_FAULT_SHIM
  GTEST_SKIP() << "needs a POSIX build without sanitizers, for ulimit -v";
#else
  LeagueDir league;
  write_league(league);
  // A roster of 60 MB in a process allowed 40 MB.
  std::string huge = league.read("t1");
  huge.resize(huge.size() + 60'000'000, 'x');
  league.write("t1", huge);
  const FileMap before = league.files();
  const ToolRun run = league.run("ulimit -v 40000;");
  EXPECT_EQ(run.console,
            console_after("ERROR!! The run stopped unexpectedly (out of "
                          "memory): every report is as it was or complete; "
                          "run it again"));
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(league.files(), before);
#endif
}

// Every allocation of a run may be the one that fails: whichever it is,
// the run ends with a message of its own and the pause (never an abort),
// leaves no temporary file and no lock file, and every report is the old
// one or the new one.
TEST(FaultsTest, AnAllocationThatFailsAnywhereEndsWithAMessage) {
#ifndef LEAGUE_FAULT_SHIM
  GTEST_SKIP() << "needs the fault shim (a POSIX build without sanitizers)";
#else
  LeagueDir league;
  write_league(league);
  const FileMap before = league.files();
  const std::filesystem::path count_file =
      league.path().parent_path() / "mallocs";
  league.run(with_shim("LEAGUE_MALLOC_COUNT='" + count_file.string() + "'"));
  long mallocs = 0;
  std::ifstream(count_file) >> mallocs;
  ASSERT_GT(mallocs, 300) << "the shim counted no allocation";
  // The first few hundred one by one (the lock, the team list, the
  // settings, the first teams), then a few hundred spread over the rest.
  std::vector<long> failing;
  for (long n = 1; n <= 300; ++n) failing.push_back(n);
  for (long n = 301; n <= mallocs; n += std::max(1L, mallocs / 300)) {
    failing.push_back(n);
  }
  int out_of_memory = 0;
  for (long n : failing) {
    SCOPED_TRACE("allocation " + std::to_string(n) + " of " +
                 std::to_string(mallocs));
    const ToolRun run =
        league.run(with_shim("LEAGUE_FAIL_MALLOC=" + std::to_string(n) + " "));
    EXPECT_EQ(run.exit_status, 1);
    const std::string end = console_after("");
    ASSERT_TRUE(run.console.ends_with(end)) << run.console;
    const std::string message =
        run.console.substr(0, run.console.size() - end.size());
    EXPECT_TRUE(message == "Complete" || message.starts_with("ERROR!! "))
        << message;
    if (message.find("out of memory") != std::string::npos) ++out_of_memory;
    for (const auto& [name, bytes] : league.files()) {
      ASSERT_FALSE(is_temporary(name)) << name;
      ASSERT_NE(name, "~league.lock");
      ASSERT_TRUE(bytes == before.at(name) || bytes == clean_result().at(name))
          << name;
    }
  }
  EXPECT_GT(out_of_memory, 0) << "no failed allocation was met";
#endif
}

// The same for --undo and --redo over the history: whichever allocation
// fails, each ends with a message of its own, every report is the one
// before the run or the one after it, and the next --undo or --redo goes
// on from there.
TEST(FaultsTest, AnAllocationThatFailsAnywhereInAnUndoLosesNothing) {
#ifndef LEAGUE_FAULT_SHIM
  GTEST_SKIP() << "needs the fault shim (a POSIX build without sanitizers)";
#else
  LeagueDir league;
  write_league(league);
  const FileMap before = league.files();
  ASSERT_EQ(league.run_with("").console, console_after("Complete"));
  const FileMap after = league.files();
  const auto with_faults = [](const std::string& faults,
                              const std::string& command) {
    return "sh -c '" + with_shim(faults) + " exec \"$0\" " + command + "' ";
  };
  const std::filesystem::path count_file =
      league.path().parent_path() / "mallocs";
  league.run(with_faults("LEAGUE_MALLOC_COUNT=\"" + count_file.string() + "\"",
                         "--undo"));
  long mallocs = 0;
  std::ifstream(count_file) >> mallocs;
  ASSERT_GT(mallocs, 100) << "the shim counted no allocation";
  ASSERT_EQ(league.files(), before);
  ASSERT_EQ(league.run_with("--redo").exit_status, 1);
  ASSERT_EQ(league.files(), after);
  int out_of_memory = 0;
  for (long n = 1; n <= mallocs; n += std::max(1L, mallocs / 200)) {
    SCOPED_TRACE("allocation " + std::to_string(n) + " of " +
                 std::to_string(mallocs));
    const ToolRun undo = league.run(
        with_faults("LEAGUE_FAIL_MALLOC=" + std::to_string(n), "--undo"));
    const std::string end = console_after("");
    ASSERT_TRUE(undo.console.ends_with(end)) << undo.console;
    EXPECT_TRUE(undo.console.starts_with("Put back ") ||
                undo.console.starts_with("ERROR!! ") ||
                undo.console.starts_with("The --undo or --redo"))
        << undo.console;
    if (undo.console.find("out of memory") != std::string::npos) {
      ++out_of_memory;
    }
    for (const auto& [name, bytes] : league.files()) {
      ASSERT_NE(name, "~league.lock");
      ASSERT_TRUE(bytes == before.at(name) || bytes == after.at(name)) << name;
    }
    // Back to the reports after the run, by the commands an official has.
    for (int step = 0; step < 3 && league.files() != after; ++step) {
      league.run_with(league.files() == before ? "--redo" : "--undo");
    }
    ASSERT_EQ(league.files(), after);
  }
  EXPECT_GT(out_of_memory, 0) << "no failed allocation was met";
#endif
}

// The checker and the overview likewise: a failed allocation ends each
// with its message (the overview's page is then the old one or none), and
// the overview leaves no temporary file and no lock file.
TEST(FaultsTest, AnAllocationThatFailsInTheCheckerOrTheOverview) {
#ifndef LEAGUE_FAULT_SHIM
  GTEST_SKIP() << "needs the fault shim (a POSIX build without sanitizers)";
#else
  for (const std::string& tool :
       {checker_executable() + " .", overview_executable() + " ."}) {
    SCOPED_TRACE(tool);
    LeagueDir league;
    write_league(league);
    const FileMap before = league.files();
    // The tool in place of the run: the run's path, which the shell gets
    // as $0, is left unused. The shell itself runs without the shim.
    const auto with_fault = [&tool](const std::string& fault) {
      std::string command =
          "bash -c 'export LD_PRELOAD=\"" LEAGUE_FAULT_SHIM "\" ";
      command += fault;
      command += "; exec ";
      command += tool;
      command += "' ";
      return command;
    };
    const std::filesystem::path count_file =
        league.path().parent_path() / "mallocs";
    league.run(with_fault("LEAGUE_MALLOC_COUNT='" + count_file.string() + "'"));
    long mallocs = 0;
    std::ifstream(count_file) >> mallocs;
    ASSERT_GT(mallocs, 100) << "the shim counted no allocation";
    int out_of_memory = 0;
    for (long n = 1; n <= mallocs; n += std::max(1L, mallocs / 400)) {
      SCOPED_TRACE("allocation " + std::to_string(n));
      const ToolRun run =
          league.run(with_fault("LEAGUE_FAIL_MALLOC=" + std::to_string(n)));
      EXPECT_TRUE(run.exit_status == 0 || run.exit_status == 1)
          << run.exit_status << ": " << run.console;
      if (run.console.find("ERROR!! The run stopped unexpectedly (out of "
                           "memory)") != std::string::npos) {
        ++out_of_memory;
      }
      FileMap after = league.files();
      const auto page = after.find("league-overview.html");
      if (page != after.end()) {
        EXPECT_TRUE(page->second.ends_with("</html>\n")) << "half a page";
        after.erase(page);
      }
      ASSERT_EQ(after, before);
    }
    EXPECT_GT(out_of_memory, 0) << "no failed allocation was met";
  }
#endif
}

// The clean-up of a killed run's leftovers, with league files named like
// them: kept, however the team list spells their names.
TEST(FaultsTest, TheCleanUpNeverRemovesALeagueFile) {
  const std::string roster = roster_file({{"Ana"}});
  LeagueDir league;
  // On Linux the reports of these rosters cannot be written (INFO_sub and
  // INFO_. are no folders), so the runs stop; the rosters must stay.
  std::filesystem::create_directory(league.path() / "sub");
  league.write("~league-2.tmp", roster);
  league.write("~league-3.tmp", roster);
  league.write("~league-9.tmp", "a killed run's leftover");
  league.write("value_settings.dat", settings_file());
#ifndef _WIN32
  // A sub/.. spelling; a roster that is a link to a file of ours.
  std::filesystem::create_symlink("~league-3.tmp", league.path() / "alias");
  league.write("teams.dir", "alias\r\nsub/../~league-2.tmp\r\n");
#else
  // Other capitals name the same file. (Windows resolves "sub/.." in the
  // name alone, so there the report of sub/../~league-2.tmp is the roster
  // itself, as one team after another would write it.)
  league.write("teams.dir", "~League-2.tmp\r\n");
#endif
  league.run();
  EXPECT_EQ(league.read("~league-2.tmp"), roster);
#ifndef _WIN32
  EXPECT_EQ(league.read("~league-3.tmp"), roster);
#endif
  EXPECT_FALSE(league.exists("~league-9.tmp"));

  league.write("teams.dir", "./~league-1.tmp\r\n");
  league.write("~league-1.tmp", roster);
  league.write("~league-9.tmp", "a killed run's leftover");
  league.run();
  EXPECT_EQ(league.read("~league-1.tmp"), roster);
  EXPECT_FALSE(league.exists("~league-9.tmp"));
}

// A killed run leaves its temporary files beside the reports it was
// replacing, in whatever folder: the next run removes them there too, but
// only inside the league's folder, which its lock holds.
TEST(FaultsTest, TheCleanUpReachesEveryReportFolderOfTheLeague) {
  LeagueDir league;
  const std::filesystem::path outside = league.path() / ".." / "outside";
  std::filesystem::create_directory(outside);
  std::filesystem::create_directory(league.path() / "sub");
  std::filesystem::create_directory(league.path() / "INFO_sub");
  league.write("value_settings.dat", settings_file());
  league.write("sub/cubs", roster_file({{"Cy"}}));
  league.write("INFO_sub/~league-5.tmp", "a killed run's leftover");
  std::string teams = "sub/cubs\r\n";
#ifndef _WIN32
  std::filesystem::create_directory(league.path() / "data");
  league.write("lions", roster_file({{"Ana"}}));
  league.write("data/INFO_lions", "old report");
  std::filesystem::create_symlink("data/INFO_lions",
                                  league.path() / "INFO_lions");
  league.write("data/~league-3.tmp", "a killed run's leftover");
  league.write("bears", roster_file({{"Bo"}}));
  std::ofstream(outside / "INFO_bears") << "old report";
  std::ofstream(outside / "~league-4.tmp") << "another league's";
  std::filesystem::create_symlink(outside / "INFO_bears",
                                  league.path() / "INFO_bears");
  teams += "lions\r\nbears\r\n";
#endif
  league.write("teams.dir", teams);
  EXPECT_EQ(league.run().console, console_after("Complete"));
  EXPECT_FALSE(league.exists("INFO_sub/~league-5.tmp"));
#ifndef _WIN32
  EXPECT_FALSE(league.exists("data/~league-3.tmp"));
  EXPECT_TRUE(std::filesystem::exists(outside / "~league-4.tmp"));
#endif
  std::filesystem::remove_all(outside);
}

}  // namespace
}  // namespace league::testing
