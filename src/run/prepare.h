// The run's teams made ready ahead of their turn. Preparing a team reads
// files and changes none, so the teams that read no file an earlier team
// writes can be prepared several at once, while the run puts the reports
// before them in place.
#ifndef LEAGUE_RUN_PREPARE_H_
#define LEAGUE_RUN_PREPARE_H_

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "files/league_files.h"
#include "inputs/team_list.h"
#include "inputs/value_settings.h"
#include "pipeline/run_account.h"
#include "pipeline/team_pipeline.h"
#include "pipeline/write_order.h"

namespace league {

// Prepares the teams that may be prepared ahead on worker threads, in
// team-list order and at most kWindow teams beyond the last one taken.
// take() hands every team over in order; a team that may not be prepared
// ahead is prepared there, on the calling thread, when its turn comes.
class PreparationPool {
 public:
  static constexpr std::size_t kWindow = 64;

  // `files`, `teams` and `settings` must outlive the pool; with no
  // workers, or where no thread can be started, take() prepares every team
  // itself.
  PreparationPool(LeagueFiles& files, const TeamList& teams,
                  const ValueSettings& settings, std::size_t workers);
  ~PreparationPool();
  PreparationPool(const PreparationPool&) = delete;
  PreparationPool& operator=(const PreparationPool&) = delete;

  // The prepared team `index`, which is the number of teams taken so far.
  void take(std::size_t index, PreparedTeam& prepared);

  // Stops the workers: from now on take() prepares every team itself, so
  // that no read of theirs holds a descriptor or memory beside the
  // caller's. For a run that finds itself short of them.
  void retire_workers();

  // Prepares team `index` again, here, after take() handed it over.
  void prepare_again(std::size_t index, PreparedTeam& prepared) {
    own_observer_.begin(prepared.account);
    own_pipeline_.prepare(teams_[index], prepared);
  }

  // Whether team `index` reads a file that an earlier team writes; it is
  // then prepared only when take() asks for it.
  bool reads_an_earlier_report(std::size_t index) const {
    return !ahead_[index];
  }

  // The first team whose report is team `index`'s file.
  std::size_t first_writer(std::size_t index) const {
    return first_writer_[index];
  }

 private:
  struct Slot {
    bool ready = false;
    PreparedTeam team;
  };

  static constexpr std::size_t kNoTeam = static_cast<std::size_t>(-1);

  void work(LeagueFiles& files, const ValueSettings& settings);
  // Counts a team as taken; true when waiting workers should wake up.
  bool count_taken();

  const TeamList& teams_;
  WriteOrder order_;
  const std::vector<bool>& ahead_;
  const std::vector<std::size_t>& first_writer_;
  AccountObserver own_observer_;
  TeamPipeline own_pipeline_;  // for the teams that take() prepares

  std::mutex mutex_;
  std::condition_variable ready_;  // a worker filled a slot
  std::condition_variable room_;   // a team was taken, or the pool stops
  std::vector<Slot> slots_;        // team i in slot i % kWindow
  std::size_t next_claim_ = 0;     // the next team a worker looks at
  std::size_t taken_ = 0;
  // Wake-ups cost more than the work between them, so each side wakes
  // the other only when it waits: take() for the team it waits for, the
  // workers for room in the window, which they get a quarter at a time.
  std::size_t awaited_ = kNoTeam;  // the team take() waits for
  std::size_t workers_waiting_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

// How many workers a run uses on this machine.
std::size_t preparation_workers();

}  // namespace league

#endif  // LEAGUE_RUN_PREPARE_H_
