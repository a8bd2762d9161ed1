/*
 * Prepares teams on worker threads ahead of the thread that takes them, while the observer hears
 * of each team's steps on the taking thread. Workers claim indexes in rising order, record the
 * steps in RecordedSteps and swap the result into a slot; take swaps it out and replays the steps.
 * mutex_ guards the slots and counters, room_ wakes workers when the window has moved on, and
 * ready_ wakes the taker. Teams must be taken once each, in index order, because the window is
 * measured by how many were taken.
 */
#include "pipeline/prepared_ahead.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "files/files.h"

namespace league {

// The single records, such as roster_, keep their old contents: replay reads them only where a
// step names them.
void RecordedSteps::clear() {
  steps_.clear();
  refused_.clear();
  not_valued_.clear();
}

// Copies the cells' bytes into one buffer and points the views there, so the notes outlive the
// text they were read from. A name "Ann" and a wage "500" lie as "Ann500", with views at 0 and 3.
// The source text must still be there during the call.
void RecordedSteps::OwnNotes::assign(const std::vector<InfoRecord>& from) {
  static constexpr std::string_view InfoRecord::*kCells[] = {
      &InfoRecord::name, &InfoRecord::wage,  &InfoRecord::pos,
      &InfoRecord::sta,  &InfoRecord::value, &InfoRecord::information,
      &InfoRecord::age,  &InfoRecord::st,    &InfoRecord::tk,
      &InfoRecord::ps,   &InfoRecord::sh};
  std::size_t size = 0;
  for (const InfoRecord& note : from) {
    for (const auto cell : kCells) size += (note.*cell).size();
  }
  // Sized once, so that no cell's bytes move.
  bytes.resize(size);
  notes = from;
  std::size_t at = 0;
  for (InfoRecord& note : notes) {
    for (const auto cell : kCells) {
      const std::string_view shown = note.*cell;
      std::copy(shown.begin(), shown.end(), bytes.data() + at);
      note.*cell = std::string_view(bytes.data() + at, shown.size());
      at += shown.size();
    }
  }
}

// This step may come several times for a team, so its details go in a list, in the same order as
// its entries in steps_.
void RecordedSteps::file_refused(const std::string& file, LeagueFileKind kind,
                                 bool read, const Stop& stop) {
  refused_.push_back({file, kind, read, stop});
  steps_.push_back(Step::kFileRefused);
}

void RecordedSteps::roster_read(const TeamEntry&, const RosterRead& roster,
                                const ReadNotices& notices) {
  roster_ = roster;
  roster_notices_ = notices;
  steps_.push_back(Step::kRosterRead);
}

void RecordedSteps::report_read(const TeamEntry&, const RosterRead& roster,
                                const std::vector<InfoRecord>& notes,
                                const ReadNotices& notices,
                                const NotesAtRisk& risk,
                                const std::vector<std::size_t>& gone) {
  report_roster_ = roster;
  report_notes_.assign(notes);
  report_notices_ = notices;
  risk_ = risk;
  gone_ = gone;
  steps_.push_back(Step::kReportRead);
}

void RecordedSteps::player_not_valued(const TeamEntry&,
                                      const PlayerRecord& player,
                                      std::size_t line,
                                      const PlayerValuation& valuation,
                                      const Stop& stop) {
  not_valued_.push_back({player, line, valuation, stop});
  steps_.push_back(Step::kNotValued);
}

bool RecordedSteps::team_valued(const TeamEntry&,
                                const std::vector<PlayerRecord>& players,
                                const std::vector<PlayerValuation>& valuations,
                                const std::vector<InfoRecord>& notes) {
  valued_players_ = players;
  valuations_ = valuations;
  valued_notes_.assign(notes);
  steps_.push_back(Step::kValued);
  // The observer's own answer is not known yet, so the pipeline goes on as if it were yes; replay
  // asks for it later and withdraws the report on a no.
  return true;
}

void RecordedSteps::replay(const TeamEntry& team, PipelineObserver& observer,
                           PreparedTeam& prepared) const {
  // Each counter walks its list in step with steps_, so the second refusal replayed gets the
  // second record.
  std::size_t refused = 0;
  std::size_t not_valued = 0;
  for (const Step step : steps_) {
    switch (step) {
      case Step::kFileRefused: {
        const Refused& r = refused_[refused++];
        observer.file_refused(r.file, r.kind, r.read, r.stop);
        break;
      }
      case Step::kRosterRead:
        observer.roster_read(team, roster_, roster_notices_);
        break;
      case Step::kReportRead:
        observer.report_read(team, report_roster_, report_notes_.notes,
                             report_notices_, risk_, gone_);
        break;
      case Step::kNotValued: {
        const NotValued& n = not_valued_[not_valued++];
        observer.player_not_valued(team, n.player, n.line, n.valuation, n.stop);
        break;
      }
      case Step::kValued:
        if (!observer.team_valued(team, valued_players_, valuations_,
                                  valued_notes_.notes)) {
          prepared.composed = false;
          prepared.report.clear();
        }
        break;
    }
  }
}

TeamsAhead::TeamsAhead(LeagueFiles& files, LeagueFiles& own_files,
                       const TeamList& teams, const ValueSettings* settings,
                       const std::vector<bool>& ahead,
                       PipelineObserver& observer, std::size_t workers)
    : teams_(teams),
      ahead_(ahead),
      observer_(observer),
      own_pipeline_(own_files, settings, &observer),
      slots_(kWindow) {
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
    // If not even the first one starts, workers_ stays empty and take prepares every team itself.
    if (!worker.joinable()) break;  // the others do the work
    workers_.push_back(std::move(worker));
  }
}

