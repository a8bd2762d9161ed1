// The pool that prepares teams ahead on workers: every team comes out of
// take() with what its own preparation told a worker's steps, and a team
// that may not go ahead is prepared by the caller, whatever the workers.
#include "pipeline/teams_ahead.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "files/memory_files.h"
#include "support/fixtures.h"

namespace league {
namespace {

using testing::roster_file;

// Steps that keep the roster a worker read.
class RosterSteps : public PipelineObserver {
 public:
  std::string roster;

  void begin(PreparedTeam&) { roster.clear(); }
  void file_refused(const std::string&, LeagueFileKind, bool,
                    const Stop&) override {}
  void team_list_read(const TeamList&, const std::vector<std::size_t>&,
                      const ReadNotices&) override {}
  void settings_read(const SettingsRead&, const ReadNotices&) override {}
  void roster_read(const TeamEntry& team, const RosterRead&,
                   const ReadNotices&) override {
    roster = team.roster_file;
  }
  void report_read(const TeamEntry&, const RosterRead&,
                   const std::vector<InfoRecord>&, const ReadNotices&,
                   const NotesAtRisk&,
                   const std::vector<std::size_t>&) override {}
  void player_not_valued(const TeamEntry&, const PlayerRecord&, std::size_t,
                         const PlayerValuation&, const Stop&) override {}
  bool team_valued(const TeamEntry&, const std::vector<PlayerRecord>&,
                   const std::vector<PlayerValuation>&,
                   const std::vector<InfoRecord>&) override {
    return true;
  }
};

// More teams than twice the window, every seventh of them one that must
// wait for its turn; with and without workers, and with more workers than
// the window leaves room for at once.
TEST(TeamsAheadTest, EachTeamComesWithItsOwnStepsOrIsPreparedByTheCaller) {
  using Pool = TeamsAhead<RosterSteps>;
  MemoryFiles league;
  TeamList teams;
  std::vector<bool> ahead;
  for (std::size_t i = 0; i < 2 * Pool::kWindow + 9; ++i) {
    const std::string name = "team" + std::to_string(i);
    league.files[name] = roster_file({{"Ann", 20}});
    teams.add(name);
    ahead.push_back(i % 7 != 3);
  }
  for (const std::size_t workers : {0u, 1u, 4u, 80u}) {
    SCOPED_TRACE(workers);
    Pool pool(league, teams, nullptr, ahead, RosterSteps(), workers);
    PreparedTeam prepared;
    RosterSteps steps;
    for (std::size_t i = 0; i < teams.size(); ++i) {
      std::string prepared_by_caller;
      const bool by_worker = pool.take(i, prepared, steps, [&] {
        prepared_by_caller = teams[i].roster_file;
      });
      EXPECT_EQ(by_worker, workers > 0 && ahead[i]) << i;
      if (by_worker) {
        EXPECT_EQ(steps.roster, teams[i].roster_file) << i;
        EXPECT_EQ(prepared_by_caller, "") << i;
        EXPECT_FALSE(prepared.stop.stops()) << i;
      } else {
        EXPECT_EQ(prepared_by_caller, teams[i].roster_file) << i;
      }
    }
  }
}

// A tool that stops takes only part of the teams, and may have the workers
// stop first: the pool ends without preparing the rest, and what is left
// is taken on the calling thread.
TEST(TeamsAheadTest, RetiredWorkersLeaveTheRestToTheCaller) {
  using Pool = TeamsAhead<RosterSteps>;
  MemoryFiles league;
  TeamList teams;
  for (int i = 0; i < 500; ++i) teams.add("missing");
  const std::vector<bool> ahead(teams.size(), true);
  Pool pool(league, teams, nullptr, ahead, RosterSteps(), 4);
  PreparedTeam prepared;
  RosterSteps steps;
  const auto not_here = [] { ADD_FAILURE() << "prepared by the caller"; };
  ASSERT_TRUE(pool.take(0, prepared, steps, not_here));
  EXPECT_EQ(prepared.stop.kind, StopKind::kFileMissing);
  pool.retire_workers();
  bool here = false;
  EXPECT_FALSE(pool.take(1, prepared, steps, [&here] { here = true; }));
  EXPECT_TRUE(here);
}

}  // namespace
}  // namespace league
