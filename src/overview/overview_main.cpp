// league-overview: writes the league's overview page, league-overview.html,
// into the league folder, and on request its players as a CSV file.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "check/check.h"
#include "cli/command_line.h"
#include "cli/ending.h"
#include "files/files.h"
#include "inputs/team_list.h"
#include "messages/messages.h"
#include "overview/league_overview.h"
#include "overview/overview_csv.h"
#include "overview/overview_page.h"
#include "overview/season.h"
#include "pipeline/league_file_set.h"
#include "report/info_report.h"

#ifndef LEAGUE_VERSION
#define LEAGUE_VERSION "unknown"
#endif

namespace {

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
  league::Path csv;  // no CSV file when empty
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
void note_the_time(league::LeagueFiles& files,
                   league::LeagueOverview& overview) {
  const league::LocalTime now = files.local_time(files.now());
  char shown[64];
  char iso[32];
  std::strftime(shown, sizeof shown, "%d %B %Y, %H:%M", &now.fields);
  std::strftime(iso, sizeof iso, "%Y-%m-%dT%H:%M:%S", &now.fields);
  const int minutes = now.minutes_from_utc;
  char offset[16];
  std::snprintf(offset, sizeof offset, "%c%02d:%02d", minutes < 0 ? '-' : '+',
                std::abs(minutes) / 60, std::abs(minutes) % 60);
  overview.made_at = shown[0] == '0' ? shown + 1 : shown;
  overview.made_at_iso = std::string(iso) + offset;
}

// A team with its players as the next run writes them, compared with
// nothing yet.
league::OverviewTeam overview_team(const league::ValuedTeam& valued) {
  league::OverviewTeam team;
  team.index = valued.index;
  team.roster_file = valued.team.roster_file;
  team.info_file = valued.team.info_file;
  team.valued = true;
  team.players = league::overview_players(valued);
  team.found = valued.found;
  return team;
}

// The week as the page shows it, from one basis for the whole league:
// without a kept run, against the reports the next run replaces; else
// against the last run's reports (what the next run writes against what
// the last one wrote), unless every report already holds what the next
// run writes: then the page is made after the week's run, and shows that
// run against the reports it replaced, which its folder keeps. Until
// the last team tells which, both are collected.
class WeekCollector {
 public:
  WeekCollector(league::LeagueFiles& files,
                const std::vector<league::Generation>& generations)
      : files_(files),
        last_(generations.empty() ? nullptr : &generations.back()) {
    if (last_ != nullptr) after_.emplace();
  }

  // `listed` is given the team compared with its report, as the CSV
  // lists it.
  void add(const league::ValuedTeam& valued,
           const std::function<void(const league::OverviewTeam&)>& listed) {
    league::OverviewTeam team = overview_team(valued);
    std::vector<league::InfoRecord> replaced;
    std::string bytes;
    if (last_ != nullptr) {
      if (league::read_kept_copy(files_, *last_,
                                 league::kept_name_of(valued.team.info_file),
                                 bytes)) {
        replaced = league::read_info_notes(bytes, league::kMaxNotes);
      }
      note_dropped(valued.index, replaced, valued.notes);
    }
    if (after_ && (valued.notes.empty() ||
                   !league::holds_next_report(team.players, valued.notes))) {
      after_.reset();  // a report the next run changes: before the run
    }
    if (after_) {
      league::OverviewTeam against_replaced = team;
      league::compare_with(against_replaced, replaced,
                           league::Comparison::kKept);
      after_->add(std::move(against_replaced));
    }
    league::compare_with(team, valued.notes, league::Comparison::kPrevious);
    listed(team);
    before_.add(std::move(team));
  }

  league::LeagueOverview finish(league::CheckResult check) {
    const bool after = after_.has_value();
    league::LeagueOverview overview = after ? after_->finish(std::move(check))
                                            : before_.finish(std::move(check));
    overview.basis = last_ == nullptr ? league::WeekBasis::kReports
                     : after          ? league::WeekBasis::kAfterRun
                                      : league::WeekBasis::kBeforeRun;
    overview.notes_not_carried = dropped_count_;
    overview.dropped_notes = std::move(dropped_);
    return overview;
  }

