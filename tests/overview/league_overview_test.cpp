#include "overview/league_overview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "overview/charts.h"
#include "overview/overview_csv.h"

namespace league {
namespace {

OverviewPlayer player(std::string name, Position position, std::int32_t age,
                      std::int32_t wage, std::int32_t value,
                      PlayerStatus status = PlayerStatus::kFit,
                      std::string note = "N/A") {
  OverviewPlayer p;
  p.name = std::move(name);
  p.position = position;
  p.age = age;
  p.wage = wage;
  p.value = value;
  p.status = status;
  p.note = std::move(note);
  return p;
}

OverviewTeam team(std::string roster, std::vector<OverviewPlayer> players) {
  OverviewTeam t;
  t.info_file = "INFO_" + roster;
  t.roster_file = std::move(roster);
  t.valued = true;
  t.players = std::move(players);
  return t;
}

std::vector<OverviewTeam> small_league() {
  return {
      team("lions", {player("Ana", Position::GK, 30, 3000, 450000),
                     player("Bea", Position::DF, 21, 2000, 2000000,
                            PlayerStatus::kInjured, "captain"),
                     player("Cy", Position::FW, 25, 4000, 900000,
                            PlayerStatus::kSuspended)}),
      team("bears", {}),
      team("wolves", {player("Dov", Position::MF, 19, -50, 2000000,
                             PlayerStatus::kFit, "loan")}),
  };
}

TEST(LeagueOverviewTest, TeamFigures) {
  const std::vector<OverviewTeam> league = small_league();
  TeamFigures lions;
  lions.players = 3;
  lions.squad_value = 3350000;
  lions.wage_bill = 9000;
  lions.age_sum = 76;
  lions.per_position = {1, 1, 0, 1};
  lions.injured = 1;
  lions.suspended = 1;
  lions.notes_carried = 1;
  EXPECT_EQ(team_figures(league[0]), lions);
  EXPECT_EQ(team_figures(league[1]), TeamFigures{});
  EXPECT_EQ(team_figures(league[2]).wage_bill, -50);
}

TEST(LeagueOverviewTest, TotalsCountOnlyValuedTeams) {
  std::vector<OverviewTeam> league = small_league();
  OverviewTeam stopped = team("tigers", {});
  stopped.valued = false;
  league.push_back(stopped);
  EXPECT_EQ(league_totals(league), (LeagueTotals{4, 3, 4, 5350000, 8950}));
}

TEST(LeagueOverviewTest, MostValuablePlayersKeepTheListsOrderAmongEquals) {
  const std::vector<OverviewTeam> league = small_league();
  const std::vector<RankedPlayer> top = most_valuable_players(league, 3);
  ASSERT_EQ(top.size(), 3u);
  // Bea and Dov are worth the same: Bea's team comes first in the list.
  EXPECT_EQ(league[top[0].team].players[top[0].player].name, "Bea");
  EXPECT_EQ(league[top[1].team].players[top[1].player].name, "Dov");
  EXPECT_EQ(league[top[2].team].players[top[2].player].name, "Cy");
  EXPECT_EQ(most_valuable_players(league, 100).size(), 4u);
}

TEST(LeagueOverviewTest, CsvCells) {
  const struct {
    std::string bytes;
    std::string cell;
  } kCases[] = {
      {"Ana", "Ana"},
      {"a,b", "\"a,b\""},
      {"say\"hi\"", "\"say\"\"hi\"\"\""},
      {"=SUM(A1)", "'=SUM(A1)"},
      {"+1", "'+1"},
      {"-x", "'-x"},
      {"@here", "'@here"},
      {"=a,b", "\"'=a,b\""},
      // Where a spreadsheet splits at ";" (or a tab), the text after one
      // starts a cell of its own: quoted, and guarded there too.
      {"x;=1+1", "\"x;'=1+1\""},
      {"a;b", "\"a;b\""},
      {"a,+1", "\"a,'+1\""},
      {"a\t@b", "\"a\t'@b\""},
      {"a;b=c", "\"a;b=c\""},
      {"J\xFCrgen", "J\xC3\xBCrgen"},
  };
  for (const auto& c : kCases) EXPECT_EQ(csv_text(c.bytes), c.cell) << c.bytes;
}

TEST(LeagueOverviewTest, CsvHasALinePerPlayerWithWholeNumbers) {
  std::vector<OverviewTeam> league = small_league();
  league[0].players.resize(1);
  league[0].players[0].st = 15;
  league[0].players[0].tk = 2;
  EXPECT_EQ(compose_players_csv(league),
            "\xEF\xBB\xBFTeam,Name,Age,Pos,St,Tk,Ps,Sh,Wage,Sta,Value,"
            "Information\r\n"
            "lions,Ana,30,GK,15,2,0,0,3000,OK,450000,N/A\r\n"
            "wolves,Dov,19,MF,0,0,0,0,-50,OK,2000000,loan\r\n");
}

TEST(LeagueOverviewTest, AxisSteps) {
  const struct {
    std::int64_t largest;
    std::int64_t step;
  } kCases[] = {
      {0, 1},          {1, 1},    {5, 1},      {7, 2},     {21542610, 5000000},
      {101598, 50000}, {250, 50}, {1000, 200}, {1001, 500}};
  for (const auto& c : kCases) {
    EXPECT_EQ(axis_step(c.largest, 5), c.step) << c.largest;
  }
}

}  // namespace
}  // namespace league
