// The run driver: one batch over every team of the league.
#ifndef LEAGUE_DRIVER_RUN_H_
#define LEAGUE_DRIVER_RUN_H_

#include <string>

namespace league {

// Does the whole run in the working directory and returns the one message
// that it ends with: "Complete", or the error that stopped it.
std::string run_league();

// Shows "\nPress Enter.", waits for one character of standard input (at the
// end of the input it returns at once) and ends the process with `status`.
[[noreturn]] void pause_and_exit(int status);

// The program's entry: runs the league, prints its message and pauses.
// Every run ends with exit status 1, a successful one included.
[[noreturn]] void run_valuation();

}  // namespace league

#endif  // LEAGUE_DRIVER_RUN_H_
