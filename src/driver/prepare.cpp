#include "driver/prepare.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>
#include <utility>

#include "driver/files.h"
#include "driver/messages.h"

namespace league {

namespace {

using StopMessage = std::string;

// `bytes` is a buffer kept from team to team.
StopMessage load_roster(const TeamEntry& team, FileBuffer& bytes,
                        std::vector<PlayerRecord>& players) {
  if (read_whole_file(team.roster_file, bytes) != OpenResult::kOpened) {
    return roster_missing(team.roster_file);
  }
  if (StopMessage stop = unusable_form(team.roster_file, bytes.bytes(),
                                       LeagueFileKind::kRoster);
      !stop.empty()) {
    return stop;
  }
  RosterRead roster_read = read_roster(bytes.bytes(), kMaxPlayers);
  if (!roster_read.ok()) {
    return roster_out_of_range(team.roster_file,
                               roster_read.out_of_range_token);
  }
  players = std::move(roster_read.players);
  return {};
}

// The notes of the team's previous report; none when there is no such
// file. A report that is there but cannot be read, or is saved in a form
// whose notes cannot be found, stops the run, since replacing it would lose
// every note typed into it.
StopMessage load_previous_notes(const TeamEntry& team, FileBuffer& bytes,
                                std::vector<InfoRecord>& notes) {
  switch (read_whole_file(team.info_file, bytes)) {
    case OpenResult::kOpened: {
      StopMessage stop =
          unusable_form(team.info_file, bytes.bytes(), LeagueFileKind::kReport);
      if (stop.empty()) read_info_notes(bytes.bytes(), kMaxNotes, notes);
      return stop;
    }
    case OpenResult::kMissing:
      notes.clear();
      return {};
    case OpenResult::kUnreadable:
      break;
  }
  return report_unreadable(team.info_file);
}

// Values every player of the team, in roster order. A player whose row is
// missing or whose amounts do not fit stops the run.
StopMessage value_team(const std::vector<PlayerRecord>& players,
                       const ValueSettings& settings,
                       std::vector<PlayerValuation>& valuations) {
  valuations.clear();
  for (const PlayerRecord& player : players) {
    const PlayerValuation valuation = value_player(player, settings);
    switch (valuation.failure) {
      case ValuationFailure::kNone:
        break;
      case ValuationFailure::kNoValueRow:
        return no_value_row(valuation.ranking.main_skill);
      case ValuationFailure::kAmountOutOfRange:
        return amount_out_of_range(player.name);
    }
    valuations.push_back(valuation);
  }
  return {};
}

}  // namespace

void TeamPreparer::prepare(const TeamEntry& team, PreparedTeam& prepared) {
  prepared.stop = load_roster(team, roster_bytes_, players_);
  if (prepared.stop.empty()) {
    prepared.stop = load_previous_notes(team, report_bytes_, notes_);
  }
  if (prepared.stop.empty()) {
    prepared.stop = value_team(players_, settings_, valuations_);
  }
  if (prepared.stop.empty()) {
    compose_info_report(players_, valuations_, notes_, prepared.report);
  }
}

std::vector<bool> preparable_ahead(const TeamList& teams) {
  // Indices of 32 bits keep the list below small; a list too long for
  // them has every team prepared in its turn, which is always right.
  using TeamIndex = std::uint32_t;
  if (teams.size() > std::numeric_limits<TeamIndex>::max()) {
    return std::vector<bool>(teams.size(), false);
  }
  // The teams in the order in which their report names compare as files
  // here, and in team-list order among the same name: the first of a name
  // is the first team that writes that report. Report names share their
  // prefix, so their roster names compare as they do.
  std::vector<TeamIndex> by_report(teams.size());
  for (std::size_t i = 0; i < teams.size(); ++i) {
    by_report[i] = static_cast<TeamIndex>(i);
  }
  std::sort(by_report.begin(), by_report.end(),
            [&teams](TeamIndex a, TeamIndex b) {
              const std::string_view roster_a = teams.roster_file(a);
              const std::string_view roster_b = teams.roster_file(b);
              if (file_name_less(roster_a, roster_b)) return true;
              return !file_name_less(roster_b, roster_a) && a < b;
            });
  // Whether a team before `team` writes the report of roster `roster`.
  const auto report_written_before =
      [&teams, &by_report](std::string_view roster, std::size_t team) {
        const auto first = std::lower_bound(
            by_report.begin(), by_report.end(), roster,
            [&teams](TeamIndex writer, std::string_view wanted) {
              return file_name_less(teams.roster_file(writer), wanted);
            });
        return first != by_report.end() &&
               same_file_name(teams.roster_file(*first), roster) &&
               *first < team;
      };
  std::vector<bool> ahead(teams.size());
  for (std::size_t i = 0; i < teams.size(); ++i) {
    // Its roster is an earlier team's report when it is named like one.
    const std::string_view roster = teams.roster_file(i);
    const bool named_like_a_report =
        roster.size() > kInfoPrefix.size() &&
        same_file_name(roster.substr(0, kInfoPrefix.size()), kInfoPrefix);
    ahead[i] = !report_written_before(roster, i) &&
               !(named_like_a_report &&
                 report_written_before(roster.substr(kInfoPrefix.size()), i));
  }
  return ahead;
}

PreparationPool::PreparationPool(const TeamList& teams,
                                 const ValueSettings& settings,
                                 std::size_t workers)
    : teams_(teams),
      ahead_(preparable_ahead(teams)),
      own_preparer_(settings),
      slots_(kWindow) {
  workers = std::min(workers, teams.size());
  workers_.reserve(workers);
  for (std::size_t i = 0; i < workers; ++i) {
    std::thread worker =
        start_worker_thread([this, &settings] { work(settings); });
    if (!worker.joinable()) break;  // the run goes on with fewer
    workers_.push_back(std::move(worker));
  }
}

PreparationPool::~PreparationPool() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  room_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void PreparationPool::take(std::size_t index, PreparedTeam& prepared) {
  bool wake_workers = false;
  if (workers_.empty() || !ahead_[index]) {
    own_preparer_.prepare(teams_[index], prepared);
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

void PreparationPool::work(const ValueSettings& settings) {
  TeamPreparer preparer(settings);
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
      preparer.prepare(teams_[index], prepared);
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
