// league-overview: writes the league's overview page, league-overview.html,
// into the league folder, and on request its players as a CSV file.
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <new>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "check/check.h"
#include "files/files.h"
#include "messages/messages.h"
#include "overview/league_overview.h"
#include "overview/overview_csv.h"
#include "overview/overview_page.h"

#ifndef LEAGUE_VERSION
#define LEAGUE_VERSION "unknown"
#endif

namespace {

namespace fs = std::filesystem;

constexpr int kWritten = 0;
constexpr int kNotWritten = 1;
constexpr int kBadCommandLine = 2;

const char kUsage[] =
    "usage: league-overview [FOLDER] [--csv FILE]\n"
    "\n"
    "Reads the league in FOLDER (by default the current folder) as the next\n"
    "run of league-valuation would, and writes the page league-overview.html\n"
    "there: the league's totals, a sortable table of the teams, charts of\n"
    "their values and wages, the most valuable players, every team's\n"
    "players with their notes, and what league-check finds. It changes no\n"
    "other file. The exit status is 0 when the page is written, 1 when it\n"
    "cannot be, and 2 for a bad command line.\n"
    "\n"
    "  --csv FILE      also write every player to FILE, for a spreadsheet\n"
    "  --help, -h, /?  show this text\n"
    "  --version       show the version\n";

struct Options {
  std::string folder = ".";
  bool folder_given = false;
  fs::path csv;  // no CSV file when empty
};

// The league's files, which no file this program writes may take, nor
// the temporary file it writes first: compared by the file a name leads
// to, as the run compares them (through links, "./" and "..", other
// capitals on Windows).
class LeagueNames {
 public:
  explicit LeagueNames(const league::TeamList& teams) {
    keys_.insert(league::file_key(league::kTeamListFile));
    keys_.insert(league::file_key(league::kSettingsFile));
    for (std::size_t i = 0; i < teams.size(); ++i) {
      keys_.insert(league::file_key(std::string(teams.roster_file(i))));
      keys_.insert(league::file_key(teams.info_file(i)));
    }
  }
  bool contains(const std::string& name) const {
    return keys_.contains(league::file_key(name));
  }
  bool names_the_file(const fs::path& file) const {
    return keys_.contains(league::file_key(file));
  }

 private:
  std::set<std::string> keys_;
};

league::LeagueOverview read_overview() {
  league::DiskFiles files;
  league::LeagueOverview overview;
  std::vector<league::OverviewTeam> valued;
  overview.check =
      league::check_league(files, [&valued](const league::ValuedTeam& team) {
        valued.resize(team.index + 1);
        valued[team.index].valued = true;
        valued[team.index].players = league::overview_players(team);
      });
  const league::TeamList& teams = overview.check.team_list;
  valued.resize(teams.size());
  overview.teams = std::move(valued);
  for (std::size_t i = 0; i < teams.size(); ++i) {
    overview.teams[i].roster_file = std::string(teams.roster_file(i));
    overview.teams[i].info_file = teams.info_file(i);
    overview.teams[i].found = overview.check.per_team[i];
  }
  std::error_code error;
  const fs::path folder = fs::current_path(error);
  overview.folder_name = folder.filename().string();
  if (overview.folder_name.empty()) overview.folder_name = folder.string();
  return overview;
}

// Writes `bytes` in place of `file`, whole or not at all.
bool write_file(const fs::path& file, const std::string& bytes,
                const LeagueNames& names) {
  if (names.names_the_file(file)) {
    std::cout << "ERROR!! Not written over a file of the league: "
              << file.string() << "\n";
    return false;
  }
  // A link in the page's place is replaced itself, never written through:
  // it may lead to any league's report.
  league::FileReplacer replacer(
      [&names](const std::string& name) { return names.contains(name); },
      league::FileReplacer::Links::kReplace);
  if (!replacer.replace(file.string(), bytes)) {
    std::cout << "ERROR!! Failed to write " << file.string() << "\n";
    return false;
  }
  return true;
}

int write_overview(const Options& options, bool open_page) {
  // Held while the league is read and the page written: a run in the same
  // folder waits, and the page never shows one half done.
  const league::RunLock lock(
      [] { std::cout << league::kWaitingForOtherRun << std::endl; });
  if (lock.failure() != league::LockFailure::kNone) {
    std::cout << league::lock_refused(lock.failure()) << "\n";
    return kNotWritten;
  }
  const league::LeagueOverview overview = read_overview();
  const LeagueNames names(overview.check.team_list);
  const fs::path page_file =
      fs::absolute(league::file_path(std::string(league::kOverviewPageFile)));
  const std::string page =
      league::compose_overview_page(overview, LEAGUE_VERSION);
  std::cout << league::summary_line(overview.check) << "\n";
  if (!overview.check.run_stop.empty()) {
    std::cout << "The next run stops with: " << overview.check.run_stop << "\n";
  }
  if (!write_file(page_file, page, names)) return kNotWritten;
  std::cout << "Wrote " << page_file.string() << "\n";
  if (!options.csv.empty()) {
    const fs::path& csv_file = options.csv;
    if (!write_file(csv_file, league::compose_players_csv(overview.teams),
                    names)) {
      return kNotWritten;
    }
    std::cout << "Wrote " << csv_file.string() << "\n";
  }
  if (open_page) league::open_with_default_program(page_file);
  return kWritten;
}

int run(const Options& options, bool open_page) {
  std::error_code error;
  fs::current_path(league::file_path(options.folder), error);
  if (error == std::errc::not_enough_memory) {
    std::cout << league::unexpected_stop("out of memory") << "\n";
    return kNotWritten;
  }
  if (error) {
    std::cerr << "league-overview: cannot open the folder " << options.folder
              << "\n";
    return kBadCommandLine;
  }
  try {
    return write_overview(options, open_page);
  } catch (const std::bad_alloc&) {
    std::cout << league::unexpected_stop("out of memory") << "\n";
  } catch (const std::exception& failure) {
    std::cout << league::unexpected_stop(failure.what()) << "\n";
  }
  return kNotWritten;
}

int bad_command_line(std::string_view what) {
  std::cerr << "league-overview: unexpected " << what << "\n\n" << kUsage;
  return kBadCommandLine;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (arguments.size() == 1) {
    const std::string& only = arguments[0];
    if (only == "--help" || only == "-h" || only == "/?") {
      std::cout << kUsage;
      return kWritten;
    }
    if (only == "--version") {
      std::cout << "league-overview " << LEAGUE_VERSION << "\n";
      return kWritten;
    }
  }
  Options options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--csv" && i + 1 < arguments.size()) {
      // Relative to the folder the program was started in.
      options.csv = fs::absolute(league::file_path(arguments[++i]));
    } else if (!argument.starts_with("-") && !options.folder_given) {
      options.folder = argument;
      options.folder_given = true;
    } else {
      return bad_command_line(argument);
    }
  }
  league::install_interruption_handling();
  league::raise_open_file_limit();
  // Started by a double click, or with a folder dropped onto it: the page
  // opens in the browser, and the window stays open until Enter.
  const bool own_window = league::has_console_of_its_own();
  const int status = run(options, own_window);
  if (status != kBadCommandLine && (arguments.empty() || own_window)) {
    league::pause_and_exit(status);
  }
  return status;
}
