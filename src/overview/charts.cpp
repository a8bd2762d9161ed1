/*
 * Builds each chart as one SVG string, appended piece by piece, with no state kept between calls.
 * The three charts with axes find their least and greatest amounts, let fitted_axis widen them to
 * round ends, open the image with svg_start, add rules and labels through axis_ticks, and place
 * their marks with along. The sparkline skips the axis and scales straight between its own least
 * and greatest. Positions stay integers in tenths until coordinate writes them out. The order of
 * appending matters, because SVG paints later elements over earlier ones: rules first, then marks,
 * then names.
 */
#include "overview/charts.h"

#include <algorithm>
#include <cstddef>

#include "overview/page_text.h"

namespace league {

namespace {

// Coordinates are kept in tenths of a unit, as integers, so that every
// build writes the same bytes.
std::string coordinate(std::int64_t tenths) {
  // 1234 becomes "123.4" and 1230 becomes "123": the decimal is written just when it is not zero.
  std::string text = std::to_string(tenths / 10);
  if (tenths % 10 != 0) {
    text += '.';
    text += static_cast<char>('0' + (tenths < 0 ? -tenths : tenths) % 10);
  }
  return text;
}

// Where `amount` falls on an axis from `low` to `high` that is `length`
// tenths long, held to the axis.
std::int64_t along(std::int64_t amount, std::int64_t low, std::int64_t high,
                   std::int64_t length) {
  // The first test also keeps the division below from dividing by zero on an axis without length.
  // Multiplying before dividing keeps the precision: 15M on an axis from 0 to 20M that is 3200
  // long gives 2400.
  if (high <= low || amount <= low) return 0;
  if (amount >= high) return length;
  // A team's amounts stay below 2^37 and lengths below 2^13.
  return (amount - low) * length / (high - low);
}

// A text's width in tenths at the charts' 12 units, roughly.
std::int64_t text_width(const std::string& text) {
  std::int64_t characters = 0;
  // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, so a two-byte
  // letter counts once. Ten characters come to 680 tenths, 68 units.
  for (char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
  }
  return characters * 68;
}

// `y` is the text's baseline. `text` goes into the markup as given, so a caller with a name or a
// date passes it through html_text first.
std::string text_at(std::int64_t x, std::int64_t y, const std::string& anchor,
                    const std::string& text, const std::string& css_class) {
  return "<text x=\"" + coordinate(x) + "\" y=\"" + coordinate(y) +
         "\" text-anchor=\"" + anchor + "\" class=\"" + css_class + "\">" +
         text + "</text>";
}

std::string line(std::int64_t x1, std::int64_t y1, std::int64_t x2,
                 std::int64_t y2, const std::string& css_class) {
  return "<line x1=\"" + coordinate(x1) + "\" y1=\"" + coordinate(y1) +
         "\" x2=\"" + coordinate(x2) + "\" y2=\"" + coordinate(y2) +
         "\" class=\"" + css_class + "\"/>";
}

// Leaves the svg element open: the caller appends the contents and the closing tag. `label` lands
// inside a quoted attribute as given, so it must already be fit for one.
std::string svg_start(std::int64_t width, std::int64_t height,
                      const std::string& label) {
  const char* drawn =
      width < kWideChart ? " class=\"narrow\"" : " class=\"wide\"";
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " +
         coordinate(width) + " " + coordinate(height) + "\"" + drawn +
         " role=\"img\" aria-label=\"" + label + "\">\n";
}

// Once fitted_axis has filled it, low and high are both multiples of step and high lies above low.
// axis_ticks relies on this to land exactly on the high end.
struct Axis {
  std::int64_t low = 0;
  std::int64_t high = 1;
  std::int64_t step = 1;
};

// Round ends around [least, most], about `ticks` steps apart. A flat line
// stands in the middle of an axis a tenth of its amount wide, so that the
// axis has round ticks to name.
Axis fitted_axis(std::int64_t least, std::int64_t most, int ticks,
                 bool from_zero) {
  if (from_zero) least = std::min<std::int64_t>(least, 0);
  if (most <= least) {
    // Without the pad a flat line would have no span to divide. With 48.25M as both ends and four
    // ticks, the pad is 2,412,500, the step comes to 2M and the axis runs from 44M to 52M. The
    // floor of 1 covers amounts under 20, zero among them.
    const std::int64_t pad =
        std::max<std::int64_t>(1, std::max(most, -most) / 20);
    most += pad;
    if (!from_zero) least -= pad;
  }
  Axis axis;
  axis.step = axis_step(most - least, ticks);
  // Integer division rounds towards zero, which for a negative amount is upwards, so one more step
  // is taken off: -7 with a step of 5 goes to -10, not -5. A multiple of the step stays where it
  // is.
  const auto floor_to = [](std::int64_t amount, std::int64_t step) {
    const std::int64_t steps = amount / step;
    return (amount < 0 && amount % step != 0 ? steps - 1 : steps) * step;
  };
  axis.low = floor_to(least, axis.step);
  axis.high = floor_to(most, axis.step);
  // The high end was rounded down as well, so it gains a step unless `most` was already a
  // multiple; otherwise the greatest amount would lie beyond the axis.
  if (axis.high < most) axis.high += axis.step;
  if (axis.high <= axis.low) axis.high = axis.low + axis.step;
  return axis;
}

// A tick's amount with as many decimals as the axis's step needs, so that
// no two ticks of a nearly flat line read the same: "48.25M", "48.251M".
std::string tick_text(std::int64_t tick, const Axis& axis) {
  const std::int64_t size = std::max(tick, -tick);
  const std::int64_t unit = size >= 1000000 ? 1000000 : size >= 1000 ? 1000 : 1;
  // Two decimals show hundredths of the unit, enough while a hundred steps make up at least one
  // unit. For ticks in millions a step of 10,000 keeps two decimals and a step of 1,000 needs
  // three. Six is enough even for a step of 1.
  int decimals = 2;
  std::int64_t shown = axis.step * 100;
  while (decimals < 6 && shown < unit) {
    shown *= 10;
    ++decimals;
  }
  return short_amount(tick, decimals);
}

// Where an axis's ticks go: across the chart (a rule up and down at each
// tick, its label above or below) or up it (a rule across at each tick,
// its label on the left).
struct TickLayout {
  bool across = true;
  std::int64_t start = 0;      // the axis's low end: x, or y counted upwards
  std::int64_t length = 0;     // in tenths
  std::int64_t rule_from = 0;  // the rules' other coordinate
  std::int64_t rule_to = 0;
  std::int64_t label_at = 0;  // the labels' y across, their right end up
  // This is a view, so the string behind it must outlive the axis_ticks call.
  std::string_view unit;      // "$" before each amount, or nothing
};

std::string axis_ticks(const Axis& axis, const TickLayout& layout) {
  std::string svg;
  // Ends only because the step is at least 1, which axis_step ensures.
  for (std::int64_t tick = axis.low; tick <= axis.high; tick += axis.step) {
    const std::int64_t at = along(tick, axis.low, axis.high, layout.length);
    const std::string label = std::string(layout.unit) + tick_text(tick, axis);
    if (layout.across) {
      const std::int64_t x = layout.start + at;
      svg += line(x, layout.rule_from, x, layout.rule_to, "rule");
      svg += text_at(x, layout.label_at, "middle", label, "tick");
    } else {
      // SVG's y grows downwards, so a larger amount is subtracted from the start. The label's
      // baseline sits 4 units below the rule, which puts the text about level with it.
      const std::int64_t y = layout.start - at;
      svg += line(layout.rule_from, y, layout.rule_to, y, "rule");
      svg += text_at(layout.label_at, y + 40, "end", label, "tick");
    }
    svg += '\n';
  }
  return svg;
}

// The teams the scatter names: every one while there are few, else the
// most and least valuable and those that pay most and least.
std::vector<bool> named_teams(const std::vector<ChartTeam>& teams) {
  constexpr std::size_t kAllNamed = 12;
  constexpr std::size_t kEdgeNamed = 3;
  std::vector<bool> named(teams.size(), teams.size() <= kAllNamed);
  if (teams.size() <= kAllNamed) return named;
  std::vector<std::size_t> order(teams.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  const auto name_edges = [&](auto key) {
    // The second call sorts the order the first one left, and the sort is stable, so teams with
    // equal wage bills stay ranked by squad value, and after that by their place in the list.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) {
                       return key(teams[a]) > key(teams[b]);
                     });
    // More than 12 teams reach this point, so the first three and the last three cannot overlap. A
    // team may be at an edge of both rankings, which leaves between 6 and 12 names.
    for (std::size_t i = 0; i < kEdgeNamed; ++i) {
      named[order[i]] = true;
      named[order[order.size() - 1 - i]] = true;
    }
  };
  name_edges([](const ChartTeam& team) { return team.squad_value; });
  name_edges([](const ChartTeam& team) { return team.wage_bill; });
  return named;
}

struct Point {
  std::int64_t x = 0;
  std::int64_t y = 0;
};

// The names of the named teams beside their points, over them, each kept
// clear of those before it: moved up or down a line, or left out.
std::string team_names(const std::vector<ChartTeam>& teams,
                       const std::vector<Point>& points, std::int64_t width) {
  struct Box {
    std::int64_t left, top, right, bottom;
  };
  const std::vector<bool> named = named_teams(teams);
  std::vector<Box> taken;
  std::string svg;
  for (std::size_t i = 0; i < teams.size(); ++i) {
    if (!named[i]) continue;
    const std::string name = shortened(teams[i].name, 16);
    // Measured before escaping, because an escaped "&" would count as several characters.
    const std::int64_t text = text_width(name);
    const auto [x, y] = points[i];
    // A name that would run past the right margin goes to the left of its point. In a chart 5600
    // wide, a name of 16 characters (1088) fits on the right of x = 4300, ending at 5468, but not
    // of x = 4400, where it would end at 5568, past 5550.
    const bool on_left = x + 80 + text > width - 50;
    const Box box{on_left ? x - 80 - text : x + 80, y - 130,
                  on_left ? x - 80 : x + 80 + text, y + 20};
    // A box is 150 high, so a shift of 170 clears a name at the same height. The nearest places
    // are tried first, down before up. When all five are taken the name is left out, and the title
    // on the team's point still gives it.
    for (const std::int64_t shift : {0, 170, -170, 340, -340}) {
      const Box tried{box.left, box.top + shift, box.right, box.bottom + shift};
      const bool clear =
          std::none_of(taken.begin(), taken.end(), [&](const Box& other) {
            // Strict comparisons: boxes that merely touch do not count as overlapping.
            return tried.left < other.right && other.left < tried.right &&
                   tried.top < other.bottom && other.top < tried.bottom;
          });
      if (!clear) continue;
      taken.push_back(tried);
      svg += text_at(on_left ? tried.right : tried.left, tried.bottom - 30,
                     on_left ? "end" : "start", html_text(name), "label");
      svg += '\n';
      break;
    }
  }
  return svg;
}

}  // namespace

