#include "overview/overview_page.h"

#include <gtest/gtest.h>

#include <string>

namespace league {
namespace {

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos;
       at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

OverviewTeam valued_team(const std::string& roster, std::size_t index) {
  OverviewTeam team;
  team.index = index;
  team.roster_file = roster;
  team.info_file = "INFO_" + roster;
  team.valued = true;
  OverviewPlayer player;
  player.name = "Ana";
  player.age = 32;
  player.position = Position::GK;
  player.st = 15;
  player.wage = 3475;
  player.value = 459000;
  player.note = "captain";
  team.players.push_back(player);
  return team;
}

struct League {
  std::vector<OverviewTeam> teams;
  CheckResult check;

  LeagueOverview overview() const {
    LeagueOverview made = collect_overview(teams, check);
    made.folder_name = "league";
    made.made_at = "25 December 2026, 13:29";
    made.made_at_iso = "2026-12-25T13:29:00+00:00";
    made.folder_shown = "/leagues/league";
    return made;
  }
  void add(OverviewTeam team) {
    check.team_list.add(team.roster_file);
    check.per_team.push_back(team.found);
    ++check.teams;
    teams.push_back(std::move(team));
  }
};

League one_team_league() {
  League league;
  league.add(valued_team("lions", 0));
  return league;
}

TEST(OverviewPageTest, ShowsTheReportsCellsAndTheExactSums) {
  const std::string page =
      compose_overview_page(one_team_league().overview(), "1.0");
  // The player line as the report writes it, cell by cell.
  EXPECT_NE(page.find("<tr><th scope=\"row\">Ana</th><td>32</td>"
                      "<td class=\"text\">GK</td><td>15</td>"),
            std::string::npos);
  EXPECT_NE(page.find("<td data-v=\"3475\">$3,475</td><td class=\"text\">OK"
                      "</td><td data-v=\"459000\">450K</td><td "
                      "class=\"text\">captain</td>"),
            std::string::npos);
  EXPECT_NE(page.find("squad value 459,000, wage bill $3,475"),
            std::string::npos);
  EXPECT_NE(page.find("League overview: league"), std::string::npos);
  EXPECT_NE(page.find("<p class=\"made\">Made <time "
                      "datetime=\"2026-12-25T13:29:00+00:00\">25 December "
                      "2026, 13:29</time> from the folder <span "
                      "class=\"path\">/leagues/league</span></p>\n"),
            std::string::npos);
  EXPECT_NE(page.find("Written by league-overview 1.0 "), std::string::npos);
  EXPECT_NE(page.find("<a class=\"skip\" href=\"#teams\">"), std::string::npos);
  EXPECT_NE(page.find("<main>"), std::string::npos);
}

TEST(OverviewPageTest, WrittenInPiecesAsItIsMade) {
  League league;
  for (std::size_t i = 0; i < 300; ++i) {
    league.add(valued_team("team" + std::to_string(i), i));
  }
  const LeagueOverview overview = league.overview();
  std::size_t pieces = 0;
  std::size_t largest = 0;
  std::string whole;
  EXPECT_TRUE(write_overview_page(overview, "1.0", [&](std::string_view piece) {
    ++pieces;
    largest = std::max(largest, piece.size());
    whole += piece;
    return true;
  }));
  EXPECT_GT(pieces, 2u);
  EXPECT_LT(largest, 128u * 1024);
  EXPECT_EQ(whole, compose_overview_page(overview, "1.0"));
  // A sink that fails stops it.
  EXPECT_FALSE(write_overview_page(overview, "1.0",
                                   [](std::string_view) { return false; }));
}

// Names, notes and findings come from files that anyone may have written.
TEST(OverviewPageTest, EveryTextFromTheLeagueStaysText) {
  League league;
  const std::string hostile = "<script>alert(\"x\")</script>";
  OverviewTeam team = valued_team(hostile, 0);
  team.players[0].name = hostile;
  team.players[0].note = "<img_src=x_onerror=alert(1)>";
  league.add(team);
  league.check.findings.push_back({hostile, 3, Severity::kWarning, hostile,
                                   false, FindingKind::kNotAPlayerLine, 1});
  league.check.warnings = 1;
  league.check.run_stop = "ERROR!! Failed to open roster " + hostile;
  LeagueOverview overview = league.overview();
  overview.folder_name = hostile;
  overview.folder_shown = hostile;
  const std::string page = compose_overview_page(overview, "1.0");
  EXPECT_EQ(occurrences(page, "<script"), 1u);  // the page's own
  EXPECT_EQ(occurrences(page, "<img"), 0u);
  EXPECT_GT(occurrences(page, "&lt;script&gt;alert(&quot;x&quot;)"), 8u);
}

TEST(OverviewPageTest, WhatNeedsAttentionComesFirst) {
  League league = one_team_league();
  OverviewTeam stopped;
  stopped.index = 1;
  stopped.roster_file = "tigers";
  stopped.info_file = "INFO_tigers";
  stopped.found.errors = 1;
  league.add(stopped);
  league.check.run_stop = "ERROR!! Failed to open roster tigers";
  league.check.findings.push_back({"teams.dir", 2, Severity::kError,
                                   "Failed to open roster tigers", true,
                                   FindingKind::kStop, 1});
  league.check.errors_that_stop = 1;
  const std::string page = compose_overview_page(league.overview(), "1.0");
  const std::size_t made = page.find("<p class=\"made\">");
  const std::size_t attention = page.find("<section id=\"attention\"");
  const std::size_t stop = page.find(
      "The run stops</span> with <span class=\"message\">ERROR!! Failed to "
      "open roster tigers</span> at <a href=\"#team-2\">tigers</a>");
  const std::size_t teams = page.find("<section id=\"teams\"");
  ASSERT_NE(stop, std::string::npos) << page;
  EXPECT_LT(made, attention);
  EXPECT_LT(attention, stop);
  EXPECT_LT(stop, teams);
  EXPECT_NE(page.find("<li class=\"error\">teams.dir:2: error: Failed to "
                      "open roster tigers</li>"),
            std::string::npos);
  EXPECT_NE(page.find("2 teams (1 valued)"), std::string::npos);
  EXPECT_NE(page.find("Not valued: the findings for tigers say why."),
            std::string::npos);
  EXPECT_NE(page.find("<tr class=\"bad\" id=\"t-2\""), std::string::npos);

  // Without a problem, the box says so.
  const std::string calm =
      compose_overview_page(one_team_league().overview(), "1.0");
  EXPECT_NE(calm.find("class=\"attention calm\""), std::string::npos);
  EXPECT_NE(calm.find("<li>Nothing: every file reads as the run expects"),
            std::string::npos);
}

TEST(OverviewPageTest, ChangesAgainstThePreviousReport) {
  League league;
  OverviewTeam team = valued_team("lions", 0);
  team.compared_with = Comparison::kPrevious;
  team.players[0].change = {Standing::kCompared, 400000, 3000, Position::GK};
  team.old_value_total = 400000 + 1000000;
  team.old_wage_total = 3000 + 2000;
  team.departed.push_back({"Eve", 1000000, 2000});
  league.add(team);
  const std::string page = compose_overview_page(league.overview(), "1.0");
  // The player: 450K against 400K, $3,475 against $3,000.
  EXPECT_NE(page.find("<td class=\"up\" data-v=\"50000\">+50K</td><td "
                      "class=\"up\" data-v=\"475\">+475</td></tr>"),
            std::string::npos)
      << page;
  // The team: values as shown, 450,000 against 1,400,000.
  EXPECT_NE(page.find("<td class=\"down\">\xE2\x88\x92"
                      "950,000</td>"),
            std::string::npos);
  EXPECT_NE(page.find("1 gone (Eve)"), std::string::npos);
  EXPECT_NE(page.find("id=\"risers-table\""), std::string::npos);
}

}  // namespace
}  // namespace league
