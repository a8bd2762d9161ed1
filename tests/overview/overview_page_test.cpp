#include "overview/overview_page.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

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

// The text of `markup` without its tags.
std::string without_tags(const std::string& markup) {
  std::string text;
  bool in_tag = false;
  for (char c : markup) {
    if (c == '<') in_tag = true;
    if (!in_tag) text += c;
    if (c == '>') in_tag = false;
  }
  return text;
}

// The text of each <th> and <td> cell of a table row or head, in order.
std::vector<std::string> cells_of(const std::string& row) {
  std::vector<std::string> cells;
  std::size_t at = 0;
  while ((at = row.find("<t", at)) != std::string::npos) {
    const char kind = at + 3 < row.size() ? row[at + 2] : ' ';
    const char after = at + 3 < row.size() ? row[at + 3] : ' ';
    if ((kind != 'h' && kind != 'd') || (after != ' ' && after != '>')) {
      at += 2;
      continue;
    }
    const std::size_t start = row.find('>', at) + 1;
    const std::size_t end = row.find(std::string("</t") + kind + ">", start);
    cells.push_back(without_tags(row.substr(start, end - start)));
    at = end;
  }
  return cells;
}

// The teams table as a reader of the page sees it: its headings, and
// each row's cells by the heading they stand under.
struct TeamsTable {
  std::vector<std::string> headings;
  std::vector<std::vector<std::string>> rows;

  std::map<std::string, std::string> row_by_heading(std::size_t row) const {
    std::map<std::string, std::string> cells;
    for (std::size_t i = 0; i < headings.size() && i < rows[row].size(); ++i) {
      cells[headings[i]] = rows[row][i];
    }
    return cells;
  }
};

TeamsTable teams_table(const std::string& page) {
  TeamsTable table;
  const std::size_t start = page.find("id=\"teams-table\"");
  const std::size_t end = page.find("</table>", start);
  const std::string markup = page.substr(start, end - start);
  const std::size_t head = markup.find("<thead>");
  const std::size_t body = markup.find("</thead>");
  table.headings = cells_of(markup.substr(head, body - head));
  for (std::size_t at = markup.find("<tr", body); at != std::string::npos;
       at = markup.find("<tr", at + 1)) {
    table.rows.push_back(
        cells_of(markup.substr(at, markup.find("</tr>", at) - at)));
  }
  return table;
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
  EXPECT_NE(calm.find("<li>Nothing to do: no error, no wrong value"),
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

OverviewPlayer squad_player(std::string name, Position position,
                            std::int32_t age, PlayerStatus status,
                            std::string note) {
  OverviewPlayer player;
  player.name = std::move(name);
  player.position = position;
  player.age = age;
  player.wage = 1000;
  player.value = 250000;
  player.status = status;
  player.note = std::move(note);
  return player;
}

// A valued team whose every figure differs from the others, and a team
// that the run does not value.
League league_of_distinct_figures() {
  League league;
  OverviewTeam lions = valued_team("lions", 0);
  lions.players = {
      squad_player("Ana", Position::GK, 20, PlayerStatus::kFit, "captain"),
      squad_player("Bo", Position::DF, 22, PlayerStatus::kInjured, "loan"),
      squad_player("Cy", Position::MF, 24, PlayerStatus::kSuspended, "sold"),
      squad_player("Di", Position::MF, 30, PlayerStatus::kSuspended, "N/A"),
      squad_player("Ed", Position::MF, 29, PlayerStatus::kFit, "N/A")};
  lions.players[0].wage = 2000;
  lions.found.notes_at_risk = 6;
  league.add(lions);
  OverviewTeam tigers;
  tigers.index = 1;
  tigers.roster_file = "tigers";
  tigers.info_file = "INFO_tigers";
  tigers.found.errors = 7;
  league.add(tigers);
  league.check.errors_that_stop = 7;
  return league;
}

// Every row has a cell under each heading, and each cell is the figure
// its heading names.
TEST(OverviewPageTest, EachCellOfTheTeamsTableStandsUnderItsHeading) {
  const TeamsTable table = teams_table(
      compose_overview_page(league_of_distinct_figures().overview(), "1.0"));
  ASSERT_EQ(table.rows.size(), 2u);
  EXPECT_EQ(table.headings.front(), "Team");
  for (const std::vector<std::string>& row : table.rows) {
    EXPECT_EQ(row.size(), table.headings.size());
  }
  const std::map<std::string, std::string> lions = table.row_by_heading(0);
  const std::map<std::string, std::string> tigers = table.row_by_heading(1);
  const std::string none = "&ndash;";
  const struct {
    std::string heading;
    std::string lions;
    std::string tigers;
  } kCells[] = {
      {"Team", "lions", "tigerserrors"},
      {"Rank", "1", none},
      {"Move", "new", none},
      {"Squad value", "1,250,000", none},
      {"Value change", none, none},
      {"Season", none, none},
      {"Wage bill", "$6,000", none},
      {"Wage change", none, none},
      {"Value / wage", "208.3", none},
      {"Players", "5", none},
      {"New", none, none},
      {"Gone", none, none},
      {"Average age", "25.0", none},
      {"GK", "1", none},
      {"DF", "1", none},
      {"MF", "3", none},
      {"FW", "0", none},
      {"Injured", "1", none},
      {"Suspended", "2", none},
      {"Notes carried", "3", none},
      {"Notes at risk", "6", "0"},
      {"Wrong values", "0", "0"},
      {"Errors", "0", "7"},
  };
  std::vector<std::string> headings;
  for (const auto& c : kCells) {
    headings.push_back(c.heading);
    EXPECT_EQ(lions.at(c.heading), c.lions) << c.heading;
    EXPECT_EQ(tigers.at(c.heading), c.tigers) << c.heading;
  }
  EXPECT_EQ(table.headings, headings);
}

// Counts of one take the singular, everywhere the page words a count.
// Injured and suspended players stay in the tables: they ask nothing of
// an official, so the needs-attention box leaves them out.
TEST(OverviewPageTest, CountsAreWordedForOneAndForMany) {
  League one = one_team_league();
  one.teams[0].players[0].status = PlayerStatus::kInjured;
  OverviewTeam stopped;
  stopped.index = 1;
  stopped.roster_file = "tigers";
  stopped.info_file = "INFO_tigers";
  stopped.found.errors = 1;
  one.add(stopped);
  one.check.errors_that_stop = 1;
  const struct {
    std::string league;
    std::string page;
    std::vector<std::string> texts;
  } kCases[] = {
      {"one of each",
       compose_overview_page(one.overview(), "1.0"),
       {"<p>2 teams (1 valued), 1 player; squad value",
        "Its next report INFO_lions: 1 player, squad value",
        "<li><strong>1 error</strong>, in 1 team: "}},
      {"many",
       compose_overview_page(league_of_distinct_figures().overview(), "1.0"),
       {"<p>2 teams (1 valued), 5 players; squad value",
        "Its next report INFO_lions: 5 players, squad value",
        "<li><strong>7 errors</strong>, in 1 team: "}},
  };
  for (const auto& c : kCases) {
    for (const std::string& text : c.texts) {
      EXPECT_NE(c.page.find(text), std::string::npos)
          << c.league << ": " << text;
    }
    const std::size_t box = c.page.find("<section id=\"attention\"");
    const std::string attention =
        c.page.substr(box, c.page.find("</section>", box) - box);
    EXPECT_EQ(attention.find("njured"), std::string::npos) << attention;
    EXPECT_EQ(attention.find("uspended"), std::string::npos) << attention;
  }
}

}  // namespace
}  // namespace league
