// league-valuation: values the league in the working folder, or in the
// folder named on its command line (a folder dropped onto it in Explorer);
// with --undo and --redo, moves the league's reports back and forth over
// the history of runs kept in previous-reports, which --history lists.
#include <algorithm>

#include "cli/command_line.h"
#include "cli/ending.h"
#include "run/run.h"
#include "run/undo.h"

#ifndef LEAGUE_VERSION
#define LEAGUE_VERSION "unknown"
#endif

namespace {

const char kUsage[] =
    "usage: league-valuation [--undo | --redo | --history] [FOLDER]\n"
    "\n"
    "Run in a league's folder (or double-click it there, or drop the\n"
    "league's folder onto it), it reads teams.dir, value_settings.dat and\n"
    "every roster of the league in FOLDER (by default the current folder),\n"
    "works out each player's position, wage and value, and rewrites each\n"
    "team's INFO_ report, carrying over the notes of the report it\n"
    "replaces. It ends with Complete or the one error that stopped it, then\n"
    "waits for Enter. Check the league first with league-check.\n"
    "\n"
    "  --help, -h, /?  show this text, changing nothing\n"
    "  --version       show the version, changing nothing\n"
    "  --undo          put back the reports from before the last run not\n"
    "                  yet undone (kept in previous-reports); each further\n"
    "                  --undo goes one run further back\n"
    "  --redo          put back the reports of the run undone last\n"
    "  --history       list the runs kept in previous-reports\n";

const league::ToolText kTool = {"league-valuation", kUsage, LEAGUE_VERSION};

int tool_main(int argc, char** argv) {
  const league::CommandLine command = league::parse_command_line(
      league::arguments_of(argc, argv),
      {{"--undo", false}, {"--redo", false}, {"--history", false}});
  if (command.asks != league::CommandLine::Asks::kRun) {
    return league::answer_without_running(command, kTool);
  }
  const auto differs = [&command](const auto& option) {
    return option.first != command.options.front().first;
  };
  if (std::any_of(command.options.begin(), command.options.end(), differs)) {
    league::CommandLine bad = command;
    bad.asks = league::CommandLine::Asks::kBad;
    bad.complaint = "--undo, --redo and --history go one at a time";
    return league::answer_without_running(bad, kTool);
  }
  if (!league::enter_folder(command, kTool)) return league::kBadCommandLine;
  // Each ends as a run does.
  if (command.value("--undo") != nullptr) league::undo_valuation();
  if (command.value("--redo") != nullptr) league::redo_valuation();
  if (command.value("--history") != nullptr) return league::show_history();
  // Whatever goes wrong, the run ends with a message and the pause.
  return league::end_tool(league::run_valuation, {.pauses = true});
}

}  // namespace

int main(int argc, char** argv) {
  return league::without_abort([argc, argv] { return tool_main(argc, argv); },
                               true);
}
