// The steps of a run, in the order the run takes them: the league's own
// files first (the kept folder, the team list, the value settings), then
// team after team its roster read, its previous report read, its players
// valued and its new report composed. The run executes them; the checker
// and the overview execute the same steps with an observer, which hears of
// everything each step meets, so that a new stop or a new notice reaches
// all three tools by being added here once.
#ifndef LEAGUE_PIPELINE_TEAM_PIPELINE_H_
#define LEAGUE_PIPELINE_TEAM_PIPELINE_H_

#include <cstddef>
#include <exception>
#include <string>
#include <vector>

#include "files/league_files.h"
#include "history/history.h"
#include "inputs/roster.h"
#include "inputs/team_list.h"
#include "inputs/value_settings.h"
#include "messages/messages.h"
#include "messages/stop.h"
#include "pipeline/notes_at_risk.h"
#include "report/info_report.h"
#include "report/report_state.h"
#include "textfile/read_notice.h"
#include "valuation/wage_value.h"

namespace league {

// Hears of what the steps meet. The notices of numbers that stop the run
// carry the run's own message as their detail. References are valid only
// while the call lasts.
class PipelineObserver {
 public:
  virtual ~PipelineObserver() = default;

  // The run stops at `file` with `stop`, before reading a word of it:
  // it could not be read (`read` false), or it is saved in a form that no
  // reader takes.
  virtual void file_refused(const std::string& file, LeagueFileKind kind,
                            bool read, const Stop& stop) = 0;
  virtual void team_list_read(const TeamList& teams,
                              const std::vector<std::size_t>& lines,
                              const ReadNotices& notices) = 0;
  virtual void settings_read(const SettingsRead& settings,
                             const ReadNotices& notices) = 0;

  // The steps of the team being prepared.
  virtual void roster_read(const TeamEntry& team, const RosterRead& roster,
                           const ReadNotices& notices) = 0;
  // `gone` indexes the notes of players not in the roster.
  virtual void report_read(const TeamEntry& team, const RosterRead& roster,
                           const std::vector<InfoRecord>& notes,
                           const ReadNotices& notices, const NotesAtRisk& risk,
                           const std::vector<std::size_t>& gone) = 0;
  // The run stops at the player with `stop`; the steps go on with the
  // team's other players, so that the observer hears of each.
  virtual void player_not_valued(const TeamEntry& team,
                                 const PlayerRecord& player, std::size_t line,
                                 const PlayerValuation& valuation,
                                 const Stop& stop) = 0;
  // Every player valued: whether the team's report is to be composed.
  virtual bool team_valued(const TeamEntry& team,
                           const std::vector<PlayerRecord>& players,
                           const std::vector<PlayerValuation>& valuations,
                           const std::vector<InfoRecord>& notes) = 0;
  // Whether the steps give the prepared team its reports' states and the
  // notes it drops, as they do without an observer: the run's own
  // observer wants them, the checker's does not.
  virtual bool keeps_report_states() const { return false; }
};

// What stops a run before it reads a league file: the history's folder
// previous-reports is no folder (or a link), or an --undo or --redo in it
// was stopped.
Stop kept_folder_stop(LeagueFiles& files);
// The same, given the history's listing (list_generations()).
Stop kept_folder_stop(LeagueFiles& files,
                      const std::vector<Generation>& generations);

// Reads the team list; the stop of the run when it cannot.
Stop read_team_list_step(LeagueFiles& files, TeamList& teams,
                         PipelineObserver* observer = nullptr);

// Reads the value settings; the stop of the run when it cannot.
// `bytes_read`, where given, gets the file's bytes (the run keeps them).
Stop read_settings_step(LeagueFiles& files, ValueSettings& settings,
                        PipelineObserver* observer = nullptr,
                        std::string* bytes_read = nullptr);

// One team's share of what a run tells before its last line (the run's
// account, run_account.h): the notes its new report does not carry over,
// the roster lines of players it skips, whether its values are probably
// wrong.
struct TeamAccount {
  std::string team;  // the roster's name, as teams.dir has it
  std::size_t notes_not_carried = 0;
  std::size_t players_skipped = 0;
  bool blank_cell = false;  // a cell of a skipped line is probably blank
  bool wrong_values = false;
};

// What preparing a team gives: its new report, or the stop of the run at
// that team.
struct PreparedTeam {
  Stop stop;
  std::string report;
  bool composed = false;
  // What a worker thread could not prepare the team for (no memory): it
  // is thrown on the thread that takes the team.
  std::exception_ptr error;
  // A file could not be opened for want of a descriptor.
  bool lacked_descriptor = false;
  // Without an observer (or with one that keeps them): the previous
  // report as read and the new one, and the notes of the previous report
  // that the new one does not carry over whole.
  ReportState before;
  ReportState after;
  std::size_t notes_dropped = 0;
  // The same: the figures of the new report's players, as the run's
  // summary holds them for the overview's season.
  std::string summary;
  // Filled by the run's observer (AccountObserver).
  TeamAccount account;
  // The previous report's status as its read found it, where told.
  OpenedStatus old_report;
};

// Prepares one team after another, with buffers kept from team to team.
// Preparing a team reads files and changes none.
class TeamPipeline {
 public:
  // Without `settings` the players are not valued (the checker goes on
  // after settings the run stops at); `files`, `settings` and `observer`
  // must outlive the pipeline.
  TeamPipeline(LeagueFiles& files, const ValueSettings* settings,
               PipelineObserver* observer = nullptr)
      : files_(files), settings_(settings), observer_(observer) {}

  void prepare(const TeamEntry& team, PreparedTeam& prepared);

 private:
  Stop read_roster_step(const TeamEntry& team, bool& no_descriptor);
  Stop read_report_step(const TeamEntry& team, PreparedTeam& prepared);
  Stop value_step(const TeamEntry& team);
  bool keeps_states() const {
    return observer_ == nullptr || observer_->keeps_report_states();
  }

  LeagueFiles& files_;
  const ValueSettings* settings_;
  PipelineObserver* observer_;
  FileBuffer roster_bytes_;
  FileBuffer report_bytes_;  // the previous report's
  RosterRead roster_;
  ReadNotices roster_notices_;
  std::vector<InfoRecord> notes_;
  ReadNotices notices_;  // of the previous report
  std::vector<PlayerValuation> valuations_;
};

}  // namespace league

#endif  // LEAGUE_PIPELINE_TEAM_PIPELINE_H_
