#include "overview/charts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/markup.h"

namespace league {
namespace {

using test::Element;
using test::parse_markup;

// The texts of the elements of `tag` and `css_class` in `svg`, in order.
std::vector<std::string> texts(const std::string& svg, std::string_view tag,
                               std::string_view css_class = "") {
  const Element image = parse_markup(svg);
  std::vector<std::string> found;
  for (const Element* element : image.all(tag, css_class)) {
    found.push_back(element->text_content());
  }
  return found;
}

// An attribute of each element of `tag`, in order.
std::vector<std::string> attributes(const std::string& svg,
                                    std::string_view tag,
                                    const std::string& name) {
  const Element image = parse_markup(svg);
  std::vector<std::string> found;
  for (const Element* element : image.all(tag)) {
    found.push_back(element->attribute(name));
  }
  return found;
}

// The ticks of the money axes: their texts start with "$".
std::vector<std::string> money_ticks(const std::string& svg) {
  std::vector<std::string> found;
  for (const std::string& tick : texts(svg, "text", "tick")) {
    if (tick.starts_with("$")) found.push_back(tick.substr(1));
  }
  return found;
}

// std::stod throws when the text does not begin with a number, so a malformed coordinate fails the
// test instead of passing as 0.
double number(const std::string& text) { return std::stod(text); }

// Whole elements: one image, labelled, every group closed.
void expect_one_svg(const std::string& svg, const std::string& label) {
  EXPECT_TRUE(svg.ends_with("</svg>"));
  const Element image = parse_markup(svg);
  ASSERT_EQ(image.all("svg").size(), 1u) << svg;
  const Element& root = *image.first("svg");
  EXPECT_EQ(root.attribute("xmlns"), "http://www.w3.org/2000/svg");
  EXPECT_EQ(root.attribute("role"), "img");
  EXPECT_EQ(root.attribute("aria-label"), label);
  // Each group is one shape with its title.
  for (const Element* group : image.all("g")) {
    EXPECT_EQ(group->all("title").size(), 1u);
  }
}

TEST(ChartsTest, BarsGoFromTheMostValuableTeamDown) {
  // Given smallest first: the chart turns them round.
  const std::vector<ChartTeam> teams = {
      {"least", 100000, 1000}, {"most", 300000, 3000}, {"<b>", 200000, 2000}};
  const std::string svg = squad_value_bars(teams, 10);
  expect_one_svg(svg, "Squad value of every team");
  EXPECT_EQ(texts(svg, "text", "label"),
            (std::vector<std::string>{"most", "<b>", "least"}));
  // On an axis from 0 to 300K, 320 units long: each bar in proportion.
  EXPECT_EQ(attributes(svg, "rect", "width"),
            (std::vector<std::string>{"320", "213.3", "106.6"}));
  EXPECT_EQ(texts(svg, "text", "amount"),
            (std::vector<std::string>{"300K", "200K", "100K"}));
  EXPECT_EQ(texts(svg, "text", "tick"),
            (std::vector<std::string>{"0", "100K", "200K", "300K"}));
  EXPECT_EQ(texts(svg, "title"),
            (std::vector<std::string>{"most: squad value 300,000",
                                      "<b>: squad value 200,000",
                                      "least: squad value 100,000"}));
}

TEST(ChartsTest, ManyTeamsGiveTheEndsAndAGap) {
  std::vector<ChartTeam> teams;
  for (std::int64_t i = 1; i <= 7; ++i) {
    teams.push_back({"t" + std::to_string(i), i * 1000, 0});
  }
  const std::string svg = squad_value_bars(teams, 2);
  expect_one_svg(svg,
                 "Squad value of the 2 most and the 2 least valuable "
                 "teams");
  EXPECT_EQ(texts(svg, "text", "label"),
            (std::vector<std::string>{"t7", "t6", "t2", "t1"}));
  EXPECT_EQ(
      texts(svg, "text", "gap"),
      std::vector<std::string>{"\xE2\x80\xA6 3 teams between \xE2\x80\xA6"});
}

TEST(ChartsTest, EachTeamIsAPointWhereItsWagesAndValueAre) {
  const std::vector<ChartTeam> teams = {{"low", 1000000, 10000},
                                        {"high", 3000000, 30000},
                                        {"middle", 2000000, 20000}};
  const std::string svg = wage_value_scatter(teams);
  expect_one_svg(svg, "Wage bill against squad value, a point per team");
  const std::vector<std::string> across = attributes(svg, "circle", "cx");
  const std::vector<std::string> up = attributes(svg, "circle", "cy");
  ASSERT_EQ(across.size(), 3u);
  ASSERT_EQ(up.size(), 3u);
  // Wages grow to the right, values upwards, inside the axes' box.
  EXPECT_LT(number(across[0]), number(across[2]));
  EXPECT_LT(number(across[2]), number(across[1]));
  EXPECT_GT(number(up[0]), number(up[2]));
  EXPECT_GT(number(up[2]), number(up[1]));
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_GE(number(across[i]), 80);
    EXPECT_LE(number(across[i]), 540);
    EXPECT_GE(number(up[i]), 20);
    EXPECT_LE(number(up[i]), 340);
  }
  // The axes fit the data: their ends are round amounts around it.
  EXPECT_EQ(money_ticks(svg),
            (std::vector<std::string>{"10K", "15K", "20K", "25K", "30K"}));
  EXPECT_EQ(texts(svg, "text", "tick").size(), 10u);
  // Few teams: each is named beside its point.
  EXPECT_EQ(texts(svg, "text", "label"),
            (std::vector<std::string>{"low", "high", "middle"}));
  EXPECT_EQ(texts(svg, "title").at(1),
            "high: wage bill $30,000, squad value 3,000,000");

  EXPECT_EQ(wage_value_scatter({}), "");
}

// The labels of an axis's ticks, which must all differ however flat the
// line is: a value axis of one run, of a change below a tenth of a
// percent, and of one of a single unit.
TEST(ChartsTest, NoTwoTicksOfANearlyFlatLineReadTheSame) {
  struct Case {
    std::vector<std::int64_t> amounts;
    std::vector<std::string> ticks;
  };
  const std::vector<Case> cases = {
      {{48251000, 48252500, 48254000},
       {"48.251M", "48.252M", "48.253M", "48.254M"}},
      {{48250000}, {"44M", "46M", "48M", "50M", "52M"}},
      {{7000001, 7000002}, {"7.000001M", "7.000002M"}},
      {{0}, {"-1", "0", "1"}},
  };
  for (const Case& test : cases) {
    std::vector<SeasonPoint> points;
    for (const std::int64_t amount : test.amounts) {
      points.push_back({"2027-01-04", amount});
    }
    const std::string svg = season_line(points, "Squad value", true);
    EXPECT_EQ(money_ticks(svg), test.ticks) << test.amounts.front();
  }
  // The scatter's axes alike: wage bills a few units apart.
  const std::string scatter =
      wage_value_scatter({{"a", 2000000, 1000010}, {"b", 2000000, 1000030}});
  const std::vector<std::string> wages = money_ticks(scatter);
  ASSERT_GE(wages.size(), 2u);
  for (std::size_t i = 1; i < wages.size(); ++i) {
    EXPECT_NE(wages[i - 1], wages[i]) << scatter;
  }
  EXPECT_EQ(wages.front(), "1.00001M");
}

}  // namespace
}  // namespace league
