// The season as the history of runs in previous-reports/ holds it: one
// folder a kept run (a generation), each with the summary of the reports
// that run wrote, the reports it replaced, and the settings it read. The
// overview reads the summaries' team lines for the league's and each
// team's figures over the season, and players' lines only of the teams
// whose sections the page shows, so that what it keeps stays small.
#ifndef LEAGUE_OVERVIEW_SEASON_H_
#define LEAGUE_OVERVIEW_SEASON_H_

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/league_files.h"
#include "history/history.h"
#include "history/summary.h"
#include "inputs/settings_changes.h"
#include "overview/changes.h"

namespace league {

// Feeds the whole file `name` to `reader` in pieces: false when it could
// not be read to its end.
bool feed_file(LeagueFiles& files, const std::string& name,
               SummaryReader& reader);

// A figure that a run does not have: the team was not in its reports.
inline constexpr std::int64_t kNoFigure =
    std::numeric_limits<std::int64_t>::min();

// One kept run whose summary could be read.
struct SeasonRun {
  std::uint64_t number = 0;
  std::string shown_time;
  std::int64_t squad_value = 0;
  std::int64_t wage_bill = 0;
  std::size_t teams = 0;
};

// What the page asks of the season: the report of each team whose figures
// it shows (empty for one it does not), and the players of each team with
// a section.
struct SeasonWanted {
  std::vector<std::string> team_reports;  // by team
  // The players' values over the season are read only for a league of at
  // most this many teams.
  std::size_t most_teams_with_players = 0;
  struct Section {
    std::string report;
    std::vector<std::string> players;  // in roster order
  };
  std::vector<Section> sections;
};

struct Season {
  std::vector<SeasonRun> runs;  // oldest first
  // By team, one figure a run (kNoFigure where it has none); empty for a
  // team not asked for.
  std::vector<std::vector<std::int64_t>> team_values;
  // By section, by player, one value a run.
  std::vector<std::vector<std::vector<std::int64_t>>> player_values;
};

// Reads the summary of every generation, oldest first.
Season read_season(LeagueFiles& files,
                   const std::vector<Generation>& generations,
                   const SeasonWanted& wanted);

// The changed settings that explain a change across a group: its own age
// key or its own row where that changed; else every changed setting that
// reaches its players (the skill factors, the keys of no other age, the
// rows of no other main skill); else every changed setting. Empty when
// no setting changed.
std::vector<const SettingChange*> causes_of(
    const SweepingChange& change, const std::vector<SettingChange>& settings);

}  // namespace league

#endif  // LEAGUE_OVERVIEW_SEASON_H_
