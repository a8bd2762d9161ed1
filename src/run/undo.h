// league-valuation --undo: swaps the league's reports with those kept in
// previous-reports by the last run, so that a second --undo
// redoes, and nothing is ever lost.
#ifndef LEAGUE_RUN_UNDO_H_
#define LEAGUE_RUN_UNDO_H_

#include <string>

#include "files/league_files.h"

namespace league {

// Does the --undo in the working directory and returns the one message it
// ends with: what it put back, or why it put back nothing.
std::string undo_league();
// The same over `files`.
std::string undo_league(LeagueFiles& files);

// The entry of --undo: in `folder` (the working directory when empty),
// prints the message and pauses, as a run does; the exit status is 1.
[[noreturn]] void undo_valuation(const std::string& folder);

}  // namespace league

#endif  // LEAGUE_RUN_UNDO_H_
