/*
 * Copies what the steps of preparing a team tell an observer, and tells it again later from the
 * copies. Each recording callback stores its arguments first and then appends a step; replay()
 * walks the steps and hands over what was stored for each. ReplayedAhead::take() replays a team
 * that a worker prepared, while one prepared on the calling thread reaches the observer directly.
 */
#include "check/replayed_ahead.h"

#include <algorithm>
#include <exception>
#include <string_view>

namespace league {

// Only the lists that grow are cleared. The other members may still hold the last team's data, but
// replay() reads them only for a step in `steps_`, which is added after they are overwritten.
void RecordedSteps::begin(PreparedTeam&) {
  steps_.clear();
  refused_.clear();
  not_valued_.clear();
}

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
  // The copied records still point at the source's text until the loop below moves each cell to
  // its copy. With a name of 5 bytes and a wage of 3, the name starts at 0, the wage at 5 and the
  // next cell at 8.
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
  // replay() can drop a composed report but could not make one that was left out, so the answer
  // here is yes.
  return true;
}

void RecordedSteps::replay(const TeamEntry& team, PipelineObserver& observer,
                           PreparedTeam& prepared) const {
  // Refusals and players not valued can come more than once for a team, so each has a list and a
  // cursor: the second kNotValued takes `not_valued_[1]`. Every other step has a single slot,
  // which holds what was told last.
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

void ReplayedAhead::take(std::size_t index, PreparedTeam& prepared) {
  const TeamEntry& team = teams_[index];
  if (!ahead_.take(index, prepared, taken_steps_,
                   [&] { own_pipeline_.prepare(team, prepared); })) {
    // The callback prepared the team on this thread, and `own_pipeline_` told the observer as it
    // went, so nothing is left to replay.
    return;
  }
  // Thrown before the replay, so the observer hears none of the steps recorded for this team.
  if (prepared.error) std::rethrow_exception(prepared.error);
  if (prepared.lacked_descriptor) {
    // The workers' reads may hold the descriptors: without them the team
    // is prepared again here, and only that is heard of.
    ahead_.retire_workers();
    own_pipeline_.prepare(team, prepared);
  } else {
    taken_steps_.replay(team, observer_, prepared);
  }
}

}  // namespace league
