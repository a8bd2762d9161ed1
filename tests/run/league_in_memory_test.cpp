// A whole league in memory: the run, --undo, --redo and --history over
// MemoryFiles, its lock, its clock and its time zone included, write the
// same bytes as the run on the disk and touch nothing of the disk; and the
// same through FaultyFiles over memory, where a fault ends a command with
// its message and leaves the league for the next one.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "files/faulty_files.h"
#include "files/forwarding_files.h"
#include "files/league_files.h"
#include "files/memory_files.h"
#include "messages/messages.h"
#include "run/run.h"
#include "run/undo.h"
#include "support/fixtures.h"
#include "support/in_folder.h"
#include "support/league_dir.h"

namespace league {
namespace {

using testing::FileMap;
using testing::InFolder;
using testing::LeagueDir;

constexpr int kTeams = 4;

// 2027-01-04 18:30 in UTC; 20:00 in the league's zone, 90 minutes ahead.
constexpr std::int64_t kRunTime = 1799087400;
constexpr int kZone = 90;
constexpr const char* kRunFolder = "previous-reports/run-0001_2027-01-04_20-00";

std::string last_line(const std::string& message) {
  return message.substr(message.rfind('\n') + 1);
}

FileMap reports_in(const FileMap& files, const std::string& folder) {
  FileMap reports;
  for (int i = 0; i < kTeams; ++i) {
    const std::string name = "INFO_t" + std::to_string(i);
    const auto found = files.find(folder + name);
    reports[name] = found == files.end() ? "(none)" : found->second;
  }
  return reports;
}

// Settings under which every report differs from the one before.
std::string changed_settings() {
  std::string settings = testing::settings_file();
  settings.replace(settings.find("300"), 3, "420");
  return settings;
}

// The league of kTeams teams with notes, on the disk and as a copy in
// memory, with the memory's clock and zone set; the process works in an
// empty folder of its own, which a command over memory must leave empty.
class LeagueInMemoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::write_league_with_notes(disk_league_, kTeams);
    disk_league_.write("value_settings.dat", changed_settings());
    memory_.files = disk_league_.files();
    memory_.clock = kRunTime;
    memory_.minutes_from_utc = kZone;
    before_ = reports_in(memory_.files, "");
  }

  // The reports the run writes on the disk, from the same files.
  FileMap reports_run_on_disk() {
    const InFolder in_league(disk_league_.path());
    DiskFiles disk;
    EXPECT_EQ(last_line(run_league(disk, 0)), "Complete");
    return reports_in(disk_league_.files(), "");
  }

  LeagueDir disk_league_;
  LeagueDir working_folder_;
  MemoryFiles memory_;
  FileMap before_;
};

TEST_F(LeagueInMemoryTest, RunUndoAndRedoWriteWhatTheDiskWouldAndNothingThere) {
  const FileMap after = reports_run_on_disk();
  ASSERT_NE(after, before_);
  const InFolder in_working_folder(working_folder_.path());
  // Named as a temporary file that a killed run left: one on the disk is
  // none of the league's in memory.
  const FileMap on_disk = {{"~league-1.tmp", "not the league's"}};
  working_folder_.write("~league-1.tmp", "not the league's");

  EXPECT_EQ(last_line(run_league(memory_, 2)), "Complete");
  EXPECT_EQ(reports_in(memory_.files, ""), after);
  // The run keeps the reports it replaced under the time of the memory's
  // clock in its zone.
  EXPECT_EQ(reports_in(memory_.files, std::string(kRunFolder) + "/"), before_);
  EXPECT_NE(league_history(memory_).find("2027-01-04 20:00"), std::string::npos)
      << league_history(memory_);

  const std::string undone = undo_league(memory_);

  EXPECT_NE(undone.find("Put back 4 reports"), std::string::npos) << undone;
  EXPECT_EQ(reports_in(memory_.files, ""), before_);
  EXPECT_EQ(reports_in(memory_.files, std::string(kRunFolder) + "/"), after);

  const std::string redone = redo_league(memory_);
  EXPECT_EQ(last_line(redone).rfind("ERROR", 0), std::string::npos) << redone;
  EXPECT_EQ(reports_in(memory_.files, ""), after);
  EXPECT_EQ(reports_in(memory_.files, std::string(kRunFolder) + "/"), before_);

  // No lock file, no temporary file, no kept folder on the disk.
  EXPECT_EQ(working_folder_.files(), on_disk);
}

// Tells when a lock of the inner files has to wait for another.
class WaitWatch : public ForwardingFiles {
 public:
  using ForwardingFiles::ForwardingFiles;
  LockFailure lock_folder(const std::function<void()>& on_wait,
                          FolderLock& lock) override {
    return inner().lock_folder(
        [this, &on_wait] {
          on_wait();
          waiting_.set_value();
        },
        lock);
  }
  std::future<void> waiting() { return waiting_.get_future(); }

 private:
  std::promise<void> waiting_;
};

