// The checker's teams prepared ahead of their turn: its observer must hear
// of every team in team-list order, on its own thread. So each worker
// prepares a team with a recorder of what the steps tell, and the team's
// turn tells it all to the observer, as if the team were prepared then.
#ifndef LEAGUE_CHECK_REPLAYED_AHEAD_H_
#define LEAGUE_CHECK_REPLAYED_AHEAD_H_

#include <cstddef>
#include <string>
#include <vector>

#include "files/league_files.h"
#include "inputs/roster.h"
#include "inputs/team_list.h"
#include "inputs/value_settings.h"
#include "messages/messages.h"
#include "pipeline/notes_at_risk.h"
#include "pipeline/team_pipeline.h"
#include "pipeline/teams_ahead.h"
#include "report/info_report.h"
#include "textfile/read_notice.h"
#include "valuation/wage_value.h"

namespace league {

// What one team's steps told an observer, with copies of all they showed.
class RecordedSteps : public PipelineObserver {
 public:
  // `keeps_states`: what the observer that hears it later answers.
  explicit RecordedSteps(bool keeps_states = false)
      : keeps_states_(keeps_states) {}

  // A new team, prepared into `prepared`: forgets the one recorded before.
  void begin(PreparedTeam& prepared);
  // Tells `observer` what the steps of `team` told, in order. Where it
  // answers that the report is not to be composed, `prepared` drops it.
  void replay(const TeamEntry& team, PipelineObserver& observer,
              PreparedTeam& prepared) const;

  void file_refused(const std::string& file, LeagueFileKind kind, bool read,
                    const Stop& stop) override;
  // Never told while a team is prepared.
  void team_list_read(const TeamList&, const std::vector<std::size_t>&,
                      const ReadNotices&) override {}
  void settings_read(const SettingsRead&, const ReadNotices&) override {}
  void roster_read(const TeamEntry& team, const RosterRead& roster,
                   const ReadNotices& notices) override;
  void report_read(const TeamEntry& team, const RosterRead& roster,
                   const std::vector<InfoRecord>& notes,
                   const ReadNotices& notices, const NotesAtRisk& risk,
                   const std::vector<std::size_t>& gone) override;
  void player_not_valued(const TeamEntry& team, const PlayerRecord& player,
                         std::size_t line, const PlayerValuation& valuation,
                         const Stop& stop) override;
  // The report is composed: whether it stands, the replay tells.
  bool team_valued(const TeamEntry& team,
                   const std::vector<PlayerRecord>& players,
                   const std::vector<PlayerValuation>& valuations,
                   const std::vector<InfoRecord>& notes) override;
  bool keeps_report_states() const override { return keeps_states_; }

 private:
  enum class Step {
    kFileRefused,
    kRosterRead,
    kReportRead,
    kNotValued,
    kValued
  };
  struct Refused {
    std::string file;
    LeagueFileKind kind;
    bool read;
    Stop stop;
  };
  struct NotValued {
    PlayerRecord player;
    std::size_t line;
    PlayerValuation valuation;
    Stop stop;
  };
  // Notes whose cells point into bytes of their own.
  struct OwnNotes {
    std::vector<InfoRecord> notes;
    std::vector<char> bytes;
    void assign(const std::vector<InfoRecord>& from);
  };

  bool keeps_states_;
  std::vector<Step> steps_;  // in the order they came
  std::vector<Refused> refused_;
  std::vector<NotValued> not_valued_;
  RosterRead roster_;
  ReadNotices roster_notices_;
  RosterRead report_roster_;
  OwnNotes report_notes_;
  ReadNotices report_notices_;
  NotesAtRisk risk_;
  std::vector<std::size_t> gone_;
  std::vector<PlayerRecord> valued_players_;
  std::vector<PlayerValuation> valuations_;
  OwnNotes valued_notes_;
};

// Hands over every team in order, prepared ahead on workers where it may
// be (`ahead`, as write_order() tells), and tells the observer of all of
// it on the calling thread in the team's turn.
class ReplayedAhead {
 public:
  // The workers read through `files`, the calling thread through
  // `own_files` (which may see reports that earlier teams write), and
  // `observer` hears of every team on the calling thread; all must outlive
  // this. With no workers, or where no thread can be started, every team
  // is prepared on the calling thread.
  ReplayedAhead(LeagueFiles& files, LeagueFiles& own_files,
                const TeamList& teams, const ValueSettings* settings,
                const std::vector<bool>& ahead, PipelineObserver& observer,
                std::size_t workers)
      : teams_(teams),
        observer_(observer),
        own_pipeline_(own_files, settings, &observer),
        ahead_(files, teams, settings, ahead,
               RecordedSteps(observer.keeps_report_states()), workers) {}

  // The prepared team `index`, which is the number of teams taken so far;
  // the observer has heard of all of it.
  void take(std::size_t index, PreparedTeam& prepared);

 private:
  const TeamList& teams_;
  PipelineObserver& observer_;
  TeamPipeline own_pipeline_;
  RecordedSteps taken_steps_;  // of the team take() hands over
  TeamsAhead<RecordedSteps> ahead_;
};

}  // namespace league

#endif  // LEAGUE_CHECK_REPLAYED_AHEAD_H_