std::int64_t axis_step(std::int64_t span, int ticks) {
  // Rounded up, so that `ticks` steps of this size cover the span, and at least 1, since callers
  // divide by the step and advance by it. A span of 53M in 4 steps wants 13.25M; the power reached
  // is 10M, and the first multiple large enough is 20M.
  const std::int64_t wanted =
      std::max<std::int64_t>(1, (span + ticks - 1) / std::max(ticks, 1));
  std::int64_t power = 1;
  while (power <= wanted / 10) power *= 10;
  for (const std::int64_t times : {1, 2, 5}) {
    if (power * times >= wanted) return power * times;
  }
  // Reached when 5 times the power is still too small: a wanted 60 has power 10, and 50 falls
  // short, so the step is 100.
  return power * 10;
}

std::string squad_value_bars(const std::vector<ChartTeam>& teams,
                             std::size_t each, std::int64_t width) {
  // Pointers into `teams`, so sorting moves no names and the caller's order is untouched.
  std::vector<const ChartTeam*> order;
  order.reserve(teams.size());
  for (const ChartTeam& team : teams) order.push_back(&team);
  std::stable_sort(order.begin(), order.end(),
                   [](const ChartTeam* a, const ChartTeam* b) {
                     return a->squad_value > b->squad_value;
                   });
  // The rows: the top, a gap that says how many teams it stands for, the
  // bottom.
  std::size_t left_out = 0;
  if (order.size() > 2 * each) {
    // With 40 teams and `each` at 10, 20 are left out; the 20 kept and the gap make 21 rows, and a
    // height of 4390 tenths.
    left_out = order.size() - 2 * each;
    order.erase(order.begin() + static_cast<std::ptrdiff_t>(each),
                order.end() - static_cast<std::ptrdiff_t>(each));
  }
  const bool narrow = width < kWideChart;
  const std::int64_t kLeft = narrow ? 1000 : 1500;  // the names' column
  const std::int64_t kRight = width - (narrow ? 600 : 900);  // the amounts
  const std::size_t name_length = narrow ? 12 : 18;
  constexpr std::int64_t kTop = 300;  // the axis
  constexpr std::int64_t kRow = 190;
  constexpr std::int64_t kBar = 140;
  const std::int64_t rows =
      static_cast<std::int64_t>(order.size()) + (left_out > 0 ? 1 : 0);
  const std::int64_t height = kTop + rows * kRow + 100;
  std::int64_t largest = 0;
  for (const ChartTeam* team : order) {
    largest = std::max(largest, team->squad_value);
  }
  // Starting from zero makes bar lengths proportional to the values. If the largest is 0, or there
  // are no teams, the axis still runs from 0 to 1.
  const Axis axis = fitted_axis(0, largest, 4, true);
  std::string label = "Squad value of ";
  label += left_out > 0 ? "the " + std::to_string(each) + " most and the " +
                              std::to_string(each) + " least valuable teams"
                        : "every team";
  std::string svg = svg_start(width, height, label);
  svg += axis_ticks(axis, {.across = true,
                           .start = kLeft,
                           .length = kRight - kLeft,
                           .rule_from = kTop - 50,
                           .rule_to = height - 100,
                           .label_at = kTop - 100,
                           .unit = ""});
  std::int64_t row = 0;
  for (std::size_t i = 0; i < order.size(); ++i, ++row) {
    // After the erase, index `each` is the first of the least valuable teams. The gap takes a row
    // but no entry in `order`, so from here on `row` runs one ahead of `i`.
    if (left_out > 0 && i == each) {
      svg += text_at(kLeft, kTop + row * kRow + 115, "start",
                     "\xE2\x80\xA6 " +
                         group_thousands(static_cast<std::int64_t>(left_out)) +
                         " teams between \xE2\x80\xA6",
                     "gap");
      svg += '\n';
      ++row;
    }
    const ChartTeam& team = *order[i];
    const std::int64_t y = kTop + row * kRow;
    const std::int64_t length =
        along(team.squad_value, axis.low, axis.high, kRight - kLeft);
    svg += "<g><title>" + html_text(team.name) + ": squad value " +
           group_thousands(team.squad_value) + "</title>";
    svg += "<rect x=\"" + coordinate(kLeft) + "\" y=\"" + coordinate(y) +
           "\" width=\"" + coordinate(length) + "\" height=\"" +
           coordinate(kBar) + "\" class=\"bar\"/>";
    svg += text_at(kLeft - 60, y + 110, "end",
                   html_text(shortened(team.name, name_length)), "label");
    svg += text_at(kLeft + length + 60, y + 110, "start",
                   short_amount(team.squad_value), "amount");
    svg += "</g>\n";
  }
  svg += "</svg>";
  return svg;
}