// The run waits for a lock of the league in memory, and writes only once
// it is let go.
TEST_F(LeagueInMemoryTest, TheRunWaitsForTheLeaguesLockInMemory) {
  const InFolder in_working_folder(working_folder_.path());
  WaitWatch watched(memory_);
  std::future<void> waiting = watched.waiting();
  std::string message;
  std::thread run;
  {
    const RunLock other_run(memory_);
    ASSERT_TRUE(other_run.held());
    run = std::thread([&] { message = run_league(watched, 0); });
    waiting.wait();
    EXPECT_EQ(reports_in(memory_.files, ""), before_);
  }
  run.join();
  EXPECT_EQ(last_line(message), "Complete");
  EXPECT_NE(reports_in(memory_.files, ""), before_);
  EXPECT_TRUE(std::filesystem::is_empty(working_folder_.path()));
}

struct MemoryFault {
  const char* what;
  void (*plan)(FaultyFiles&);
  std::string message;  // the run's last line
  int replaced;         // how many of t0 to t3 get their new report
};

// Memory has no links: as on a disk without them (FAT), the run keeps the
// old reports as copies, flushed before the new reports.
const MemoryFault kRunFaults[] = {
    {"the folder cannot be locked",
     [](FaultyFiles& f) { f.fail(FileCall::kLock, 1, FileFailure::kNoRoom); },
     lock_refused(LockFailure::kNoRoom), 0},
    {"no flush succeeds",
     [](FaultyFiles& f) {
       f.fail(FileCall::kFlush, 1, FileFailure::kOther, 100);
     },
     kept_report_failed("INFO_t0"), 0},
    {"t1's new report cannot be renamed",
     [](FaultyFiles& f) { f.fail(FileCall::kRename, 2, FileFailure::kOther); },
     report_unwritable("INFO_t1"), 1},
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
    {"no room for the flushes, once",
     [](FaultyFiles& f) {
       f.fail(FileCall::kFlush, 1, FileFailure::kNoRoom, 4);
     },
     "Complete", kTeams},
};

// Through FaultyFiles over memory: a run that a fault stops replaces the
// reports before the fault's and no other, and leaves no file of its own;
// the next run over the same memory, without the fault, writes what the
// disk would.
TEST_F(LeagueInMemoryTest, AFaultInMemoryEndsTheRunAndTheNextRunGoesOn) {
  const FileMap after = reports_run_on_disk();
  const InFolder in_working_folder(working_folder_.path());
  const MemoryFiles clean = memory_;
  for (const MemoryFault& fault : kRunFaults) {
    SCOPED_TRACE(fault.what);
    memory_ = clean;
    FaultyFiles faulty(memory_);
    fault.plan(faulty);
    EXPECT_EQ(last_line(run_league(faulty, 0)), fault.message);
    FileMap expected = before_;
    for (int i = 0; i < fault.replaced; ++i) {
      const std::string name = "INFO_t" + std::to_string(i);
      expected[name] = after.at(name);
    }
    EXPECT_EQ(reports_in(memory_.files, ""), expected);
    for (const auto& [name, bytes] : memory_.files) {
      EXPECT_FALSE(names_a_temporary_file(name)) << name;
    }
    FaultyFiles next(memory_);
    EXPECT_EQ(last_line(run_league(next, 0)), "Complete");
    EXPECT_EQ(reports_in(memory_.files, ""), after);
    // Kept under the memory's clock and zone, which FaultyFiles passes on.
    std::size_t kept = 0;
    for (const auto& [name, bytes] : memory_.files) {
      if (!name.starts_with("previous-reports/run-")) continue;
      ++kept;
      EXPECT_NE(name.find("_2027-01-04_20-00/"), std::string::npos) << name;
    }
    EXPECT_GT(kept, 0u);
  }
  EXPECT_TRUE(std::filesystem::is_empty(working_folder_.path()));
}

// An --undo over memory whose putting back fails leaves every report as
// the run wrote it, and the next --undo puts them all back.
TEST_F(LeagueInMemoryTest, AFaultInAnUndoInMemoryLeavesTheNextUndoToIt) {
  const FileMap after = reports_run_on_disk();
  const InFolder in_working_folder(working_folder_.path());
  ASSERT_EQ(last_line(run_league(memory_, 0)), "Complete");
  for (const FileCall kind : {FileCall::kLock, FileCall::kFlush,
                              FileCall::kRename, FileCall::kSyncFolder}) {
    SCOPED_TRACE(static_cast<int>(kind));
    const MemoryFiles run = memory_;
    FaultyFiles faulty(memory_);
    faulty.fail(kind, 1, FileFailure::kOther, 100);
    EXPECT_EQ(undo_league(faulty).find("Put back"), std::string::npos);
    EXPECT_EQ(reports_in(memory_.files, ""), after);
    EXPECT_NE(undo_league(memory_).find("Put back 4 reports"),
              std::string::npos);
    EXPECT_EQ(reports_in(memory_.files, ""), before_);
    memory_ = run;
  }
  EXPECT_TRUE(std::filesystem::is_empty(working_folder_.path()));
}

}  // namespace
}  // namespace league