 private:
  // The notes of the report the last run replaced that its report no
  // longer holds for the same player.
  void note_dropped(std::size_t team,
                    const std::vector<league::InfoRecord>& replaced,
                    const std::vector<league::InfoRecord>& written) {
    for (const league::InfoRecord& line : replaced) {
      if (line.information == league::kNoNote) continue;
      const bool carried = std::any_of(
          written.begin(), written.end(),
          [&line](const league::InfoRecord& now) {
            return now.name == line.name && now.information == line.information;
          });
      if (carried) continue;
      ++dropped_count_;
      if (dropped_.size() < league::kListedDroppedNotes) {
        dropped_.push_back(
            {team, std::string(line.name), std::string(line.information)});
      }
    }
  }

  league::LeagueFiles& files_;
  const league::Generation* last_;
  league::OverviewCollector before_;
  std::optional<league::OverviewCollector> after_;
  std::size_t dropped_count_ = 0;
  std::vector<league::DroppedNote> dropped_;
};

// The settings the week's changes come from, as the page names them.
void compare_settings(league::LeagueFiles& files,
                      const std::vector<league::Generation>& generations,
                      league::LeagueOverview& overview) {
  if (generations.empty()) return;
  const bool after = overview.basis == league::WeekBasis::kAfterRun;
  if (after && generations.size() < 2) return;
  const std::string settings_of_run = "/" + std::string(league::kSettingsFile);
  const std::string before_name =
      generations[generations.size() - (after ? 2 : 1)].folder +
      settings_of_run;
  const std::string now_name = after
                                   ? generations.back().folder + settings_of_run
                                   : league::kSettingsFile;
  std::string before;
  std::string now;
  if (files.read(before_name, before) != league::OpenResult::kOpened ||
      files.read(now_name, now) != league::OpenResult::kOpened) {
    return;
  }
  overview.settings_known = true;
  overview.settings_changed = league::settings_changes(before, now);
}

// The season of the teams the page shows, from the kept runs' summaries.
void read_the_season(league::LeagueFiles& files,
                     const std::vector<league::Generation>& generations,
                     league::LeagueOverview& overview) {
  overview.runs_kept = generations.size();
  if (generations.empty()) return;
  overview.last_run_time = generations.back().shown_time;
  if (overview.basis == league::WeekBasis::kBeforeRun) {
    overview.basis_time = generations.back().shown_time;
  } else if (generations.size() >= 2) {
    overview.basis_time = generations[generations.size() - 2].shown_time;
  }
  league::SeasonWanted wanted;
  wanted.most_teams_with_players = league::kEverySection;
  const league::TeamList& list = overview.check.team_list;
  wanted.team_reports.resize(overview.teams.size());
  for (std::size_t i = 0; i < overview.teams.size() && i < list.size(); ++i) {
    if (overview.teams[i].in_table && overview.teams[i].valued) {
      wanted.team_reports[i] = list.info_file(i);
    }
  }
  for (const league::OverviewTeam& team : overview.sections) {
    league::SeasonWanted::Section section;
    section.report = team.info_file;
    for (const league::OverviewPlayer& player : team.players) {
      section.players.push_back(player.name);
    }
    wanted.sections.push_back(std::move(section));
  }
  overview.season = league::read_season(files, generations, wanted);
}

// Whether `file` may be written: never over a file of the league.
bool may_write(const league::Path& file, league::LeagueFileSet& names) {
  if (!names.holds(file)) return true;
  std::cout << "ERROR!! Not written over a file of the league: "
            << file.string() << "\n";
  return false;
}

// Reads the league through the checker into `collector`; with a CSV
// file named, stages it as the teams come (`csv_staged` says whether it
// was). The checker's result.
league::CheckResult read_league(league::LeagueFiles& files,
                                WeekCollector& collector,
                                league::FileReplacer& replacer,
                                const league::Path& csv_file,
                                bool& csv_staged) {
  const league::FileReplacer::Appender* csv = nullptr;
  std::string csv_piece;
  bool csv_written = true;
  const auto add_team = [&](const league::ValuedTeam& valued) {
    collector.add(valued, [&](const league::OverviewTeam& team) {
      if (csv == nullptr) return;
      league::append_players_csv(csv_piece, team);
      if (csv_piece.size() >= std::size_t{64} * 1024) {
        csv_written = (*csv)(csv_piece) && csv_written;
        csv_piece.clear();
      }
    });
  };
  league::CheckResult check;
  bool checked = false;
  csv_staged = false;
  if (!csv_file.empty()) {
    csv_staged = replacer.stage(
        csv_file.string(), [&](const league::FileReplacer::Appender& append) {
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
  return check;
}

// The league's folder as the page names it: its own name, and its path.
void name_the_folder(league::LeagueFiles& files,
                     league::LeagueOverview& overview) {
  const league::Path folder = files.working_folder();
  overview.folder_name = folder.filename().string();
  if (overview.folder_name.empty()) overview.folder_name = folder.string();
  overview.folder_shown = folder.string();
}

// Puts the staged page (and CSV) in place and says what was written:
// false when the page was not.
bool commit_and_tell(league::FileReplacer& replacer,
                     const league::Path& page_file,
                     const league::Path& csv_file, bool csv_wanted,
                     bool csv_staged) {
  const std::size_t staged = replacer.staged();
  const std::size_t committed = replacer.commit();
  if (csv_wanted && !csv_staged) {
    std::cout << "ERROR!! Failed to write " << csv_file.string() << "\n";
  }
  if (committed < staged) {
    if (csv_staged) {
      std::cout << (committed == 0 ? "ERROR!! Failed to write " : "Wrote ")
                << csv_file.string() << "\n";
    }
    std::cout << "ERROR!! Failed to write " << page_file.string() << "\n";
    return false;
  }
  std::cout << "Wrote " << page_file.string() << "\n";
  if (csv_staged) std::cout << "Wrote " << csv_file.string() << "\n";
  return true;
}

int write_overview(league::LeagueFiles& files, const Options& options,
                   bool open_page) {
  // Held while the league is read and the page written: a run in the same
  // folder waits, and the page never shows one half done.
  const league::RunLock lock(files, league::say_that_it_waits);
  if (lock.failure() != league::LockFailure::kNone) {
    std::cout << league::lock_refused(lock.failure()) << "\n";
    return kNotWritten;
  }
  std::vector<std::size_t> team_lines;
  const league::TeamList listed = read_team_names(files, team_lines);
  // The league's files, which no file this program writes may take, nor
  // the temporary file it writes first.
  league::LeagueFileSet names(listed, files);
  const league::Path page_file =
      files.absolute(league::file_path(std::string(league::kOverviewPageFile)));
  // Both files are staged as they are made, the CSV while the league is
  // read, and put in place together.
  // A link in the place of either is replaced itself, never written
  // through: it may lead to any league's report.
  league::FileReplacer replacer(
      files, [&names](const std::string& name) { return names.holds(name); },
      league::FileReplacer::Links::kReplace);
  const std::vector<league::Generation> generations =
      league::list_generations(files);
  WeekCollector collector(files, generations);
  const bool csv_refused =
      !options.csv.empty() && !may_write(options.csv, names);
  const bool csv_wanted = !options.csv.empty() && !csv_refused;
  bool csv_staged = false;
  league::CheckResult check =
      read_league(files, collector, replacer,
                  csv_wanted ? options.csv : league::Path(), csv_staged);
  league::LeagueFileSet checked_names(check.team_list, files);
  league::LeagueOverview overview = collector.finish(std::move(check));
  if (listed.size() == overview.teams.size()) overview.team_lines = team_lines;
  compare_settings(files, generations, overview);
  read_the_season(files, generations, overview);
  name_the_folder(files, overview);
  note_the_time(files, overview);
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
  const bool written =
      commit_and_tell(replacer, page_file, options.csv, csv_wanted, csv_staged);
  if (written && open_page) league::open_with_default_program(page_file);
  return !written || csv_refused || (csv_wanted && !csv_staged) ? kNotWritten
                                                                : kWritten;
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
    options.csv = league::disk_files().absolute(league::file_path(*csv));
  }
  if (!league::enter_folder(command, kTool)) return league::kBadCommandLine;
  league::install_interruption_handling();
  league::raise_open_file_limit();
  league::grow_heaps_in_large_steps();
  // Started by a double click, or with a folder dropped onto it: the page
  // opens in the browser, and the window stays open until Enter. Whatever
  // goes wrong (no memory), it ends with its message, the page not
  // written.
  const bool own_window = league::has_console_of_its_own();
  return league::end_tool(
      [&options, own_window] {
        league::DiskFiles files;
        return write_overview(files, options, own_window);
      },
      {.pauses = argc <= 1 || own_window, .lines_ended = true});
}

}  // namespace

int main(int argc, char** argv) {
  return league::without_abort([argc, argv] { return tool_main(argc, argv); },
                               false);
}
