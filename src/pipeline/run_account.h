// What a run tells before its last line, beside Complete or the stop: the
// notes it did not carry over, the players it did not value, the teams
// whose values are probably wrong. An observer of the team pipeline
// collects each team's share on the thread that prepares it; the run adds
// up the shares of the teams whose reports it put in place, and words them
// with account_lines().
#ifndef LEAGUE_PIPELINE_RUN_ACCOUNT_H_
#define LEAGUE_PIPELINE_RUN_ACCOUNT_H_

#include <cstddef>
#include <string>
#include <vector>

#include "pipeline/team_pipeline.h"
#include "textfile/read_notice.h"

namespace league {

// Whether the checker reports `notice` as an error that gives wrong
// values: the run completes with something certainly wrong.
bool gives_wrong_values(const ReadNotice& notice);

// The account of the teams whose reports are in place.
class RunAccount {
 public:
  void add(const TeamAccount& team);

  struct Kind {
    std::size_t count = 0;           // notes, players or teams
    std::vector<std::string> teams;  // the first six
    std::size_t teams_in_all = 0;
  };
  const Kind& notes() const { return notes_; }
  const Kind& players() const { return players_; }
  const Kind& wrong_values() const { return wrong_values_; }
  bool blank_cell() const { return blank_cell_; }

 private:
  static void add_team(Kind& kind, std::size_t count, const std::string& team);

  Kind notes_;
  Kind players_;
  Kind wrong_values_;
  bool blank_cell_ = false;
};

// The account's lines, each with its line end "\n", in the order notes,
// players, values; empty when there is nothing to tell.
std::string account_lines(const RunAccount& account);

// Hears the steps of one team after another and fills the account of the
// team being prepared, which begin() names.
class AccountObserver : public PipelineObserver {
 public:
  void begin(PreparedTeam& team) { account_ = &team.account; }

  void file_refused(const std::string&, LeagueFileKind, bool,
                    const Stop&) override {}
  void team_list_read(const TeamList&, const std::vector<std::size_t>&,
                      const ReadNotices&) override {}
  void settings_read(const SettingsRead&, const ReadNotices&) override {}
  void roster_read(const TeamEntry& team, const RosterRead& roster,
                   const ReadNotices& notices) override;
  void report_read(const TeamEntry& team, const RosterRead& roster,
                   const std::vector<InfoRecord>& notes,
                   const ReadNotices& notices, const NotesAtRisk& risk,
                   const std::vector<std::size_t>& gone) override;
  void player_not_valued(const TeamEntry&, const PlayerRecord&, std::size_t,
                         const PlayerValuation&, const Stop&) override {}
  bool team_valued(const TeamEntry&, const std::vector<PlayerRecord>&,
                   const std::vector<PlayerValuation>&,
                   const std::vector<InfoRecord>&) override {
    return true;
  }
  bool keeps_report_states() const override { return true; }

 private:
  TeamAccount* account_ = nullptr;
};

}  // namespace league

#endif  // LEAGUE_PIPELINE_RUN_ACCOUNT_H_