TeamsAhead::~TeamsAhead() { retire_workers(); }

// A worker in the middle of a team finishes it before it sees stopping_, so the joins may take
// that long. A second call finds no workers and does nothing more. Afterwards take prepares each
// team on its own thread.
void TeamsAhead::retire_workers() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  room_.notify_all();
  for (std::thread& worker : workers_) worker.join();
  workers_.clear();
}

void TeamsAhead::take(std::size_t index, PreparedTeam& prepared) {
  bool wake_workers = false;
  // Workers pass over a team not marked in ahead_, so waiting for its slot would never end.
  if (workers_.empty() || !ahead_[index]) {
    own_pipeline_.prepare(teams_[index], prepared);
    const std::lock_guard lock(mutex_);
    wake_workers = count_taken();
  } else {
    Slot& slot = slots_[index % kWindow];
    std::unique_lock lock(mutex_);
    if (!slot.ready) {
      // Set under the lock that the wait releases, so the worker that fills this slot sees whom to
      // wake.
      awaited_ = index;
      ready_.wait(lock, [&slot] { return slot.ready; });
      awaited_ = kNoTeam;
    }
    // Taken out before the slot may take the team kWindow later.
    std::swap(prepared, slot.team);
    std::swap(taken_steps_, slot.steps);
    slot.ready = false;
    wake_workers = count_taken();
    lock.unlock();
    // Woken before the replay, so that workers prepare further teams while the observer is told,
    // and before a rethrow can leave the method.
    if (wake_workers) room_.notify_all();
    wake_workers = false;
    if (prepared.error) std::rethrow_exception(prepared.error);
    if (prepared.lacked_descriptor) {
      // The workers' reads may hold the descriptors: without them the team
      // is prepared again here, and only that is heard of.
      retire_workers();
      // The team was counted as taken above and is not counted again; its recorded steps are
      // dropped without a replay.
      own_pipeline_.prepare(teams_[index], prepared);
    } else {
      taken_steps_.replay(teams_[index], observer_, prepared);
    }
  }
  if (wake_workers) room_.notify_all();
}

// The caller holds mutex_. Waiting workers are woken once a quarter of the window is free, not for
// each team: with a window of 16 and 16 teams claimed, that is at the fourth taken, as 16 + 4 <= 4
// + 16. The last team wakes them whatever the room, so that they can leave.
bool TeamsAhead::count_taken() {
  ++taken_;
  constexpr std::size_t kWakeRoom = kWindow / 4;
  return workers_waiting_ > 0 && (next_claim_ + kWakeRoom <= taken_ + kWindow ||
                                  taken_ == teams_.size());
}

void TeamsAhead::work(LeagueFiles& files, const ValueSettings* settings) {
  RecordedSteps steps(observer_.keeps_report_states());
  TeamPipeline pipeline(files, settings, &steps);
  PreparedTeam prepared;
  std::unique_lock lock(mutex_);
  for (;;) {
    // Keeps two teams from sharing a slot: with a window of 16, team 16 needs the slot of team 0
    // and can be claimed only once one team was taken.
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
    // Preparing runs without the lock; holding it would let one worker go on at a time and block
    // the taker.
    lock.unlock();
    prepared.error = nullptr;
    steps.clear();
    try {
      pipeline.prepare(teams_[index], prepared);
    } catch (...) {
      // Carried in the slot to take, which rethrows it on the taking thread; leaving the thread's
      // function, it would end the program.
      prepared.error = std::current_exception();
    }
    lock.lock();
    Slot& slot = slots_[index % kWindow];
    // The swaps leave this worker with the slot's former contents, which is why error and steps
    // are reset before each team.
    std::swap(slot.team, prepared);
    std::swap(slot.steps, steps);
    slot.ready = true;
    if (awaited_ == index) ready_.notify_one();
  }
}

// hardware_concurrency may return 0 where the count is unknown; then there are no workers and take
// does all the work. Eight threads give 4, two give 2.
std::size_t teams_ahead_workers() {
  constexpr std::size_t kMostWorkers = 4;
  return std::min<std::size_t>(kMostWorkers,
                               std::thread::hardware_concurrency());
}

}  // namespace league
