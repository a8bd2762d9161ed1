// Teams made ready ahead of their turn. Preparing a team reads files and
// changes none, so the teams that read no file an earlier team writes can
// be prepared several at once on worker threads, while the tool deals with
// the teams before them. The run and the checker prepare their teams so;
// each tells what its workers hear while they prepare a team (`Steps`),
// and how a team is prepared on the thread that takes it.
#ifndef LEAGUE_PIPELINE_TEAMS_AHEAD_H_
#define LEAGUE_PIPELINE_TEAMS_AHEAD_H_

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "files/files.h"
#include "files/league_files.h"
#include "inputs/team_list.h"
#include "inputs/value_settings.h"
#include "pipeline/team_pipeline.h"

namespace league {

// Prepares the teams that may go ahead (`ahead`, as write_order() tells)
// on worker threads, in team-list order and at most kWindow teams beyond
// the last one taken; take() hands every team over in order, and a team
// that may not go ahead is prepared there, on the calling thread.
//
// `Steps` is the observer of a worker's pipeline: a PipelineObserver with
// begin(PreparedTeam&), which a worker calls before each team. What it
// heard goes with the team to its turn, where take() hands it over.
template <class Steps>
class TeamsAhead {
 public:
  static constexpr std::size_t kWindow = 64;

  // The workers read through `files`; each starts with a copy of `steps`,
  // and so does each place in the window. `files`, `teams`, `settings` and
  // `ahead` must outlive the pool. With no workers, or where no thread can
  // be started, every team is prepared on the calling thread.
  TeamsAhead(LeagueFiles& files, const TeamList& teams,
             const ValueSettings* settings, const std::vector<bool>& ahead,
             const Steps& steps, std::size_t workers);
  ~TeamsAhead() { retire_workers(); }
  TeamsAhead(const TeamsAhead&) = delete;
  TeamsAhead& operator=(const TeamsAhead&) = delete;

  // Team `index`, which is the number of teams taken so far. True when a
  // worker prepared it: it is in `prepared`, and what the worker's steps
  // heard is in `steps`. Otherwise `prepare_here()` prepares it, here.
  template <class PrepareHere>
  bool take(std::size_t index, PreparedTeam& prepared, Steps& steps,
            PrepareHere&& prepare_here);

  // Stops the workers: from now on every team is prepared on the calling
  // thread, so that no read of theirs holds a descriptor or memory beside
  // the caller's.
  void retire_workers();

 private:
  struct Slot {
    bool ready = false;
    PreparedTeam team;
    Steps steps;
  };

  static constexpr std::size_t kNoTeam = static_cast<std::size_t>(-1);

  void work(LeagueFiles& files, const ValueSettings* settings);
  // Counts a team as taken; true when waiting workers should wake up.
  bool count_taken();

  const TeamList& teams_;
  const std::vector<bool>& ahead_;
  const Steps blank_steps_;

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

// How many workers a tool prepares teams ahead with on this machine.
std::size_t preparation_workers();

template <class Steps>
TeamsAhead<Steps>::TeamsAhead(LeagueFiles& files, const TeamList& teams,
                              const ValueSettings* settings,
                              const std::vector<bool>& ahead,
                              const Steps& steps, std::size_t workers)
    : teams_(teams),
      ahead_(ahead),
      blank_steps_(steps),
      slots_(kWindow, Slot{false, {}, steps}) {
  workers = std::min(workers, teams.size());
  workers_.reserve(workers);
  for (std::size_t i = 0; i < workers; ++i) {
    std::thread worker;
    try {
      worker = start_worker_thread(
          [this, &files, settings] { work(files, settings); });
    } catch (...) {
      // No room to start one: as a thread that did not start. The workers
      // already started are joined however this ends.
    }
    if (!worker.joinable()) break;  // the others do the work
    workers_.push_back(std::move(worker));
  }
}

template <class Steps>
void TeamsAhead<Steps>::retire_workers() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  room_.notify_all();
  for (std::thread& worker : workers_) worker.join();
  workers_.clear();
}

template <class Steps>
template <class PrepareHere>
bool TeamsAhead<Steps>::take(std::size_t index, PreparedTeam& prepared,
                             Steps& steps, PrepareHere&& prepare_here) {
  const bool here = workers_.empty() || !ahead_[index];
  bool wake_workers = false;
  if (here) {
    std::forward<PrepareHere>(prepare_here)();
    const std::lock_guard lock(mutex_);
    wake_workers = count_taken();
  } else {
    Slot& slot = slots_[index % kWindow];
    std::unique_lock lock(mutex_);
    if (!slot.ready) {
      awaited_ = index;
      ready_.wait(lock, [&slot] { return slot.ready; });
      awaited_ = kNoTeam;
    }
    // Taken out before the slot may take the team kWindow later.
    std::swap(prepared, slot.team);
    std::swap(steps, slot.steps);
    slot.ready = false;
    wake_workers = count_taken();
  }
  if (wake_workers) room_.notify_all();
  return !here;
}

template <class Steps>
bool TeamsAhead<Steps>::count_taken() {
  ++taken_;
  constexpr std::size_t kWakeRoom = kWindow / 4;
  return workers_waiting_ > 0 && (next_claim_ + kWakeRoom <= taken_ + kWindow ||
                                  taken_ == teams_.size());
}

template <class Steps>
void TeamsAhead<Steps>::work(LeagueFiles& files,
                             const ValueSettings* settings) {
  Steps steps = blank_steps_;
  TeamPipeline pipeline(files, settings, &steps);
  PreparedTeam prepared;
  std::unique_lock lock(mutex_);
  for (;;) {
    const auto may_go_on = [this] {
      return stopping_ || next_claim_ >= teams_.size() ||
             next_claim_ < taken_ + kWindow;
    };
    if (!may_go_on()) {
      ++workers_waiting_;
      room_.wait(lock, may_go_on);
      --workers_waiting_;
    }
    if (stopping_ || next_claim_ >= teams_.size()) return;
    const std::size_t index = next_claim_++;
    if (!ahead_[index]) continue;
    lock.unlock();
    prepared.error = nullptr;
    try {
      steps.begin(prepared);
      pipeline.prepare(teams_[index], prepared);
    } catch (...) {
      prepared.error = std::current_exception();
    }
    lock.lock();
    Slot& slot = slots_[index % kWindow];
    std::swap(slot.team, prepared);
    std::swap(slot.steps, steps);
    slot.ready = true;
    if (awaited_ == index) ready_.notify_one();
  }
}

}  // namespace league

#endif  // LEAGUE_PIPELINE_TEAMS_AHEAD_H_
