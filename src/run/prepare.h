// The run's teams made ready ahead of their turn, on the workers of
// TeamsAhead, while the run puts the reports before them in place.
#ifndef LEAGUE_RUN_PREPARE_H_
#define LEAGUE_RUN_PREPARE_H_

#include <cstddef>

#include "files/league_files.h"
#include "inputs/team_list.h"
#include "inputs/value_settings.h"
#include "pipeline/run_account.h"
#include "pipeline/team_pipeline.h"
#include "pipeline/teams_ahead.h"
#include "pipeline/write_order.h"

namespace league {

// Hands every team over in team-list order with its share of the run's
// account, prepared ahead on workers where it reads no file an earlier
// team writes, and otherwise here, when its turn comes.
class PreparationPool {
 public:
  static constexpr std::size_t kWindow = TeamsAhead<AccountObserver>::kWindow;

  // `files`, `teams` and `settings` must outlive the pool; with no
  // workers, or where no thread can be started, take() prepares every team
  // itself.
  PreparationPool(LeagueFiles& files, const TeamList& teams,
                  const ValueSettings& settings, std::size_t workers)
      : teams_(teams),
        order_(write_order(teams, files)),
        own_pipeline_(files, &settings, &own_observer_),
        ahead_(files, teams, &settings, order_.ahead, AccountObserver(),
               workers) {}

  // The prepared team `index`, which is the number of teams taken so far.
  void take(std::size_t index, PreparedTeam& prepared);

  // Stops the workers: from now on take() prepares every team itself, so
  // that no read of theirs holds a descriptor or memory beside the
  // caller's. For a run that finds itself short of them.
  void retire_workers() { ahead_.retire_workers(); }

  // Prepares team `index` again, here, after take() handed it over.
  void prepare_again(std::size_t index, PreparedTeam& prepared) {
    own_observer_.begin(prepared);
    own_pipeline_.prepare(teams_[index], prepared);
  }

  // Whether team `index` reads a file that an earlier team writes; it is
  // then prepared only when take() asks for it.
  bool reads_an_earlier_report(std::size_t index) const {
    return !order_.ahead[index];
  }

  // The first team whose report is team `index`'s file.
  std::size_t first_writer(std::size_t index) const {
    return order_.first_writer[index];
  }

 private:
  const TeamList& teams_;
  WriteOrder order_;
  AccountObserver own_observer_;
  TeamPipeline own_pipeline_;  // for the teams that take() prepares
  // A worker's observer as take() hands it over: what it heard is in the
  // team's account already.
  AccountObserver taken_observer_;
  TeamsAhead<AccountObserver> ahead_;
};

}  // namespace league

#endif  // LEAGUE_RUN_PREPARE_H_
