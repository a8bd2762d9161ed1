// league-valuation --undo, --redo and --history over the league's history
// of runs (src/history/). --undo swaps the league's reports with those
// kept by the last run not yet undone, so that they are as they were
// before it, and the generation then holds the run's own reports; each
// further --undo goes one run further back. --redo swaps back the run
// undone last, as long as nothing replaced the reports since. Nothing is
// ever lost: what a swap takes out of the league it keeps.
#ifndef LEAGUE_RUN_UNDO_H_
#define LEAGUE_RUN_UNDO_H_

#include <string>

#include "files/league_files.h"

namespace league {

// Does the --undo over `files` and returns the one message it ends with:
// what it put back and what a next --undo or --redo would do, or why it
// put back nothing.
std::string undo_league(LeagueFiles& files);
// The same for --redo.
std::string redo_league(LeagueFiles& files);
// The text of --history: the runs kept, newest first.
std::string league_history(LeagueFiles& files);

// The entries of --undo and --redo in the working folder: print the
// message and pause, as a run does; the exit status is 1.
[[noreturn]] void undo_valuation();
[[noreturn]] void redo_valuation();
// Of --history: prints the runs kept; pauses only in a console window of
// its own. The exit status is 0, or 1 when the history cannot be read.
int show_history();

}  // namespace league

#endif  // LEAGUE_RUN_UNDO_H_
