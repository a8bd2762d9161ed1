#include "run/prepare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/fixtures.h"
#include "support/in_folder.h"
#include "support/league_dir.h"

namespace league {
namespace {

using testing::LeagueDir;
using testing::PlayerSpec;
using testing::roster_file;
using testing::settings_file;

using testing::InFolder;

// A league larger than the pool's window, with notes to carry and a team
// that stops the run, prepared by the pool with and without workers: each
// team comes out as one preparer alone prepares it.
TEST(PreparationPoolTest, HandsEveryTeamOverAsOnePreparerAloneMakesIt) {
  LeagueDir dir;
  const InFolder in_folder(dir.path());
  TeamList teams;
  for (std::size_t i = 0; i < 2 * PreparationPool::kWindow + 7; ++i) {
    const std::string name = "team" + std::to_string(i);
    teams.add(name);
    if (i == 100) continue;  // no roster: the run stops here
    dir.write(name, roster_file({{"Ann_" + name, 20 + static_cast<int>(i % 15)},
                                 {"Bo", 30, 12, 3, 4, 5}}));
    if (i % 3 == 0) {
      dir.write("INFO_" + name, "header\r\nrule\r\nAnn_" + name +
                                    " 20 DF 1 10 8 6 $2,000 OK 100K kept\r\n");
    }
  }
  const ValueSettings settings = read_value_settings(settings_file()).settings;

  DiskFiles files;
  std::vector<PreparedTeam> expected(teams.size());
  TeamPipeline alone(files, &settings);
  for (std::size_t i = 0; i < teams.size(); ++i) {
    alone.prepare(teams[i], expected[i]);
  }
  ASSERT_EQ(expected[100].stop.kind, StopKind::kFileMissing);
  ASSERT_NE(expected[99].report.find("kept"), std::string::npos);

  for (std::size_t workers : {0, 1, 4}) {
    PreparationPool pool(files, teams, settings, workers);
    PreparedTeam prepared;
    for (std::size_t i = 0; i < teams.size(); ++i) {
      pool.take(i, prepared);
      EXPECT_EQ(prepared.stop, expected[i].stop) << i << " of " << workers;
      if (!prepared.stop.stops()) {
        EXPECT_EQ(prepared.report, expected[i].report)
            << i << " of " << workers;
      }
    }
  }
}

// The league's files on the disk, telling which files were read on a
// thread other than the one that made it.
class ThreadWatchingFiles : public DiskFiles {
 public:
  using DiskFiles::read;
  OpenResult read(const std::string& name, FileBuffer& buffer) override {
    if (std::this_thread::get_id() != owner_) {
      const std::lock_guard lock(mutex_);
      read_elsewhere_.push_back(name);
    }
    return DiskFiles::read(name, buffer);
  }
  std::vector<std::string> read_elsewhere() {
    const std::lock_guard lock(mutex_);
    return read_elsewhere_;
  }

 private:
  const std::thread::id owner_ = std::this_thread::get_id();
  std::mutex mutex_;
  std::vector<std::string> read_elsewhere_;
};

// A team that reads what an earlier team writes is prepared only when its
// turn comes, on the thread that takes it, never by a worker ahead of it:
// a worker reads only the teams that may go ahead, each once. Told by the
// reads alone, whatever the threads' timing: one worker claims the teams
// in order, so by the time the last team is taken it has passed every
// team before it.
TEST(PreparationPoolTest, AWorkerNeverPreparesATeamThatMustWait) {
  LeagueDir dir;
  const InFolder in_folder(dir.path());
  TeamList teams;
  std::vector<std::string> read_ahead;
  for (std::size_t i = 0; i < PreparationPool::kWindow + 5; ++i) {
    const std::string name = "team" + std::to_string(i);
    dir.write(name, roster_file({{"Ann_" + name, 20}}));
    teams.add(name);
    read_ahead.push_back(name);
    read_ahead.push_back("INFO_" + name);
    if (i == 2) teams.add("team1");  // listed twice: waits for team1
  }
  const ValueSettings settings = read_value_settings(settings_file()).settings;

  ThreadWatchingFiles files;
  std::vector<PreparedTeam> taken(teams.size());
  {
    PreparationPool pool(files, teams, settings, 1);
    for (std::size_t i = 0; i < teams.size(); ++i) pool.take(i, taken[i]);
  }
  std::vector<std::string> read_elsewhere = files.read_elsewhere();
  std::sort(read_elsewhere.begin(), read_elsewhere.end());
  std::sort(read_ahead.begin(), read_ahead.end());
  EXPECT_EQ(read_elsewhere, read_ahead);
  // The team 64 places after the one that waited gets its own report.
  DiskFiles disk;
  TeamPipeline alone(disk, &settings);
  for (std::size_t i = 0; i < teams.size(); ++i) {
    PreparedTeam expected;
    alone.prepare(teams[i], expected);
    EXPECT_EQ(taken[i].report, expected.report) << i;
  }
}

// A run that stops takes only part of the teams; the pool then ends
// without waiting for the rest.
TEST(PreparationPoolTest, EndsWhenTheRunStopsEarly) {
  LeagueDir dir;
  const InFolder in_folder(dir.path());
  TeamList teams;
  for (int i = 0; i < 500; ++i) teams.add("missing");
  const ValueSettings settings;
  DiskFiles files;
  PreparationPool pool(files, teams, settings, 4);
  PreparedTeam prepared;
  pool.take(0, prepared);
  EXPECT_EQ(prepared.stop.kind, StopKind::kFileMissing);
}

}  // namespace
}  // namespace league