std::string wage_value_scatter(const std::vector<ChartTeam>& teams,
                               std::int64_t width) {
  constexpr std::int64_t kLeft = 800;
  const std::int64_t kRight = width - 200;
  constexpr std::int64_t kTop = 200;
  constexpr std::int64_t kBottom = 3400;
  constexpr std::int64_t kHeight = 4000;
  // Must come before the calls to front() below, which need at least one team.
  if (teams.empty()) return {};
  std::int64_t least_wages = teams.front().wage_bill;
  std::int64_t most_wages = least_wages;
  std::int64_t least_value = teams.front().squad_value;
  std::int64_t most_value = least_value;
  for (const ChartTeam& team : teams) {
    least_wages = std::min(least_wages, team.wage_bill);
    most_wages = std::max(most_wages, team.wage_bill);
    least_value = std::min(least_value, team.squad_value);
    most_value = std::max(most_value, team.squad_value);
  }
  // These axes need not start at zero, so that teams close to each other still spread over the
  // chart.
  const Axis x_axis = fitted_axis(least_wages, most_wages, 4, false);
  const Axis y_axis = fitted_axis(least_value, most_value, 4, false);
  std::string svg = svg_start(
      width, kHeight, "Wage bill against squad value, a point per team");
  svg += axis_ticks(x_axis, {.across = true,
                             .start = kLeft,
                             .length = kRight - kLeft,
                             .rule_from = kTop,
                             .rule_to = kBottom,
                             .label_at = kBottom + 230,
                             .unit = "$"});
  svg += axis_ticks(y_axis, {.across = false,
                             .start = kBottom,
                             .length = kBottom - kTop,
                             .rule_from = kLeft,
                             .rule_to = kRight,
                             .label_at = kLeft - 80,
                             .unit = ""});
  svg += text_at((kLeft + kRight) / 2, kHeight - 150, "middle", "Wage bill",
                 "axis");
  // Moved into place first and then turned, so the text rotates about its own anchor rather than
  // the image's corner.
  svg += "<text transform=\"translate(" + coordinate(200) + " " +
         coordinate((kTop + kBottom) / 2) +
         ") rotate(-90)\" text-anchor=\"middle\" class=\"axis\">Squad "
         "value</text>\n";
  std::vector<Point> points;
  points.reserve(teams.size());
  for (const ChartTeam& team : teams) {
    const Point point{
        kLeft + along(team.wage_bill, x_axis.low, x_axis.high, kRight - kLeft),
        kBottom -
            along(team.squad_value, y_axis.low, y_axis.high, kBottom - kTop)};
    // Kept in the order of `teams`, as team_names expects.
    points.push_back(point);
    svg += "<g><title>" + html_text(team.name) + ": wage bill $" +
           group_thousands(team.wage_bill) + ", squad value " +
           group_thousands(team.squad_value) + "</title>";
    svg += "<circle cx=\"" + coordinate(point.x) + "\" cy=\"" +
           coordinate(point.y) + "\" r=\"4\" class=\"point\"/></g>\n";
  }
  // Added after every circle so that no point is painted over a name.
  svg += team_names(teams, points, width);
  svg += "</svg>";
  return svg;
}

