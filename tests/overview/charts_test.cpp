#include "overview/charts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace league {
namespace {

// What stands between each `before` and the next `after`, in order.
std::vector<std::string> each_between(const std::string& text,
                                      const std::string& before,
                                      const std::string& after) {
  std::vector<std::string> found;
  for (std::size_t at = text.find(before); at != std::string::npos;
       at = text.find(before, at + 1)) {
    const std::size_t start = at + before.size();
    const std::size_t end = text.find(after, start);
    if (end == std::string::npos) break;
    found.push_back(text.substr(start, end - start));
  }
  return found;
}

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos;
       at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

double number(const std::string& text) { return std::stod(text); }

// Whole elements: one image, every group closed.
void expect_one_svg(const std::string& svg, const std::string& label) {
  EXPECT_TRUE(svg.starts_with("<svg xmlns=\"http://www.w3.org/2000/svg\" "))
      << svg;
  EXPECT_TRUE(svg.ends_with("</svg>"));
  EXPECT_EQ(occurrences(svg, "<svg"), 1u);
  EXPECT_NE(svg.find("role=\"img\" aria-label=\"" + label + "\""),
            std::string::npos)
      << svg;
  EXPECT_EQ(occurrences(svg, "<g>"), occurrences(svg, "</g>"));
  EXPECT_EQ(occurrences(svg, "<title>"), occurrences(svg, "</title>"));
}

TEST(ChartsTest, BarsGoFromTheMostValuableTeamDown) {
  // Given smallest first: the chart turns them round.
  const std::vector<ChartTeam> teams = {
      {"least", 100000, 1000}, {"most", 300000, 3000}, {"<b>", 200000, 2000}};
  const std::string svg = squad_value_bars(teams, 10);
  expect_one_svg(svg, "Squad value of every team");
  EXPECT_EQ(each_between(svg, "class=\"label\">", "</text>"),
            (std::vector<std::string>{"most", "&lt;b&gt;", "least"}));
  // On an axis from 0 to 300K, 320 units long: each bar in proportion.
  EXPECT_EQ(each_between(svg, "\" width=\"", "\""),
            (std::vector<std::string>{"320", "213.3", "106.6"}));
  EXPECT_EQ(each_between(svg, "class=\"amount\">", "</text>"),
            (std::vector<std::string>{"300K", "200K", "100K"}));
  EXPECT_EQ(each_between(svg, "class=\"tick\">", "</text>"),
            (std::vector<std::string>{"0", "100K", "200K", "300K"}));
  EXPECT_EQ(each_between(svg, "<title>", "</title>"),
            (std::vector<std::string>{"most: squad value 300,000",
                                      "&lt;b&gt;: squad value 200,000",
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
  EXPECT_EQ(each_between(svg, "class=\"label\">", "</text>"),
            (std::vector<std::string>{"t7", "t6", "t2", "t1"}));
  EXPECT_EQ(
      each_between(svg, "class=\"gap\">", "</text>"),
      std::vector<std::string>{"\xE2\x80\xA6 3 teams between \xE2\x80\xA6"});
}

TEST(ChartsTest, EachTeamIsAPointWhereItsWagesAndValueAre) {
  const std::vector<ChartTeam> teams = {{"low", 1000000, 10000},
                                        {"high", 3000000, 30000},
                                        {"middle", 2000000, 20000}};
  const std::string svg = wage_value_scatter(teams);
  expect_one_svg(svg, "Wage bill against squad value, a point per team");
  const std::vector<std::string> across = each_between(svg, "cx=\"", "\"");
  const std::vector<std::string> up = each_between(svg, "cy=\"", "\"");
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
  EXPECT_EQ(each_between(svg, "class=\"tick\">$", "</text>"),
            (std::vector<std::string>{"10K", "15K", "20K", "25K", "30K"}));
  EXPECT_EQ(each_between(svg, "class=\"tick\">", "</text>").size(), 10u);
  // Few teams: each is named beside its point.
  std::vector<std::string> labels =
      each_between(svg, "class=\"label\">", "</text>");
  EXPECT_EQ(labels, (std::vector<std::string>{"low", "high", "middle"}));
  EXPECT_NE(svg.find("<title>high: wage bill $30,000, squad value "
                     "3,000,000</title>"),
            std::string::npos);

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
    EXPECT_EQ(each_between(svg, "class=\"tick\">$", "</text>"), test.ticks)
        << test.amounts.front();
  }
  // The scatter's axes alike: wage bills a few units apart.
  const std::string scatter = wage_value_scatter(
      {{"a", 2000000, 1000010}, {"b", 2000000, 1000030}});
  const std::vector<std::string> wages =
      each_between(scatter, "class=\"tick\">$", "</text>");
  ASSERT_GE(wages.size(), 2u);
  for (std::size_t i = 1; i < wages.size(); ++i) {
    EXPECT_NE(wages[i - 1], wages[i]) << scatter;
  }
  EXPECT_EQ(wages.front(), "1.00001M");
}

}  // namespace
}  // namespace league
