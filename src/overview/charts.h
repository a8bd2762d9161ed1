// The overview's two charts, as inline SVG that needs no script, readable
// at any size of league: the most and the least valuable teams as bars,
// and every team as a point of wage bill against squad value, on axes
// that fit the data, the teams at the edges named beside their points.
// Each chart is one image to assistive technology (its label says what it
// shows; the teams table holds every figure), and holds nothing to focus.
#ifndef LEAGUE_OVERVIEW_CHARTS_H_
#define LEAGUE_OVERVIEW_CHARTS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "overview/season.h"

namespace league {

struct ChartTeam {
  std::string name;  // as the league names it; escaped here
  std::int64_t squad_value = 0;
  std::int64_t wage_bill = 0;
};

// The charts' widths in tenths of a unit: the wide one for a screen of
// 600 px and more, the narrow one for a phone, each drawn at about its
// own size so that its text stays at 12 px.
inline constexpr std::int64_t kWideChart = 5600;
inline constexpr std::int64_t kNarrowChart = 3400;

// A round step for an axis that spans `span` in about `ticks` steps: 1, 2
// or 5 times a power of ten.
std::int64_t axis_step(std::int64_t span, int ticks);

// The most valuable `each` teams and the least valuable `each`, a bar
// each, largest first, on a value axis from 0; every team when there are
// at most 2 * each.
std::string squad_value_bars(const std::vector<ChartTeam>& teams,
                             std::size_t each, std::int64_t width = kWideChart);

// A point per team: its wage bill across, its squad value up, each axis
// from a round amount below the least to one above the most. The most
// and least valuable teams and those that pay most and least are named
// beside their points, every team when there are few.
std::string wage_value_scatter(const std::vector<ChartTeam>& teams,
                               std::int64_t width = kWideChart);

// One point a kept run, joined by a line: the league's squad value or
// wage bill over the season, the first and the last run named below.
struct SeasonPoint {
  std::string when;  // "2027-01-04"
  std::int64_t amount = 0;
};
std::string season_line(const std::vector<SeasonPoint>& points,
                        const std::string& label, bool money,
                        std::int64_t width = kWideChart);

// A small line of a team's or a player's figures over the season, one
// point a run (kNoFigure where it has none), for a table cell; hidden
// from assistive technology, whose cell says the change in words.
std::string sparkline(const std::vector<std::int64_t>& values);

}  // namespace league

#endif  // LEAGUE_OVERVIEW_CHARTS_H_
