// league-check: runs the checker on a league folder and prints what it
// finds, one line per finding, then a summary.
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <new>
#include <string>
#include <system_error>

#include "check/check.h"
#include "files/files.h"
#include "messages/messages.h"

#ifndef LEAGUE_VERSION
#define LEAGUE_VERSION "unknown"
#endif

namespace {

constexpr int kNoError = 0;
constexpr int kErrorFound = 1;
constexpr int kBadCommandLine = 2;

const char kUsage[] =
    "usage: league-check [FOLDER]\n"
    "\n"
    "Checks the league's files in FOLDER (by default the current folder):\n"
    "teams.dir, value_settings.dat, every roster and every previous INFO_\n"
    "report. It writes nothing. Each finding is a line FILE:LINE: error: or\n"
    "FILE:LINE: warning: with what the valuation would do. Errors stop the\n"
    "valuation; warnings are what it would do silently (a note dropped, a\n"
    "line skipped). The exit status is 0 without errors, 1 with errors and\n"
    "2 for a bad command line.\n"
    "\n"
    "  --help     show this text\n"
    "  --version  show the version\n";

int check(const std::string& folder, const std::string& shown_folder) {
  std::error_code error;
  std::filesystem::current_path(league::file_path(folder), error);
  if (error == std::errc::not_enough_memory) {
    std::cout << league::unexpected_stop("out of memory");
    return kErrorFound;
  }
  if (error) {
    std::cerr << "league-check: cannot open the folder " << folder << "\n";
    return kBadCommandLine;
  }
  // Whatever goes wrong (no memory), the checker ends with its message.
  try {
    league::DiskFiles files;
    const league::CheckResult result = league::check_league(files);
    for (const league::Finding& finding : result.findings) {
      std::cout << league::format_finding(finding, shown_folder) << "\n";
    }
    std::cout << league::summary_line(result);
    return result.count(league::Severity::kError) == 0 ? kNoError : kErrorFound;
  } catch (const std::bad_alloc&) {
    std::cout << league::unexpected_stop("out of memory");
  } catch (const std::exception& failure) {
    std::cout << league::unexpected_stop(failure.what());
  }
  return kErrorFound;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 1) {
    // Started by a double click: the window stays open until Enter.
    league::pause_and_exit(check(".", ""));
  }
  const std::string argument = argv[1];
  if (argc == 2 && argument == "--help") {
    std::cout << kUsage;
    return kNoError;
  }
  if (argc == 2 && argument == "--version") {
    std::cout << "league-check " << LEAGUE_VERSION << "\n";
    return kNoError;
  }
  if (argc > 2 || argument.starts_with("-")) {
    std::cerr << "league-check: unexpected " << (argc > 2 ? argv[2] : argv[1])
              << "\n\n"
              << kUsage;
    return kBadCommandLine;
  }
  std::string shown = argument;
  if (!shown.empty() && shown.back() != '/' && shown.back() != '\\') {
    shown += '/';
  }
  const int status = check(argument, shown);
  // A folder dropped onto the checker in Explorer: its window stays open
  // until Enter, as after a double click.
  if (status != kBadCommandLine && league::has_console_of_its_own()) {
    league::pause_and_exit(status);
  }
  if (status != kBadCommandLine) std::cout << "\n";  // after the summary
  return status;
}
