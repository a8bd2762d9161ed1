// league-overview: writes the league's overview page, league-overview.html,
// into the league folder, and on request its players as a CSV file.
#include <cstdio>
#include <cstdlib>
#include <ctime>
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
#include "cli/command_line.h"
#include "files/files.h"
#include "inputs/team_list.h"
#include "messages/messages.h"
#include "overview/league_overview.h"
#include "overview/overview_csv.h"
#include "overview/overview_page.h"
#include "pipeline/league_file_set.h"

#ifndef LEAGUE_VERSION
#define LEAGUE_VERSION "unknown"
#endif

namespace {

namespace fs = std::filesystem;

constexpr int kWritten = 0;
constexpr int kNotWritten = 1;

const char kUsage[] =
    "usage: league-overview [FOLDER] [--csv FILE]\n"
    "\n"
    "Reads the league in FOLDER (by default the current folder) as the next\n"
    "run of league-valuation would, and writes the page league-overview.html\n"
    "there: what needs attention, the teams ranked by value, what changed\n"
    "since the previous reports, charts of their values and wages, the\n"
    "most valuable players, every team's players with their notes, and\n"
    "what league-check finds. It changes no other file. The exit status is\n"
    "0 when the page is written, 1 when it\n"
    "cannot be, and 2 for a bad command line.\n"
    "\n"
    "  --csv FILE      also write every player to FILE, for a spreadsheet\n"
    "  --help, -h, /?  show this text\n"
    "  --version       show the version\n";

const league::ToolText kTool = {"league-overview", kUsage, LEAGUE_VERSION};

struct Options {
  fs::path csv;  // no CSV file when empty
};

// The team list as the league's folder holds it, with the line of each
// name: read before the check, so that the files this program writes can
// be kept off the league's files from the start.
league::TeamList read_team_names(league::LeagueFiles& files,
                                 std::vector<std::size_t>& lines) {
  std::string bytes;
  if (files.read(league::kTeamListFile, bytes) != league::OpenResult::kOpened) {
    return {};
  }
  return league::read_team_list(bytes, &lines);
}

// When the page is made: as people read it, and for <time datetime>.
void note_the_time(league::LeagueOverview& overview) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  std::tm utc{};
#ifdef _WIN32
  localtime_s(&local, &now);
  gmtime_s(&utc, &now);
#else
  localtime_r(&now, &local);
  gmtime_r(&now, &utc);
#endif
  char shown[64];
  char iso[32];
  std::strftime(shown, sizeof shown, "%d %B %Y, %H:%M", &local);
  std::strftime(iso, sizeof iso, "%Y-%m-%dT%H:%M:%S", &local);
  // The offset from UTC, which Windows' %z does not give as digits.
  int days = local.tm_yday - utc.tm_yday;
  if (local.tm_year != utc.tm_year) days = local.tm_year > utc.tm_year ? 1 : -1;
  const int minutes = days * 24 * 60 + (local.tm_hour - utc.tm_hour) * 60 +
                      (local.tm_min - utc.tm_min);
  char offset[16];
  std::snprintf(offset, sizeof offset, "%c%02d:%02d", minutes < 0 ? '-' : '+',
                std::abs(minutes) / 60, std::abs(minutes) % 60);
  overview.made_at = shown[0] == '0' ? shown + 1 : shown;
  overview.made_at_iso = std::string(iso) + offset;
}

// A team as the page shows it: against the report the next run replaces,
// or, when that already holds what the run writes, against the copy of
// the report before it that the last run kept, if there is one.
league::OverviewTeam overview_team(const league::ValuedTeam& valued,
                                   league::LeagueFiles& files) {
  league::OverviewTeam team;
  team.index = valued.index;
  team.roster_file = valued.team.roster_file;
  team.info_file = valued.team.info_file;
  team.valued = true;
  team.players = league::overview_players(valued);
  team.found = valued.found;
  if (valued.notes.empty() ||
      !league::holds_next_report(team.players, valued.notes)) {
    league::compare_with(team, valued.notes, league::Comparison::kPrevious);
    return team;
  }
  std::string kept;
  const std::string kept_file = std::string(league::kKeptFolder) + "/" +
                                league::kept_name_of(valued.team.info_file);
  if (files.read(kept_file, kept) == league::OpenResult::kOpened) {
    const std::vector<league::InfoRecord> lines =
        league::read_info_notes(kept, league::kMaxNotes);
    if (!lines.empty()) {
      league::compare_with(team, lines, league::Comparison::kKept);
      return team;
    }
  }
  league::compare_with(team, valued.notes, league::Comparison::kUpToDate);
  return team;
}

// Whether `file` may be written: never over a file of the league.
bool may_write(const fs::path& file, league::LeagueFileSet& names) {
  if (!names.holds(file)) return true;
  std::cout << "ERROR!! Not written over a file of the league: "
            << file.string() << "\n";
  return false;
}

