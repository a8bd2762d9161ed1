#include "run/prepare.h"

#include <algorithm>
#include <utility>

#include "files/files.h"

namespace league {

PreparationPool::PreparationPool(LeagueFiles& files, const TeamList& teams,
                                 const ValueSettings& settings,
                                 std::size_t workers)
    : teams_(teams),
      order_(write_order(teams, files)),
      ahead_(order_.ahead),
      first_writer_(order_.first_writer),
      own_pipeline_(files, &settings, &own_observer_),
      slots_(kWindow) {
  workers = std::min(workers, teams.size());
  workers_.reserve(workers);
  for (std::size_t i = 0; i < workers; ++i) {
    std::thread worker = start_worker_thread(
        [this, &files, &settings] { work(files, settings); });
    if (!worker.joinable()) break;  // the run goes on with fewer
    workers_.push_back(std::move(worker));
  }
}

PreparationPool::~PreparationPool() { retire_workers(); }

void PreparationPool::retire_workers() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  room_.notify_all();
  for (std::thread& worker : workers_) worker.join();
  workers_.clear();
}

void PreparationPool::take(std::size_t index, PreparedTeam& prepared) {
  bool wake_workers = false;
  if (workers_.empty() || !ahead_[index]) {
    own_observer_.begin(prepared.account);
    own_pipeline_.prepare(teams_[index], prepared);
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
    std::swap(prepared, slot.team);
    slot.ready = false;
    wake_workers = count_taken();
  }
  if (wake_workers) room_.notify_all();
  if (prepared.error) std::rethrow_exception(prepared.error);
}

bool PreparationPool::count_taken() {
  ++taken_;
  constexpr std::size_t kWakeRoom = kWindow / 4;
  return workers_waiting_ > 0 && (next_claim_ + kWakeRoom <= taken_ + kWindow ||
                                  taken_ == teams_.size());
}

void PreparationPool::work(LeagueFiles& files, const ValueSettings& settings) {
  AccountObserver observer;
  TeamPipeline pipeline(files, &settings, &observer);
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
      observer.begin(prepared.account);
      pipeline.prepare(teams_[index], prepared);
    } catch (...) {
      prepared.error = std::current_exception();
    }
    lock.lock();
    Slot& slot = slots_[index % kWindow];
    std::swap(slot.team, prepared);
    slot.ready = true;
    if (awaited_ == index) ready_.notify_one();
  }
}

std::size_t preparation_workers() {
  constexpr std::size_t kMostWorkers = 4;
  return std::min<std::size_t>(kMostWorkers,
                               std::thread::hardware_concurrency());
}

}  // namespace league
