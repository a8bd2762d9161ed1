#include "overview/charts.h"

#include <algorithm>
#include <cstddef>

#include "overview/page_text.h"

namespace league {

namespace {

// Coordinates are kept in tenths of a unit, as integers, so that every
// build writes the same bytes.
std::string coordinate(std::int64_t tenths) {
  std::string text = std::to_string(tenths / 10);
  if (tenths % 10 != 0) {
    text += '.';
    text += static_cast<char>('0' + tenths % 10);
  }
  return text;
}

// Where `amount` falls on an axis from 0 to `top` that is `length` tenths
// long; amounts below 0 fall at 0, as no league pays or is worth less.
std::int64_t along(std::int64_t amount, std::int64_t top, std::int64_t length) {
  if (amount <= 0) return 0;
  return amount * length / top;
}

std::int64_t axis_top(std::int64_t largest, std::int64_t step) {
  const std::int64_t steps =
      (std::max<std::int64_t>(largest, 1) + step - 1) / step;
  return steps * step;
}

constexpr std::int64_t kWidth = 8000;  // every chart's, in tenths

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

std::string svg_start(std::int64_t height, const std::string& label) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " +
         coordinate(kWidth) + " " + coordinate(height) +
         "\" role=\"img\" aria-label=\"" + label + "\">\n";
}

}  // namespace

std::int64_t axis_step(std::int64_t largest, int ticks) {
  const std::int64_t wanted =
      std::max<std::int64_t>(1, (largest + ticks - 1) / std::max(ticks, 1));
  std::int64_t power = 1;
  while (power <= wanted / 10) power *= 10;
  for (const std::int64_t times : {1, 2, 5}) {
    if (power * times >= wanted) return power * times;
  }
  return power * 10;
}

std::string squad_value_bars(const std::vector<ChartTeam>& teams) {
  std::vector<const ChartTeam*> order;
  order.reserve(teams.size());
  for (const ChartTeam& team : teams) order.push_back(&team);
  std::stable_sort(order.begin(), order.end(),
                   [](const ChartTeam* a, const ChartTeam* b) {
                     return a->squad_value > b->squad_value;
                   });
  constexpr std::int64_t kLeft = 1500;   // the names' column
  constexpr std::int64_t kRight = 7000;  // then room for the amounts
  constexpr std::int64_t kTop = 300;     // the axis
  constexpr std::int64_t kRow = 160;
  constexpr std::int64_t kBar = 120;
  const std::int64_t rows = static_cast<std::int64_t>(order.size());
  const std::int64_t height = kTop + rows * kRow + 100;
  std::int64_t largest = 0;
  for (const ChartTeam* team : order) {
    largest = std::max(largest, team->squad_value);
  }
  const std::int64_t step = axis_step(largest, 5);
  const std::int64_t top = axis_top(largest, step);
  std::string svg = svg_start(height, "Squad value per team");
  for (std::int64_t tick = 0; tick <= top; tick += step) {
    const std::int64_t x = kLeft + along(tick, top, kRight - kLeft);
    svg += line(x, kTop - 50, x, height - 100, "grid");
    svg += text_at(x, kTop - 100, "middle", short_amount(tick), "tick");
    svg += '\n';
  }
  for (std::int64_t row = 0; row < rows; ++row) {
    const ChartTeam& team = *order[static_cast<std::size_t>(row)];
    const std::int64_t y = kTop + row * kRow;
    const std::int64_t length = along(team.squad_value, top, kRight - kLeft);
    svg += "<a href=\"#" + team.anchor + "\"><g><title>" +
           html_text(team.name) + ": squad value " +
           group_thousands(team.squad_value) + "</title>";
    svg += "<rect x=\"" + coordinate(kLeft) + "\" y=\"" + coordinate(y) +
           "\" width=\"" + coordinate(length) + "\" height=\"" +
           coordinate(kBar) + "\" class=\"bar\"/>";
    svg += text_at(kLeft - 60, y + 95, "end",
                   html_text(shortened(team.name, 20)), "label");
    svg += text_at(kLeft + length + 60, y + 95, "start",
                   short_amount(team.squad_value), "amount");
    svg += "</g></a>\n";
  }
  svg += "</svg>";
  return svg;
}

std::string wage_value_scatter(const std::vector<ChartTeam>& teams) {
  constexpr std::int64_t kLeft = 900;
  constexpr std::int64_t kRight = 7700;
  constexpr std::int64_t kTop = 200;
  constexpr std::int64_t kBottom = 4200;
  constexpr std::int64_t kHeight = 4900;
  // Names beside the points only while they leave room to read them.
  constexpr std::size_t kMostLabels = 24;
  std::int64_t most_wages = 0;
  std::int64_t most_value = 0;
  for (const ChartTeam& team : teams) {
    most_wages = std::max(most_wages, team.wage_bill);
    most_value = std::max(most_value, team.squad_value);
  }
  const std::int64_t x_step = axis_step(most_wages, 5);
  const std::int64_t x_top = axis_top(most_wages, x_step);
  const std::int64_t y_step = axis_step(most_value, 5);
  const std::int64_t y_top = axis_top(most_value, y_step);
  std::string svg = svg_start(kHeight, "Wage bill against squad value");
  for (std::int64_t tick = 0; tick <= x_top; tick += x_step) {
    const std::int64_t x = kLeft + along(tick, x_top, kRight - kLeft);
    svg += line(x, kTop, x, kBottom, "grid");
    svg += text_at(x, kBottom + 250, "middle", short_amount(tick), "tick");
    svg += '\n';
  }
  for (std::int64_t tick = 0; tick <= y_top; tick += y_step) {
    const std::int64_t y = kBottom - along(tick, y_top, kBottom - kTop);
    svg += line(kLeft, y, kRight, y, "grid");
    svg += text_at(kLeft - 80, y + 40, "end", short_amount(tick), "tick");
    svg += '\n';
  }
  svg += text_at((kLeft + kRight) / 2, kHeight - 100, "middle", "Wage bill",
                 "axis");
  svg += "<text transform=\"translate(" + coordinate(250) + " " +
         coordinate((kTop + kBottom) / 2) +
         ") rotate(-90)\" text-anchor=\"middle\" class=\"axis\">Squad "
         "value</text>\n";
  for (const ChartTeam& team : teams) {
    const std::int64_t x = kLeft + along(team.wage_bill, x_top, kRight - kLeft);
    const std::int64_t y =
        kBottom - along(team.squad_value, y_top, kBottom - kTop);
    svg += "<a href=\"#" + team.anchor + "\"><g><title>" +
           html_text(team.name) + ": wage bill $" +
           group_thousands(team.wage_bill) + ", squad value " +
           group_thousands(team.squad_value) + "</title>";
    svg += "<circle cx=\"" + coordinate(x) + "\" cy=\"" + coordinate(y) +
           "\" r=\"6\" class=\"point\"/>";
    if (teams.size() <= kMostLabels) {
      svg += text_at(x + 100, y - 80, "start",
                     html_text(shortened(team.name, 20)), "label");
    }
    svg += "</g></a>\n";
  }
  svg += "</svg>";
  return svg;
}

}  // namespace league