std::string season_line(const std::vector<SeasonPoint>& points,
                        const std::string& label, bool money,
                        std::int64_t width) {
  if (points.empty()) return {};
  constexpr std::int64_t kLeft = 800;
  constexpr std::int64_t kTop = 200;
  constexpr std::int64_t kBottom = 1800;
  constexpr std::int64_t kHeight = 2300;
  const std::int64_t right = width - 300;
  std::int64_t least = points.front().amount;
  std::int64_t most = least;
  for (const SeasonPoint& point : points) {
    least = std::min(least, point.amount);
    most = std::max(most, point.amount);
  }
  const Axis axis = fitted_axis(least, most, 3, false);
  const std::string unit = money ? "$" : "";
  std::string svg = svg_start(width, kHeight, label);
  svg += axis_ticks(axis, {.across = false,
                           .start = kBottom,
                           .length = kBottom - kTop,
                           .rule_from = kLeft,
                           .rule_to = right,
                           .label_at = kLeft - 80,
                           .unit = unit});
  const auto count = static_cast<std::int64_t>(points.size());
  // Runs are spaced evenly by their place in the list, not by date: four points in a chart 5600
  // wide stand at 800, 2300, 3800 and 5300. A single point goes in the middle, which also avoids
  // dividing by zero.
  const auto x_of = [&](std::int64_t i) {
    return count == 1 ? (kLeft + right) / 2
                      : kLeft + i * (right - kLeft) / (count - 1);
  };
  std::string joined;
  for (std::int64_t i = 0; i < count; ++i) {
    const std::int64_t y =
        kBottom - along(points[static_cast<std::size_t>(i)].amount, axis.low,
                        axis.high, kBottom - kTop);
    if (!joined.empty()) joined += ' ';
    joined += coordinate(x_of(i)) + "," + coordinate(y);
  }
  svg += "<polyline points=\"" + joined + "\" class=\"trend\"/>\n";
  // A second pass, so that the circles lie over the finished line. With one run the line has no
  // length and the circle is what shows.
  for (std::int64_t i = 0; i < count; ++i) {
    const SeasonPoint& point = points[static_cast<std::size_t>(i)];
    const std::int64_t y =
        kBottom - along(point.amount, axis.low, axis.high, kBottom - kTop);
    svg += "<g><title>" + html_text(point.when) + ": " + unit +
           group_thousands(point.amount) + "</title><circle cx=\"" +
           coordinate(x_of(i)) + "\" cy=\"" + coordinate(y) +
           "\" r=\"3.5\" class=\"run\"/></g>\n";
  }
  svg += text_at(kLeft, kBottom + 280, "start", html_text(points.front().when),
                 "tick");
  // With a single run, the first and last dates are the same and would be written twice.
  if (count > 1) {
    svg += text_at(right, kBottom + 280, "end", html_text(points.back().when),
                   "tick");
  }
  svg += "</svg>";
  return svg;
}

