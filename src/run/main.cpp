#include <cstdlib>
#include <iostream>
#include <string_view>

#include "run/run.h"
#include "run/undo.h"

#ifndef LEAGUE_VERSION
#define LEAGUE_VERSION "unknown"
#endif

namespace {

const char kUsage[] =
    "usage: league-valuation [--undo [FOLDER]]\n"
    "\n"
    "Run in a league's folder (or double-click it there), it reads\n"
    "teams.dir, value_settings.dat and every roster, works out each\n"
    "player's position, wage and value, and rewrites each team's INFO_\n"
    "report, carrying over the notes of the report it replaces. It ends\n"
    "with Complete or the one error that stopped it, then waits for Enter.\n"
    "Check the league first with league-check.\n"
    "\n"
    "  --help, -h, /?  show this text, changing nothing\n"
    "  --version       show the version, changing nothing\n"
    "  --undo [FOLDER] put back the reports that the last run replaced\n"
    "                  (kept in previous-reports); again, the newer ones\n";

// `--undo [FOLDER]`: swaps the reports with those the last run kept; it
// ends as a run does. Anything else after it is a bad command line.
void undo_if_asked(int argc, char** argv) {
  if (argc < 2 || std::string_view(argv[1]) != "--undo") return;
  if (argc > 3) {
    std::cerr << "league-valuation: unexpected " << argv[3] << "\n\n" << kUsage;
    std::exit(2);
  }
  league::undo_valuation(argc == 3 ? argv[2] : "");
}

}  // namespace

// The league's files are found in the working directory. Only a request
// for help or the version is an argument; any other is ignored.
int main(int argc, char** argv) {
  undo_if_asked(argc, argv);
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
