// The reports a run keeps, where the file system has no hard links (FAT,
// exFAT, some shares): each old report is kept as a copy, and --undo puts
// the copies back.
#include <gtest/gtest.h>

#include <string>

#include "files/league_files.h"
#include "messages/messages.h"
#include "run/run.h"
#include "run/undo.h"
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
    reports[team] = league.read(folder + "INFO_" + team);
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
  const std::string kept_folder = std::string(kKeptFolder) + "/";
  EXPECT_EQ(reports_in(league, kept_folder), old_reports);
  {
    const InFolder in_folder(league.path());
    EXPECT_NE(undo_league(files).find("Put back 4 reports"), std::string::npos);
  }
  EXPECT_EQ(reports_in(league, ""), old_reports);
  EXPECT_EQ(reports_in(league, kept_folder), new_reports);
}

}  // namespace
}  // namespace league