std::string sparkline(const std::vector<std::int64_t>& values) {
  constexpr std::int64_t kSparkWidth = 800;
  constexpr std::int64_t kSparkHeight = 200;
  std::int64_t least = 0;
  std::int64_t most = 0;
  std::size_t known = 0;
  for (const std::int64_t value : values) {
    // The marker for a missing figure must stay out of the range, or it would be taken for an
    // amount and distort the scale.
    if (value == kNoFigure) continue;
    least = known == 0 ? value : std::min(least, value);
    most = known == 0 ? value : std::max(most, value);
    ++known;
  }
  // A line needs two known figures. This also guarantees at least two values, so `count - 1` below
  // is not zero.
  if (known < 2) return {};
  const auto count = static_cast<std::int64_t>(values.size());
  std::string joined;
  for (std::int64_t i = 0; i < count; ++i) {
    const std::int64_t value = values[static_cast<std::size_t>(i)];
    if (value == kNoFigure) continue;
    // A missing run still takes up its place across, so the line passes straight over the gap.
    // Five values stand at 10, 205, 400, 595 and 790.
    const std::int64_t x = 10 + i * (kSparkWidth - 20) / (count - 1);
    // The least figure sits at 180 and the greatest at 20, leaving a margin of 2 units. Equal
    // figures are handled apart, as along would return 0 and put the line at the bottom instead of
    // the middle.
    const std::int64_t y =
        most == least
            ? kSparkHeight / 2
            : kSparkHeight - 20 - along(value, least, most, kSparkHeight - 40);
    if (!joined.empty()) joined += ' ';
    joined += coordinate(x) + "," + coordinate(y);
  }
  return "<svg class=\"spark\" viewBox=\"0 0 80 20\" aria-hidden=\"true\" "
         "focusable=\"false\"><polyline points=\"" +
         joined + "\"/></svg>";
}

}  // namespace league
