// The reports a run keeps, through the run's file interface: copies where
// the file system has no hard links (FAT, exFAT, some shares), the last
// run's folder gone, and what stops a run or an --undo at the kept folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "files/faulty_files.h"
#include "files/league_files.h"
#include "history/history.h"
#include "messages/messages.h"
#include "run/run.h"
#include "run/undo.h"
#include "support/fixtures.h"
#include "support/history.h"
#include "support/in_folder.h"
#include "support/league_dir.h"

namespace league {
namespace {

using testing::FileMap;
using testing::InFolder;
using testing::LeagueDir;

// The disk, as a file system without links shows it.
class DiskWithoutLinks : public DiskFiles {
 public:
  KeepResult hard_link(const std::filesystem::path&,
                       const std::filesystem::path&, bool& supported) override {
    supported = false;
    return KeepResult::kFailed;
  }
};

constexpr int kTeams = 4;

// The reports of the teams t0 to t3 in `folder` of the league ("" for
// its own), by team.
FileMap reports_in(const LeagueDir& league, const std::string& folder) {
  FileMap reports;
  for (int i = 0; i < kTeams; ++i) {
    const std::string team = "t" + std::to_string(i);
    std::string name = folder;
    name += "INFO_";
    name += team;
    reports[team] = league.read(name);
  }
  return reports;
}

TEST(KeptReportsTest, ACopyKeepsTheReportsWhereThereAreNoLinks) {
  LeagueDir league;
  write_league_with_notes(league, kTeams);
  const FileMap old_reports = reports_in(league, "");
  DiskWithoutLinks files;
  {
    const InFolder in_folder(league.path());
    EXPECT_EQ(run_league(files, 2), "Complete");
  }
  const FileMap new_reports = reports_in(league, "");
  ASSERT_NE(new_reports, old_reports);
  const std::string kept_folder = testing::newest_generation(league) + "/";
  EXPECT_EQ(reports_in(league, kept_folder), old_reports);
  {
    const InFolder in_folder(league.path());
    EXPECT_NE(undo_league(files).find("Put back 4 reports"), std::string::npos);
  }
  EXPECT_EQ(reports_in(league, ""), old_reports);
  EXPECT_EQ(reports_in(league, kept_folder), new_reports);
}

// Each run keeps its own generation, and the oldest go once more runs
// than the league keeps are there: the number in runs-kept.txt, or 52.
TEST(KeptReportsTest, TheOldestRunsGoOnceThereAreMoreThanTheLeagueKeeps) {
  LeagueDir league;
  write_league_with_notes(league, kTeams);
  DiskFiles files;
  const InFolder in_folder(league.path());
  const auto run_changed = [&](int age) {
    league.write("t0", testing::roster_file({{"Ana", age}, {"Bo", 30}}));
    ASSERT_EQ(run_league(files, 0), "Complete");
  };
  run_changed(20);
  const std::string first = testing::newest_generation(league);
  for (int age = 21; age < 24; ++age) run_changed(age);
  EXPECT_EQ(testing::generation_folders(league).size(), 4u);
  league.write(std::string(kKeptFolder) + "/" + std::string(kRunsKeptFile),
               "2\r\n");
  const std::string before_last = league.read("INFO_t0");
  run_changed(24);
  const std::vector<std::string> kept = testing::generation_folders(league);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_NE(kept.front(), first);
  // Numbered on from the newest, whatever went.
  EXPECT_TRUE(kept.back().starts_with("previous-reports/run-0005_"))
      << kept.back();
  // What the last of them kept is the report as it was before it.
  EXPECT_EQ(testing::kept_copies(league, kept.back()).at("INFO_t0"),
            before_last);
  // The three that went left the history by a rename each; the next run
  // removes what they held.
  const auto aged_folders = [&league] {
    std::size_t aged = 0;
    for (const auto& entry : std::filesystem::directory_iterator(
             league.path() / std::string(kKeptFolder))) {
      aged += is_aged_folder_name(entry.path().filename().string()) ? 1 : 0;
    }
    return aged;
  };
  EXPECT_EQ(aged_folders(), 3u);
  run_changed(25);
  EXPECT_EQ(aged_folders(), 1u);
  EXPECT_EQ(testing::generation_folders(league).size(), 2u);
}

// An aged generation whose folder cannot be renamed out of the history is
// removed there and then: the history keeps no more runs than it should.
TEST(KeptReportsTest, AnAgedGenerationThatCannotBeRenamedIsRemoved) {
  LeagueDir league;
  write_league_with_notes(league, kTeams);
  DiskFiles disk;
  const InFolder in_folder(league.path());
  ASSERT_EQ(run_league(disk, 0), "Complete");
  league.write(std::string(kKeptFolder) + "/" + std::string(kRunsKeptFile),
               "1\r\n");
  league.write("t0", testing::roster_file({{"Ana", 33}, {"Bo", 30}}));
  FaultyFiles files(disk);
  files.fail(FileCall::kRenameFolder, 1, FileFailure::kOther);
  ASSERT_EQ(run_league(files, 0), "Complete");
  EXPECT_EQ(testing::generation_folders(league).size(), 1u);
  for (const auto& entry : std::filesystem::directory_iterator(
           league.path() / std::string(kKeptFolder))) {
    EXPECT_FALSE(is_aged_folder_name(entry.path().filename().string()))
        << entry.path();
  }
}

// An aged run's folder that holds a folder of its own (one an official
// made there) is removed whole by the next run all the same.
TEST(KeptReportsTest, AnAgedFolderHoldingAFolderIsRemovedWhole) {
  LeagueDir league;
  write_league_with_notes(league, kTeams);
  DiskFiles disk;
  const InFolder in_folder(league.path());
  ASSERT_EQ(run_league(disk, 0), "Complete");
  const std::string first = testing::newest_generation(league);
  std::filesystem::create_directory(league.path() / first / "copied");
  league.write(first + "/copied/INFO_t0", "a copy");
  league.write(std::string(kKeptFolder) + "/" + std::string(kRunsKeptFile),
               "1\r\n");
  for (const int age : {33, 34}) {
    league.write("t0", testing::roster_file({{"Ana", age}, {"Bo", 30}}));
    ASSERT_EQ(run_league(disk, 0), "Complete");
  }
  for (const auto& entry : std::filesystem::directory_iterator(
           league.path() / std::string(kKeptFolder))) {
    EXPECT_NE(entry.path().filename().string(),
              std::string(kAgedFolderPrefix) +
                  std::filesystem::path(first).filename().string());
  }
}

// An --undo that was stopped half way must be finished before a run
// replaces anything: the run and the checker both say so.
TEST(KeptReportsTest, AnUnfinishedUndoStopsTheRunBeforeAnything) {
  LeagueDir league;
  write_league_with_notes(league, kTeams);
  const std::string generation =
      std::string(kKeptFolder) + "/run-0001_2026-12-24_18-02";
  std::filesystem::create_directories(league.path() / generation / kUndoFolder);
  league.write(generation + "/kept.txt", "a list");
  league.write(generation + "/~undo/plan.txt", "plan");
  const FileMap before = league.files();
  DiskFiles files;
  const InFolder in_folder(league.path());
  EXPECT_EQ(run_league(files, 0), undo_unfinished());
  EXPECT_EQ(league.files(), before);
}

#ifndef _WIN32
// A link of the kept folder's name that leads nowhere is no folder.
TEST(KeptReportsTest, ALinkThatLeadsNowhereIsNoKeptFolder) {
  LeagueDir league;
  write_league_with_notes(league, kTeams);
  std::filesystem::create_symlink("nowhere", league.path() / kKeptFolder);
  const FileMap before = league.files();
  DiskFiles files;
  const InFolder in_folder(league.path());
  EXPECT_EQ(run_league(files, 0), kept_folder_not_a_folder());
  EXPECT_EQ(league.files(), before);
}
#endif

// A report that the run made for a team that had none is removed by
// --undo; where it cannot be, --undo says so instead of "Put back".
TEST(KeptReportsTest, AnUndoThatCannotRemoveARunsNewReportSaysSo) {
  LeagueDir league;
  write_league_with_notes(league, kTeams);
  league.write("teams.dir", league.read("teams.dir") + "cubs\r\n");
  league.write("cubs", testing::roster_file({{"Cy", 22}}));
  DiskFiles disk;
  const InFolder in_folder(league.path());
  ASSERT_EQ(run_league(disk, 0), "Complete");
  FaultyFiles files(disk);
  files.fail(FileCall::kRemove, 1, FileFailure::kOther, 1000);
  EXPECT_EQ(undo_league(files), report_unwritable("INFO_cubs"));
  EXPECT_TRUE(league.exists("INFO_cubs"));
}

// An --undo that cannot make the folder for the league's reports puts
// nothing back.
TEST(KeptReportsTest, AnUndoWithoutRoomForItsFolderPutsNothingBack) {
  LeagueDir league;
  write_league_with_notes(league, kTeams);
  DiskFiles disk;
  const InFolder in_folder(league.path());
  ASSERT_EQ(run_league(disk, 0), "Complete");
  const FileMap after_run = reports_in(league, "");
  FaultyFiles files(disk);
  files.fail(FileCall::kMakeFolder, 1, FileFailure::kNoRoom);
  EXPECT_EQ(undo_league(files),
            undo_could_not_keep("INFO_t0", FileFailure::kNoRoom));
  EXPECT_EQ(reports_in(league, ""), after_run);
}

}  // namespace
}  // namespace league
