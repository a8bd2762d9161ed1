// The league checker: every problem in a league's files, found by reading
// them with the valuation's own readers and rules, without writing
// anything. Each finding has a severity by what the official loses, as
// compilers have them: an error is what stops the valuation, or makes
// what it writes certainly wrong (values, or a note read from another
// cell); a warning is something the valuation drops that may be meant (a
// note of a player who left, a line skipped); a note is harmless (a
// byte-order mark skipped).
#ifndef LEAGUE_CHECK_CHECK_H_
#define LEAGUE_CHECK_CHECK_H_

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "check/finding.h"
#include "files/league_files.h"
#include "inputs/roster.h"
#include "inputs/team_list.h"
#include "report/info_report.h"
#include "valuation/wage_value.h"

namespace league {

// What the checker found in one team's files.
struct TeamFindings {
  std::size_t errors = 0;
  std::size_t warnings = 0;  // before folding
  std::size_t notes_at_risk = 0;
};

struct CheckResult {
  std::vector<Finding> findings;  // in the order in which the run meets them
  std::size_t teams = 0;
  TeamList team_list;                  // as the run reads it
  std::vector<TeamFindings> per_team;  // in team-list order
  // The message that the run would end with instead of "Complete": that of
  // the first error. Empty when the run would complete.
  std::string run_stop;
  // Notes of previous reports that the run would not carry over.
  std::size_t notes_at_risk = 0;
  // Every finding counted, folded or not, and whether or not `findings`
  // holds it.
  std::size_t errors_that_stop = 0;
  std::size_t errors_of_wrong_values = 0;
  std::size_t warnings = 0;
  std::size_t notes = 0;

  std::size_t count(Severity severity) const;
};

// A team whose players the run would value, as the run would see it: its
// players in roster order with their valuations, and the notes of its
// previous report. Everything is valid only while the call lasts.
struct ValuedTeam {
  std::size_t index;  // in the team list
  const TeamEntry& team;
  const std::vector<PlayerRecord>& players;
  const std::vector<PlayerValuation>& valuations;
  const std::vector<InfoRecord>& notes;
  // What the checker has found in the team's files so far.
  const TeamFindings& found;
};
using ValuedTeamSink = std::function<void(const ValuedTeam&)>;

// Takes the findings as they are made, file by file, folded.
using FindingSink = std::function<void(const Finding&)>;

// Checks the whole league as one run of the valuation would meet it, team
// after team; unlike the run it goes on after an error. A file that an
// earlier team's report replaces is read as that report. Each team whose
// files hold no error that stops the run is handed to `valued`, if given,
// once it is valued: as the run writes it, wrong values and all.
// The findings go to `found`, if given, as soon as each team's are
// complete (the team list's and the settings' first), and are then not
// kept in the result, whose memory does not grow with them; without it
// they are in `findings`. Folding works within what goes out at once.
CheckResult check_league(LeagueFiles& files, const ValuedTeamSink& valued = {},
                         const FindingSink& found = {});
// The same with `workers` threads preparing teams ahead (the run's
// number by default; 0 prepares each team in its turn): the same result.
CheckResult check_league(LeagueFiles& files, const ValuedTeamSink& valued,
                         const FindingSink& found, std::size_t workers);

// "FILE:LINE: error: TEXT" (or warning:, note:), the compiler convention;
// without ":LINE" when no line fits. `folder` goes before the file name.
std::string format_finding(const Finding& finding, const std::string& folder);

// "N errors (A stop the run, B give wrong values), M warnings in T teams",
// without the part in brackets when there is no error and without a
// count of 0 in it, with ", K notes at risk" before "in" when there are
// such notes. Notes (the harmless findings) are not counted.
std::string summary_line(const CheckResult& result);

}  // namespace league

#endif  // LEAGUE_CHECK_CHECK_H_
