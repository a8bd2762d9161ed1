#include "overview/league_overview.h"

#include <algorithm>
#include <cstddef>

namespace league {

std::vector<OverviewPlayer> overview_players(const ValuedTeam& team) {
  const std::vector<std::string> notes =
      carried_notes(team.players, team.notes);
  std::vector<OverviewPlayer> players;
  players.reserve(team.players.size());
  for (std::size_t i = 0; i < team.players.size(); ++i) {
    const PlayerRecord& record = team.players[i];
    const PlayerValuation& valuation = team.valuations[i];
    players.push_back({record.name, record.age, valuation.ranking.position,
                       record.st, record.tk, record.ps, record.sh,
                       valuation.wage, player_status(record), valuation.value,
                       notes[i]});
  }
  return players;
}

TeamFigures team_figures(const OverviewTeam& team) {
  TeamFigures figures;
  figures.players = team.players.size();
  for (const OverviewPlayer& player : team.players) {
    figures.squad_value += player.value;
    figures.wage_bill += player.wage;
    figures.age_sum += player.age;
    ++figures.per_position[static_cast<std::size_t>(player.position)];
    if (player.status == PlayerStatus::kInjured) ++figures.injured;
    if (player.status == PlayerStatus::kSuspended) ++figures.suspended;
    if (player.note != "N/A") ++figures.notes_carried;
  }
  return figures;
}

LeagueTotals league_totals(const std::vector<OverviewTeam>& teams) {
  LeagueTotals totals;
  totals.teams = teams.size();
  for (const OverviewTeam& team : teams) {
    if (!team.valued) continue;
    const TeamFigures figures = team_figures(team);
    ++totals.valued_teams;
    totals.players += figures.players;
    totals.squad_value += figures.squad_value;
    totals.wage_bill += figures.wage_bill;
  }
  return totals;
}

std::vector<RankedPlayer> most_valuable_players(
    const std::vector<OverviewTeam>& teams, std::size_t count) {
  std::vector<RankedPlayer> players;
  for (std::size_t t = 0; t < teams.size(); ++t) {
    for (std::size_t p = 0; p < teams[t].players.size(); ++p) {
      players.push_back({t, p});
    }
  }
  const auto value = [&teams](const RankedPlayer& ranked) {
    return teams[ranked.team].players[ranked.player].value;
  };
  count = std::min(count, players.size());
  // Ties go by team-list and roster order, which makes the order total.
  const auto end = players.begin() + static_cast<std::ptrdiff_t>(count);
  std::partial_sort(players.begin(), end, players.end(),
                    [&value](const RankedPlayer& a, const RankedPlayer& b) {
                      if (value(a) != value(b)) return value(a) > value(b);
                      if (a.team != b.team) return a.team < b.team;
                      return a.player < b.player;
                    });
  players.resize(count);
  return players;
}

}  // namespace league
