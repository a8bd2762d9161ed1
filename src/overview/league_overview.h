// The league at a glance: every team as the next run will write its
// report, with the figures that compare teams, and what the checker finds.
// Everything here is a plain value, built from what the checker hands on.
#ifndef LEAGUE_OVERVIEW_LEAGUE_OVERVIEW_H_
#define LEAGUE_OVERVIEW_LEAGUE_OVERVIEW_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check/check.h"
#include "report/info_report.h"
#include "valuation/ranking.h"

namespace league {

// One line of a team's next report, as numbers and words.
struct OverviewPlayer {
  std::string name;
  std::int32_t age = 0;
  Position position = Position::DF;
  std::int32_t st = 0;
  std::int32_t tk = 0;
  std::int32_t ps = 0;
  std::int32_t sh = 0;
  std::int32_t wage = 0;
  PlayerStatus status = PlayerStatus::kFit;
  std::int32_t value = 0;
  std::string note;  // the Information cell: "N/A" when there is none
};

struct OverviewTeam {
  std::string roster_file;
  std::string info_file;
  // False where an error in the team's files keeps the run from valuing
  // it: the team then has no players here.
  bool valued = false;
  std::vector<OverviewPlayer> players;  // in roster order
  TeamFindings found;
};

// The team's players as its next report lists them.
std::vector<OverviewPlayer> overview_players(const ValuedTeam& team);

inline constexpr std::size_t kPositions = 4;  // GK, DF, MF, FW

// What the overview shows of a team. Sums are in whole units of money.
struct TeamFigures {
  std::size_t players = 0;
  std::int64_t squad_value = 0;
  std::int64_t wage_bill = 0;
  std::int64_t age_sum = 0;
  std::array<std::size_t, kPositions> per_position{};  // by Position
  std::size_t injured = 0;
  std::size_t suspended = 0;
  std::size_t notes_carried = 0;  // lines whose Information is not "N/A"

  friend bool operator==(const TeamFigures&, const TeamFigures&) = default;
};

TeamFigures team_figures(const OverviewTeam& team);

struct LeagueTotals {
  std::size_t teams = 0;
  std::size_t valued_teams = 0;
  std::size_t players = 0;
  std::int64_t squad_value = 0;
  std::int64_t wage_bill = 0;

  friend bool operator==(const LeagueTotals&, const LeagueTotals&) = default;
};

LeagueTotals league_totals(const std::vector<OverviewTeam>& teams);

// A player of the league with the team it plays for.
struct RankedPlayer {
  std::size_t team = 0;    // in the team list
  std::size_t player = 0;  // in the team's roster
};

// The `count` most valuable players of the league, the most valuable
// first; among equal values, in team-list and roster order.
std::vector<RankedPlayer> most_valuable_players(
    const std::vector<OverviewTeam>& teams, std::size_t count);

struct LeagueOverview {
  std::string folder_name;          // the league folder's own name, no path
  std::vector<OverviewTeam> teams;  // in team-list order
  CheckResult check;                // its per_team counts are also in `teams`
};

}  // namespace league

#endif  // LEAGUE_OVERVIEW_LEAGUE_OVERVIEW_H_
