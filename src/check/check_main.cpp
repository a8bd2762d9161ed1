// league-check: runs the checker on a league folder and prints what it
// finds, one line per finding as each team's findings are complete, then
// a summary.
#include <iostream>
#include <string>

#include "check/check.h"
#include "cli/command_line.h"
#include "cli/ending.h"
#include "files/files.h"

#ifndef LEAGUE_VERSION
#define LEAGUE_VERSION "unknown"
#endif

namespace {

constexpr int kNoError = 0;
constexpr int kErrorFound = 1;

const char kUsage[] =
    "usage: league-check [FOLDER]\n"
    "\n"
    "Checks the league's files in FOLDER (by default the current folder):\n"
    "teams.dir, value_settings.dat, every roster and every previous INFO_\n"
    "report. It writes nothing. Each finding is a line FILE:LINE: error:,\n"
    "warning: or note: with what the valuation would do. An error stops the\n"
    "valuation or makes what it writes wrong; a warning is something it\n"
    "would drop that may be meant (a note, a line); a note is harmless.\n"
    "The exit status is 0 without errors, 1 with errors and 2 for a bad\n"
    "command line.\n"
    "\n"
    "  --help, -h, /?  show this text\n"
    "  --version       show the version\n";

const league::ToolText kTool = {"league-check", kUsage, LEAGUE_VERSION};

int check(const std::string& shown_folder) {
  league::DiskFiles files;
  const league::CheckResult result = league::check_league(
      files, {}, [&shown_folder](const league::Finding& finding) {
        std::cout << league::format_finding(finding, shown_folder) << "\n";
      });
  std::cout << league::summary_line(result);
  return result.count(league::Severity::kError) == 0 ? kNoError : kErrorFound;
}

int tool_main(int argc, char** argv) {
  const league::CommandLine command =
      league::parse_command_line(league::arguments_of(argc, argv));
  if (command.asks != league::CommandLine::Asks::kRun) {
    return league::answer_without_running(command, kTool);
  }
  if (!league::enter_folder(command, kTool)) return league::kBadCommandLine;
  league::grow_heaps_in_large_steps();
  std::string shown = command.folder;
  if (!shown.empty() && shown.back() != '/' && shown.back() != '\\') {
    shown += '/';
  }
  // Started by a double click, or with a folder dropped onto it in
  // Explorer: the window stays open until Enter. Whatever goes wrong (no
  // memory), the checker ends with its message.
  const bool pauses =
      command.folder.empty() || league::has_console_of_its_own();
  return league::end_tool([&shown] { return check(shown); },
                          {.pauses = pauses});
}

}  // namespace

int main(int argc, char** argv) {
  return league::without_abort([argc, argv] { return tool_main(argc, argv); },
                               false);
}
