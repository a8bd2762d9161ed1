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

OverviewTeam valued_team(const std::string& roster) {
  OverviewTeam team;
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

LeagueOverview one_team_league() {
  LeagueOverview overview;
  overview.folder_name = "league";
  overview.teams.push_back(valued_team("lions"));
  overview.check.teams = 1;
  overview.check.per_team.resize(1);
  return overview;
}

TEST(OverviewPageTest, ShowsTheReportsCellsAndTheExactSums) {
  const std::string page = compose_overview_page(one_team_league(), "1.0");
  // The player line as the report writes it, cell by cell.
  EXPECT_NE(page.find("<td class=\"text\">Ana</td><td data-v=\"32\">32</td>"
                      "<td class=\"text\">GK</td><td data-v=\"15\">15</td>"),
            std::string::npos);
  EXPECT_NE(page.find("<td data-v=\"3475\">$3,475</td><td class=\"text\">OK"
                      "</td><td data-v=\"459000\">450K</td><td "
                      "class=\"text\">captain</td>"),
            std::string::npos);
  EXPECT_NE(page.find("<dt>Squad value</dt><dd>459,000</dd>"),
            std::string::npos);
  EXPECT_NE(page.find("<dt>Wage bill</dt><dd>$3,475</dd>"), std::string::npos);
  EXPECT_NE(page.find("League overview: league"), std::string::npos);
  EXPECT_NE(page.find("Written by league-overview 1.0 "), std::string::npos);
}

// Names, notes and findings come from files that anyone may have written.
TEST(OverviewPageTest, EveryTextFromTheLeagueStaysText) {
  LeagueOverview overview = one_team_league();
  const std::string hostile = "<script>alert(\"x\")</script>";
  overview.folder_name = hostile;
  overview.teams[0].roster_file = hostile;
  overview.teams[0].info_file = "INFO_" + hostile;
  overview.teams[0].players[0].name = hostile;
  overview.teams[0].players[0].note = "<img_src=x_onerror=alert(1)>";
  overview.check.findings.push_back(
      {hostile, 3, Severity::kWarning, hostile, false, -1, 1});
  overview.check.warnings = 1;
  overview.check.run_stop = "ERROR!! Failed to open roster " + hostile;
  const std::string page = compose_overview_page(overview, "1.0");
  EXPECT_EQ(occurrences(page, "<script"), 1u);  // the page's own
  EXPECT_EQ(occurrences(page, "<img"), 0u);
  EXPECT_GT(occurrences(page, "&lt;script&gt;alert(&quot;x&quot;)"), 8u);
}

TEST(OverviewPageTest, AStoppedRunComesFirstWithItsFindings) {
  LeagueOverview overview = one_team_league();
  OverviewTeam stopped;
  stopped.roster_file = "tigers";
  stopped.info_file = "INFO_tigers";
  stopped.found.errors = 1;
  overview.teams.push_back(stopped);
  overview.check.per_team.resize(2);
  overview.check.teams = 2;
  overview.check.run_stop = "ERROR!! Failed to open roster tigers";
  overview.check.findings.push_back({"teams.dir", 2, Severity::kError,
                                     "Failed to open roster tigers", true, -1,
                                     1});
  overview.check.errors_that_stop = 1;
  const std::string page = compose_overview_page(overview, "1.0");
  const std::size_t stop = page.find(
      "<p class=\"message\">ERROR!! Failed to "
      "open roster tigers</p>");
  const std::size_t findings = page.find("<section id=\"findings\">");
  const std::size_t teams = page.find("<section id=\"teams\">");
  ASSERT_NE(stop, std::string::npos);
  EXPECT_LT(stop, findings);
  EXPECT_LT(findings, teams);
  EXPECT_NE(page.find("<li class=\"error\">teams.dir:2: error: Failed to "
                      "open roster tigers</li>"),
            std::string::npos);
  EXPECT_NE(page.find("<dd>2 <span class=\"muted\">(1 valued)</span></dd>"),
            std::string::npos);
  EXPECT_NE(page.find("Not valued: the findings for tigers say why."),
            std::string::npos);

  // Without an error, the findings follow the teams.
  overview.check.run_stop.clear();
  overview.check.findings[0].severity = Severity::kWarning;
  overview.check.errors_that_stop = 0;
  overview.check.warnings = 1;
  const std::string calm = compose_overview_page(overview, "1.0");
  EXPECT_EQ(calm.find("class=\"stop\""), std::string::npos);
  EXPECT_LT(calm.find("<section id=\"teams\">"),
            calm.find("<section id=\"findings\">"));
}

}  // namespace
}  // namespace league
