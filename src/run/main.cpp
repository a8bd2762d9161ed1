#include <iostream>
#include <string_view>

#include "run/run.h"

#ifndef LEAGUE_VERSION
#define LEAGUE_VERSION "unknown"
#endif

namespace {

const char kUsage[] =
    "usage: league-valuation\n"
    "\n"
    "Run in a league's folder (or double-click it there), it reads\n"
    "teams.dir, value_settings.dat and every roster, works out each\n"
    "player's position, wage and value, and rewrites each team's INFO_\n"
    "report, carrying over the notes of the report it replaces. It ends\n"
    "with Complete or the one error that stopped it, then waits for Enter.\n"
    "Check the league first with league-check.\n"
    "\n"
    "  --help, -h, /?  show this text, changing nothing\n"
    "  --version       show the version, changing nothing\n";

}  // namespace

// The league's files are found in the working directory. Only a request
// for help or the version is an argument; any other is ignored.
int main(int argc, char** argv) {
  if (argc == 2) {
    const std::string_view argument = argv[1];
    if (argument == "--help" || argument == "-h" || argument == "/?") {
      std::cout << kUsage;
      return 0;
    }
    if (argument == "--version") {
      std::cout << "league-valuation " << LEAGUE_VERSION << "\n";
      return 0;
    }
  }
  league::run_valuation();
}
