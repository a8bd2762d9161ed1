// Every error path of the run, with the fault put into the league's files
// through FaultyFiles over this system's disk: the same cases on Linux and
// under Windows. The run prepares its teams itself here, one after
// another, so that the Nth call of a kind is always the same file's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/faulty_files.h"
#include "files/league_files.h"
#include "files/memory_files.h"
#include "messages/messages.h"
#include "run/run.h"
#include "support/fixtures.h"
#include "support/history.h"
#include "support/in_folder.h"
#include "support/league_dir.h"

namespace league {
namespace {

using testing::FileMap;
using testing::InFolder;
using testing::LeagueDir;

constexpr int kTeams = 3;

// The last line of a run's message: "Complete", or the stop.
std::string last_line(const std::string& message) {
  return message.substr(message.rfind('\n') + 1);
}

// What is left in the league folder but the league's own files and the
// kept folder: temporary files, a lock file.
std::vector<std::string> leftovers(const LeagueDir& league) {
  std::vector<std::string> left;
  for (const auto& [name, bytes] : league.files()) {
    const bool league_file = name == "teams.dir" ||
                             name == "value_settings.dat" ||
                             name.starts_with("t") || name.starts_with("INFO_");
    if (!league_file && !name.starts_with(std::string(kKeptFolder) + "/")) {
      left.push_back(name);
    }
  }
  return left;
}

struct RunFault {
  const char* what;
  void (*plan)(FaultyFiles&);
  std::string message;  // the run's last line
  int replaced;         // how many of t0, t1, t2 get their new report
};

// The order of the calls: teams.dir is opened first, then the settings,
// then each team's roster and previous report (opens 3 to 8, each file
// read by two reads, the second at its end, and closed); then each team's
// new report is made and written (t0 first), flushed and closed, and
// renamed into place.
const RunFault kRunFaults[] = {
    {"no fault", [](FaultyFiles&) {}, "Complete", 3},
    {"teams.dir cannot be opened",
     [](FaultyFiles& f) { f.fail(FileCall::kOpen, 1, FileFailure::kOther); },
     team_list_missing(), 0},
    {"teams.dir fails half way",
     [](FaultyFiles& f) { f.fail(FileCall::kRead, 1, FileFailure::kOther); },
     team_list_missing(), 0},
    {"the settings cannot be opened",
     [](FaultyFiles& f) { f.fail(FileCall::kOpen, 2, FileFailure::kOther); },
     settings_missing(), 0},
    {"t1's roster cannot be opened",
     [](FaultyFiles& f) { f.fail(FileCall::kOpen, 5, FileFailure::kOther); },
     roster_missing("t1"), 1},
    {"t1's previous report cannot be opened",
     [](FaultyFiles& f) { f.fail(FileCall::kOpen, 6, FileFailure::kOther); },
     report_unreadable("INFO_t1"), 1},
    {"t1's previous report fails half way",
     [](FaultyFiles& f) { f.fail(FileCall::kRead, 6, FileFailure::kOther); },
     report_unreadable("INFO_t1"), 1},
    {"no descriptor for t1's roster, once",
     [](FaultyFiles& f) {
       f.fail(FileCall::kOpen, 5, FileFailure::kNoDescriptor);
     },
     "Complete", 3},
    {"no descriptor for t1's previous report, once",
     [](FaultyFiles& f) {
       f.fail(FileCall::kOpen, 6, FileFailure::kNoDescriptor);
     },
     "Complete", 3},
    {"t1's new report cannot be made",
     [](FaultyFiles& f) { f.fail(FileCall::kCreate, 2, FileFailure::kOther); },
     report_unwritable("INFO_t1"), 1},
    {"no room for t1's new report, once",
     [](FaultyFiles& f) { f.fail(FileCall::kCreate, 2, FileFailure::kNoRoom); },
     "Complete", 3},
    {"t1's new report cannot be written",
     [](FaultyFiles& f) { f.fail(FileCall::kWrite, 2, FileFailure::kOther); },
     report_unwritable("INFO_t1"), 1},
    {"t1's new report is written short",
     [](FaultyFiles& f) {
       f.shorten(FileCall::kWrite, 2, FileFailure::kOther);
     },
     report_unwritable("INFO_t1"), 1},
    {"no flush succeeds",
     [](FaultyFiles& f) {
       f.fail(FileCall::kFlush, 1, FileFailure::kOther, 100);
     },
     report_unwritable("INFO_t0"), 0},
    {"no room for the flushes, once",
     [](FaultyFiles& f) {
       f.fail(FileCall::kFlush, 1, FileFailure::kNoRoom, 4);
     },
     "Complete", 3},
    // A network share tells of a failed write at the close.
    {"t1's new report fails at its close",
     [](FaultyFiles& f) { f.fail(FileCall::kClose, 10, FileFailure::kOther); },
     report_unwritable("INFO_t1"), 1},
    {"t1's new report cannot be renamed",
     [](FaultyFiles& f) { f.fail(FileCall::kRename, 2, FileFailure::kOther); },
     report_unwritable("INFO_t1"), 1},
    // Another program (a virus scanner) holds the report for a moment.
    {"t1's report is held for a moment",
     [](FaultyFiles& f) {
       f.fail(FileCall::kRename, 2, FileFailure::kBusy, 3);
     },
     "Complete", 3},
    {"t1's report is held for good",
     [](FaultyFiles& f) {
       f.fail(FileCall::kRename, 2, FileFailure::kBusy, 100);
     },
     report_unwritable("INFO_t1"), 1},
    {"the folder cannot be locked",
     [](FaultyFiles& f) { f.fail(FileCall::kLock, 1, FileFailure::kNoRoom); },
     lock_refused(LockFailure::kNoRoom), 0},
    {"no folder can be synced",
     [](FaultyFiles& f) {
       f.fail(FileCall::kSyncFolder, 1, FileFailure::kOther, 100);
     },
     report_unwritable("INFO_t0"), 0},
    {"the kept folder cannot be made",
     [](FaultyFiles& f) {
       f.fail(FileCall::kMakeFolder, 1, FileFailure::kOther);
     },
     kept_report_failed("INFO_t0"), 0},
    {"no room for the kept folder, once",
     [](FaultyFiles& f) {
       f.fail(FileCall::kMakeFolder, 1, FileFailure::kNoRoom);
     },
     "Complete", 3},
    // The old reports are linked on the flushes' threads, in any order.
    {"no old report can be kept",
     [](FaultyFiles& f) {
       f.fail(FileCall::kLink, 1, FileFailure::kOther, 100);
     },
     kept_report_failed("INFO_t0"), 0},
};

TEST(RunFaultsTest, EachFaultEndsTheRunWithItsMessageAndNothingHalfDone) {
  LeagueDir clean;
  write_league_with_notes(clean, kTeams);
  const FileMap old_reports = reports_of(clean);
  {
    const InFolder in_folder(clean.path());
    DiskFiles disk;
    ASSERT_EQ(last_line(run_league(disk, 0)), "Complete");
  }
  const FileMap new_reports = reports_of(clean);

  for (const RunFault& fault : kRunFaults) {
    SCOPED_TRACE(fault.what);
    LeagueDir league;
    write_league_with_notes(league, kTeams);
    std::string message;
    {
      const InFolder in_folder(league.path());
      DiskFiles disk;
      FaultyFiles files(disk);
      fault.plan(files);
      message = run_league(files, 0);
    }
    EXPECT_EQ(last_line(message), fault.message);
    const FileMap reports = reports_of(league);
    for (int i = 0; i < kTeams; ++i) {
      const std::string name = "INFO_t" + std::to_string(i);
      EXPECT_EQ(reports.at(name),
                (i < fault.replaced ? new_reports : old_reports).at(name))
          << name;
      // Every report replaced has its old one kept.
      EXPECT_EQ(league.exists(testing::newest_generation(league) + "/" + name),
                i < fault.replaced)
          << name;
    }
    EXPECT_EQ(leftovers(league), std::vector<std::string>{});
  }
}

// With the workers that prepare teams ahead, a fault in what only the
// run's own thread does ends the run the same way.
TEST(RunFaultsTest, WorkersChangeNoOutcome) {
  for (const RunFault& fault : kRunFaults) {
    const std::string what = fault.what;
    if (what.find("roster") != std::string::npos ||
        what.find("previous report") != std::string::npos) {
      continue;  // the workers' reads come in any order
    }
    SCOPED_TRACE(fault.what);
    LeagueDir league;
    write_league_with_notes(league, kTeams);
    const InFolder in_folder(league.path());
    DiskFiles disk;
    FaultyFiles files(disk);
    fault.plan(files);
    EXPECT_EQ(last_line(run_league(files, 4)), fault.message);
  }
}

// A league in memory is locked in memory: a run over it takes no lock in
// the working folder, where a folder in the lock file's place would stop
// a run on the disk, and a second lock of that league waits for the run.
TEST(RunFaultsTest, ALeagueInMemoryTakesNoLockOnTheDisk) {
  LeagueDir folder;
  std::filesystem::create_directory(folder.path() / "~league.lock");
  const InFolder in_folder(folder.path());
  MemoryFiles memory;
  memory.files["teams.dir"] = "lions\r\n";
  memory.files["value_settings.dat"] = testing::settings_file();
  memory.files["lions"] = testing::roster_file({{"Ana", 20}, {"Bo", 30}});
  FaultyFiles faulty(memory);
  EXPECT_EQ(last_line(run_league(faulty, 0)), "Complete");
  EXPECT_TRUE(memory.files.contains("INFO_lions"));
  EXPECT_EQ(faulty.calls(FileCall::kLock), 1u);
  DiskFiles disk;
  EXPECT_EQ(RunLock(disk).failure(), LockFailure::kNotAFile);
}

}  // namespace
}  // namespace league
