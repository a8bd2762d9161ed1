#include "run/prepare.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "files/files.h"
#include "messages/messages.h"

namespace league {

namespace {

using StopMessage = std::string;

// `bytes` is a buffer kept from team to team; `no_descriptor` tells that
// the file could not be opened for want of a file descriptor.
StopMessage load_roster(const TeamEntry& team, FileBuffer& bytes,
                        std::vector<PlayerRecord>& players,
                        bool& no_descriptor) {
  const OpenResult opened = read_whole_file(team.roster_file, bytes);
  no_descriptor = opened == OpenResult::kNoDescriptor;
  if (opened != OpenResult::kOpened) return roster_missing(team.roster_file);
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
// every note typed into it. `notices` tell of the notes it drops.
StopMessage load_previous_notes(const TeamEntry& team, FileBuffer& bytes,
                                std::vector<InfoRecord>& notes,
                                ReadNotices& notices, ReportState& before,
                                bool& no_descriptor) {
  const OpenResult opened = read_whole_file(team.info_file, bytes);
  no_descriptor = opened == OpenResult::kNoDescriptor;
  notices.clear();
  before = {};
  switch (opened) {
    case OpenResult::kOpened: {
      StopMessage stop =
          unusable_form(team.info_file, bytes.bytes(), LeagueFileKind::kReport);
      if (stop.empty()) {
        read_info_notes(bytes.bytes(), kMaxNotes, notes, &notices);
        before = ReportState::of(bytes.bytes());
      }
      return stop;
    }
    case OpenResult::kMissing:
      notes.clear();
      return {};
    case OpenResult::kUnreadable:
    case OpenResult::kNoDescriptor:
      break;
  }
  return report_unreadable(team.info_file);
}

bool holds_a_note(const ReadNotice& notice) {
  return !notice.extra.empty() && notice.extra != "N/A";
}

// The notes of the previous report that the new one does not carry over
// whole: those of players the roster does not have, those cut to their
// first word, and those on lines the reader cannot take (cells run
// together, the two first lines, past the 50th note line), as the checker
// counts them.
std::size_t notes_dropped(const std::vector<PlayerRecord>& players,
                          const std::vector<InfoRecord>& notes,
                          const ReadNotices& notices) {
  std::vector<std::string_view> names;
  names.reserve(players.size());
  for (const PlayerRecord& player : players) names.push_back(player.name);
  std::sort(names.begin(), names.end());
  std::size_t dropped = 0;
  // A line whose name or cell holds a blank is read with another cell as
  // its note: its own note is what is lost, counted below.
  std::vector<std::size_t> misread_lines;
  for (const ReadNotice& notice : notices) {
    if (notice.kind == NoticeKind::kBlankInReportName ||
        notice.kind == NoticeKind::kSplitReportCell) {
      misread_lines.push_back(notice.line);
    }
  }
  std::vector<std::size_t> gone_lines;
  for (const InfoRecord& note : notes) {
    if (note.information == "N/A" ||
        std::binary_search(names.begin(), names.end(), note.name) ||
        std::find(misread_lines.begin(), misread_lines.end(), note.line) !=
            misread_lines.end()) {
      continue;
    }
    ++dropped;
    gone_lines.push_back(note.line);
  }
  for (const ReadNotice& notice : notices) {
    switch (notice.kind) {
      case NoticeKind::kNotANoteLine:
      case NoticeKind::kHeaderIsAPlayerLine:
        if (holds_a_note(notice)) ++dropped;
        break;
      case NoticeKind::kNotePastLimit:
      case NoticeKind::kEndOfInputByte:
        dropped += std::strtoul(notice.extra.c_str(), nullptr, 10);
        break;
      case NoticeKind::kBlankInReportName:
      case NoticeKind::kSplitReportCell:
        if (!notice.extra.empty()) ++dropped;
        break;
      case NoticeKind::kSeveralWordsInNote:
        // A note of a player who is gone is counted once.
        if (std::find(gone_lines.begin(), gone_lines.end(), notice.line) ==
            gone_lines.end()) {
          ++dropped;
        }
        break;
      default:
        break;
    }
  }
  return dropped;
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
  prepared.stop =
      load_roster(team, roster_bytes_, players_, prepared.lacked_descriptor);
  if (prepared.stop.empty()) {
    prepared.stop =
        load_previous_notes(team, report_bytes_, notes_, notices_,
                            prepared.before, prepared.lacked_descriptor);
  }
  if (prepared.stop.empty()) {
    prepared.stop = value_team(players_, settings_, valuations_);
  }
  if (prepared.stop.empty()) {
    compose_info_report(players_, valuations_, notes_, prepared.report);
    prepared.after = ReportState::of(prepared.report);
    prepared.notes_dropped = notes_dropped(players_, notes_, notices_);
  }
}

std::vector<bool> preparable_ahead(const TeamList& teams) {
  return write_order(teams).ahead;
}

WriteOrder write_order(const TeamList& teams) {
  // Each file by a hash of its key: two teams whose files share a hash are
  // taken to share the file, which at worst makes one of them wait for
  // its turn, which is always right. Hashes keep a long list small.
  const auto key_hash = [](const std::string& key) {
    return std::hash<std::string>{}(key);
  };
  WriteOrder order;
  order.first_writer.resize(teams.size());
  // The reports' hashes with their teams, in the order of the hashes and
  // among equal ones of the teams: the first of a hash is its first writer.
  std::vector<std::pair<std::size_t, std::size_t>> writers(teams.size());
  {
    // Whether a team writes an earlier team's report must be known for
    // sure (its old report is not kept again): by the whole key.
    std::unordered_map<std::string, std::size_t> first_of_key;
    first_of_key.reserve(teams.size());
    for (std::size_t i = 0; i < teams.size(); ++i) {
      std::string key = file_key(teams.info_file(i));
      writers[i] = {key_hash(key), i};
      order.first_writer[i] =
          first_of_key.emplace(std::move(key), i).first->second;
    }
  }
  std::vector<std::size_t> reports(teams.size());
  for (const auto& [report, team] : writers) reports[team] = report;
  std::sort(writers.begin(), writers.end());
  const auto written_before = [&writers](std::size_t file, std::size_t team) {
    const auto first =
        std::lower_bound(writers.begin(), writers.end(),
                         std::pair<std::size_t, std::size_t>{file, 0});
    return first != writers.end() && first->first == file &&
           first->second < team;
  };
  // A team may go ahead when no earlier team writes its roster or its
  // report: a team listed twice, a roster that is an earlier report by
  // its name or through a link.
  order.ahead.resize(teams.size());
  for (std::size_t i = 0; i < teams.size(); ++i) {
    const std::size_t roster =
        key_hash(file_key(std::string(teams.roster_file(i))));
    order.ahead[i] =
        !written_before(roster, i) && !written_before(reports[i], i);
  }
  return order;
}

PreparationPool::PreparationPool(const TeamList& teams,
                                 const ValueSettings& settings,
                                 std::size_t workers)
    : teams_(teams),
      order_(write_order(teams)),
      ahead_(order_.ahead),
      first_writer_(order_.first_writer),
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
