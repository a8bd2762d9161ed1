// The overview's two charts, as inline SVG that needs no script: each
// mark carries its numbers in a <title>, which browsers show on hover.
#ifndef LEAGUE_OVERVIEW_CHARTS_H_
#define LEAGUE_OVERVIEW_CHARTS_H_

#include <cstdint>
#include <string>
#include <vector>

namespace league {

struct ChartTeam {
  std::string name;    // as the league names it; escaped here
  std::string anchor;  // the id of the team's section on the page
  std::int64_t squad_value = 0;
  std::int64_t wage_bill = 0;
};

// A round step for an axis from 0 to at least `largest` in about `ticks`
// steps: 1, 2 or 5 times a power of ten.
std::int64_t axis_step(std::int64_t largest, int ticks);

// A bar per team, the most valuable first, with a value axis on top.
std::string squad_value_bars(const std::vector<ChartTeam>& teams);

// A point per team: its wage bill across, its squad value up.
std::string wage_value_scatter(const std::vector<ChartTeam>& teams);

}  // namespace league

#endif  // LEAGUE_OVERVIEW_CHARTS_H_
