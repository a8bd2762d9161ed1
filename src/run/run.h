// The run driver: one batch over every team of the league.
#ifndef LEAGUE_RUN_RUN_H_
#define LEAGUE_RUN_RUN_H_

#include <cstddef>
#include <string>

#include "files/league_files.h"

namespace league {

// Does the whole run in the working directory and returns the one message
// that it ends with: "Complete", or the error that stopped it.
std::string run_league();
// The same over `files`, with `workers` threads that prepare teams ahead
// (none: the run prepares each team itself, when its turn comes).
std::string run_league(LeagueFiles& files, std::size_t workers);

// The program's work: runs the league in the working folder, prints its
// message and gives the exit status, which is 1 for every run, a
// successful one included. What it throws (no memory) has unwound what it
// staged; the tool's ending (cli/ending.h) tells it and pauses.
int run_valuation();

}  // namespace league

#endif  // LEAGUE_RUN_RUN_H_