int write_overview(league::LeagueFiles& files, const Options& options,
                   bool open_page) {
  // Held while the league is read and the page written: a run in the same
  // folder waits, and the page never shows one half done.
  const league::RunLock lock(
      files, [] { std::cout << league::kWaitingForOtherRun << std::endl; });
  if (lock.failure() != league::LockFailure::kNone) {
    std::cout << league::lock_refused(lock.failure()) << "\n";
    return kNotWritten;
  }
  std::vector<std::size_t> team_lines;
  const league::TeamList listed = read_team_names(files, team_lines);
  // The league's files, which no file this program writes may take, nor
  // the temporary file it writes first.
  league::LeagueFileSet names(listed, files);
  const fs::path page_file =
      fs::absolute(league::file_path(std::string(league::kOverviewPageFile)));
  // Both files are staged as they are made, the CSV while the league is
  // read, and put in place together.
  // A link in the place of either is replaced itself, never written
  // through: it may lead to any league's report.
  league::FileReplacer replacer(
      files, [&names](const std::string& name) { return names.holds(name); },
      league::FileReplacer::Links::kReplace);
  league::OverviewCollector collector;
  const league::FileReplacer::Appender* csv = nullptr;
  std::string csv_piece;
  bool csv_written = true;
  const auto add_team = [&](const league::ValuedTeam& valued) {
    league::OverviewTeam team = overview_team(valued, files);
    if (csv != nullptr) {
      league::append_players_csv(csv_piece, team);
      if (csv_piece.size() >= std::size_t{64} * 1024) {
        csv_written = (*csv)(csv_piece) && csv_written;
        csv_piece.clear();
      }
    }
    collector.add(std::move(team));
  };
  league::CheckResult check;
  bool checked = false;
  bool csv_staged = false;
  const bool csv_refused =
      !options.csv.empty() && !may_write(options.csv, names);
  const bool csv_wanted = !options.csv.empty() && !csv_refused;
  if (csv_wanted) {
    csv_staged =
        replacer.stage(options.csv.string(),
                       [&](const league::FileReplacer::Appender& append) {
                         csv = &append;
                         csv_written = append(league::players_csv_start());
                         check = league::check_league(files, add_team);
                         checked = true;
                         if (!csv_piece.empty())
                           csv_written = append(csv_piece) && csv_written;
                         csv = nullptr;
                         return csv_written;
                       });
  }
  if (!checked) check = league::check_league(files, add_team);
  league::LeagueFileSet checked_names(check.team_list, files);
  league::LeagueOverview overview = collector.finish(std::move(check));
  if (listed.size() == overview.teams.size()) overview.team_lines = team_lines;
  std::error_code error;
  const fs::path folder = fs::current_path(error);
  overview.folder_name = folder.filename().string();
  if (overview.folder_name.empty()) overview.folder_name = folder.string();
  overview.folder_shown = folder.string();
  note_the_time(overview);
  std::cout << league::summary_line(overview.check) << "\n";
  if (!overview.check.run_stop.empty()) {
    std::cout << "The next run stops with: " << overview.check.run_stop << "\n";
  }
  if (!may_write(page_file, names.holds(page_file) ? names : checked_names)) {
    return kNotWritten;
  }
  const bool page_staged = replacer.stage(
      page_file.string(),
      [&overview](const league::FileReplacer::Appender& append) {
        return league::write_overview_page(overview, LEAGUE_VERSION, append);
      });
  if (!page_staged) {
    std::cout << "ERROR!! Failed to write " << page_file.string() << "\n";
    return kNotWritten;
  }
  const std::size_t staged = replacer.staged();
  const std::size_t committed = replacer.commit();
  if (csv_wanted && !csv_staged) {
    std::cout << "ERROR!! Failed to write " << options.csv.string() << "\n";
  }
  if (committed < staged) {
    if (csv_staged) {
      std::cout << (committed == 0 ? "ERROR!! Failed to write " : "Wrote ")
                << options.csv.string() << "\n";
    }
    std::cout << "ERROR!! Failed to write " << page_file.string() << "\n";
    return kNotWritten;
  }
  std::cout << "Wrote " << page_file.string() << "\n";
  if (csv_staged) std::cout << "Wrote " << options.csv.string() << "\n";
  if (open_page) league::open_with_default_program(page_file);
  return csv_refused || (csv_wanted && !csv_staged) ? kNotWritten : kWritten;
}

int run(const Options& options, bool open_page) {
  try {
    league::DiskFiles files;
    return write_overview(files, options, open_page);
  } catch (const std::bad_alloc&) {
    std::cout << league::unexpected_stop("out of memory") << "\n";
  } catch (const std::exception& failure) {
    std::cout << league::unexpected_stop(failure.what()) << "\n";
  }
  return kNotWritten;
}

int tool_main(int argc, char** argv) {
  const league::CommandLine command = league::parse_command_line(
      league::arguments_of(argc, argv), {{"--csv", true}});
  if (command.asks != league::CommandLine::Asks::kRun) {
    return league::answer_without_running(command, kTool);
  }
  Options options;
  if (const std::string* csv = command.value("--csv")) {
    // Relative to the folder the program was started in.
    options.csv = fs::absolute(league::file_path(*csv));
  }
  if (!league::enter_folder(command, kTool)) return league::kBadCommandLine;
  league::install_interruption_handling();
  league::raise_open_file_limit();
  // Started by a double click, or with a folder dropped onto it: the page
  // opens in the browser, and the window stays open until Enter.
  const bool own_window = league::has_console_of_its_own();
  const int status = run(options, own_window);
  if (argc <= 1 || own_window) league::pause_and_exit(status);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  return league::without_abort([argc, argv] { return tool_main(argc, argv); },
                               false);
}
