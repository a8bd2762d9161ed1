/*
 * Builds small leagues by hand and checks what is made of them: a team's figures, the totals, top
 * players and sections of the league, the CSV of its players and the step of an axis.
 * collect_overview takes the teams together with a CheckResult, so indexed and check_of prepare
 * both from one list in one order. team_figures needs a single team whose comparison is already
 * filled in. Squad values are summed exactly, while comparisons use the values a report shows.
 */
#include "overview/league_overview.h"

#include <gtest/gtest.h>

#include <optional>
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
  // Built before the next line moves the name away; after that, roster need not hold it any more.
  t.info_file = "INFO_" + roster;
  t.roster_file = std::move(roster);
  t.valued = true;
  t.players = std::move(players);
  return t;
}

// Teams of three players, none and one. Bea and Dov are worth the same 2000000 in different teams,
// to test the order of equals, and Dov's wage of -50 has to lower the sums.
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

// A player compared with his line of the previous report.
OverviewPlayer compared(OverviewPlayer player, std::int64_t old_value,
                        std::int64_t old_wage,
                        std::optional<Position> old_position) {
  player.change = {Standing::kCompared, old_value, old_wage, old_position};
  return player;
}

OverviewPlayer signed_up(OverviewPlayer player) {
  player.change.standing = Standing::kNew;
  return player;
}

// A team against its previous report whose every figure is its own: each
// position counted differently, values that the report shows rounded,
// players up, down and level in value and wage, one worth nothing now, one
// who moved from midfield, one without a position before, two new and one
// gone.
OverviewTeam compared_team() {
  OverviewTeam lions =
      team("lions", {compared(player("Ana", Position::GK, 30, 3000, 451500),
                              400000, 3000, Position::GK),
                     compared(player("Bea", Position::DF, 21, 2000, 2340000,
                                     PlayerStatus::kInjured, "captain"),
                              2500000, 2500, Position::MF),
                     signed_up(player("Cy", Position::DF, 25, 4000, 900000,
                                      PlayerStatus::kSuspended)),
                     compared(player("Dov", Position::MF, 19, 1500, 0,
                                     PlayerStatus::kFit, "loan"),
                              50000, 1000, std::nullopt),
                     signed_up(player("Eva", Position::MF, 28, 2500, 700000,
                                      PlayerStatus::kInjured)),
                     compared(player("Fay", Position::MF, 33, 1200, 125000),
                              125000, 1000, Position::MF)});
  // No report is read here, so the player who left and the old totals are set by hand.
  lions.departed = {{"Gil", 300000, 2200}};
  lions.old_value_total = 3370000;
  lions.old_wage_total = 9700;
  return lions;
}

TEST(LeagueOverviewTest, TeamFigures) {
  const TeamFigures figures = team_figures(compared_team());
  // Ana, Bea, Dov and Fay, values as the reports show them: 450K, 2.3M, 0K
  // and 125K now.
  const GroupChange& change = figures.compared;
  // In value Ana rises from 400K to 450K, Bea falls from 2.5M to 2.3M, Dov falls from 50K to 0K
  // and Fay stays at 125K. In wage Dov and Fay rise, Bea falls and Ana is level. Cy and Eva are
  // new and count in none of these.
  EXPECT_EQ(change.compared, 4u);
  EXPECT_EQ(change.value_up, 1u);
  EXPECT_EQ(change.value_down, 2u);
  EXPECT_EQ(change.wage_up, 2u);
  EXPECT_EQ(change.wage_down, 1u);
  EXPECT_EQ(change.now_worth_nothing, 1u);
  EXPECT_EQ(change.teams, 1u);
  EXPECT_EQ(change.old_value, 400000 + 2500000 + 50000 + 125000);
  EXPECT_EQ(change.new_value, 450000 + 2300000 + 0 + 125000);
  EXPECT_EQ(change.old_wage, 3000 + 2500 + 1000 + 1000);
  EXPECT_EQ(change.new_wage, 3000 + 2000 + 1500 + 1200);
  // The whole struct is compared below, so a figure that is not set here must have its default in
  // the result.
  TeamFigures lions;
  lions.players = 6;
  // The exact values, 4516500 in all. The shown_value set below comes to 4475000, because Ana
  // loses 1500 and Bea 40000 when shown.
  lions.squad_value = 451500 + 2340000 + 900000 + 0 + 700000 + 125000;
  lions.wage_bill = 3000 + 2000 + 4000 + 1500 + 2500 + 1200;
  lions.age_sum = 30 + 21 + 25 + 19 + 28 + 33;
  lions.per_position = {1, 2, 3, 0};  // GK, DF, MF, FW
  lions.injured = 2;
  lions.suspended = 1;
  lions.notes_carried = 2;
  lions.shown_value = 450000 + 2300000 + 900000 + 0 + 700000 + 125000;
  lions.old_shown_value = 3370000;
  lions.old_wage_bill = 9700;
  lions.new_players = 2;
  lions.departed = 1;
  lions.position_changed = 1;  // Bea; Dov had no position before
  lions.compared = change;     // as checked above
  EXPECT_EQ(figures, lions);

  const std::vector<OverviewTeam> league = small_league();
  EXPECT_EQ(team_figures(league[1]), TeamFigures{});
  EXPECT_EQ(team_figures(league[2]).wage_bill, -50);
}

CheckResult check_of(const std::vector<OverviewTeam>& league) {
  CheckResult check;
  // Names go in by the league's order and per_team gets one entry for each team, so that entry i
  // belongs to team i.
  for (const OverviewTeam& t : league) check.team_list.add(t.roster_file);
  check.teams = league.size();
  check.per_team.resize(league.size());
  return check;
}

std::vector<OverviewTeam> indexed(std::vector<OverviewTeam> league) {
  // team() does not set the index. It must be the team's place in the list, so call this once the
  // last team has been added.
  for (std::size_t i = 0; i < league.size(); ++i) league[i].index = i;
  return league;
}

TEST(LeagueOverviewTest, TotalsCountOnlyValuedTeams) {
  std::vector<OverviewTeam> league = small_league();
  OverviewTeam stopped = team("tigers", {});
  // A team that is not valued stays in the list and counts in teams, but not in valued_teams. It
  // joins before indexed and check_of run, so that both cover it.
  stopped.valued = false;
  league.push_back(stopped);
  league = indexed(league);
  const LeagueOverview overview = collect_overview(league, check_of(league));
  EXPECT_EQ(overview.totals.teams, 4u);
  EXPECT_EQ(overview.totals.valued_teams, 3u);
  EXPECT_EQ(overview.totals.players, 4u);
  EXPECT_EQ(overview.totals.squad_value, 5350000);
  EXPECT_EQ(overview.totals.wage_bill, 8950);
  EXPECT_EQ(overview.totals.injured, 1u);
  EXPECT_EQ(overview.totals.suspended, 1u);
  ASSERT_EQ(overview.teams.size(), 4u);
  EXPECT_EQ(overview.teams[3].roster_file, "tigers");
  EXPECT_FALSE(overview.teams[3].valued);
  // A small league: every team has its section, those valued with players.
  EXPECT_TRUE(overview.every_section);
  EXPECT_EQ(overview.sections.size(), 3u);
}

TEST(LeagueOverviewTest, MostValuablePlayersKeepTheListsOrderAmongEquals) {
  const std::vector<OverviewTeam> league = indexed(small_league());
  const LeagueOverview overview = collect_overview(league, check_of(league));
  const std::vector<PlayerLine> top = overview.top.sorted();
  ASSERT_EQ(top.size(), 4u);
  // Bea and Dov are worth the same: Bea's team comes first in the list.
  EXPECT_EQ(top[0].name, "Bea");
  EXPECT_EQ(top[1].name, "Dov");
  EXPECT_EQ(top[2].name, "Cy");
  EXPECT_EQ(top[3].name, "Ana");
}

TEST(LeagueOverviewTest, LeadersKeepTheLargestOfMany) {
  Leaders leaders(3);
  for (int i = 0; i < 1000; ++i) {
    PlayerLine line;
    line.team = static_cast<std::size_t>(i);
    line.name = std::to_string(i);
    // 7919 shares no factor with 1000, so the amounts are 0 to 999, each once and in mixed order:
    // 1 gives 919, 2 gives 838. The three kept must then be 997, 998 and 999, and the name holds i
    // so that the amount can be worked out again.
    leaders.offer((i * 7919) % 1000, line);
  }
  const std::vector<PlayerLine> kept = leaders.sorted();
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(leaders.offered(), 1000u);
  for (const PlayerLine& line : kept) {
    EXPECT_GE((std::stoi(line.name) * 7919) % 1000, 997);
  }
}

// A league larger than one page shows in full: sections only for the
// teams that need attention.
TEST(LeagueOverviewTest, ALargeLeagueGivesSectionsOnlyWhereNeeded) {
  std::vector<OverviewTeam> league;
  for (std::size_t i = 0; i < kEverySection + 10; ++i) {
    league.push_back(team(
        "t" + std::to_string(i),
        {player("P" + std::to_string(i), Position::MF, 25, 1000, 100000)}));
  }
  league = indexed(league);
  CheckResult check = check_of(league);
  // Each finding is entered twice, in the check and in the team's own found, since check_of copies
  // no counts. A single warning, or notes at risk without a warning, is enough for a section.
  check.per_team[3].warnings = 1;
  league[3].found.warnings = 1;
  check.per_team[kEverySection + 5].notes_at_risk = 2;
  league[kEverySection + 5].found.notes_at_risk = 2;
  const LeagueOverview overview = collect_overview(league, std::move(check));
  EXPECT_FALSE(overview.every_section);
  EXPECT_EQ(overview.sections_wanted, 2u);
  ASSERT_EQ(overview.sections.size(), 2u);
  EXPECT_EQ(overview.sections[0].index, 3u);
  EXPECT_EQ(overview.sections[1].index, kEverySection + 5);
  EXPECT_TRUE(overview.teams[3].has_section);
  EXPECT_FALSE(overview.teams[4].has_section);
}

TEST(LeagueOverviewTest, CsvCells) {
  // A comma, quote, semicolon, tab or a blank at either end puts the cell in quotes, and quotes
  // inside are doubled. An apostrophe before =, +, - or @ at the start of a cell makes it text and
  // not a formula; in a;b=c the = stands inside the text and gets none. The byte FC is read as
  // Latin-1 and written as UTF-8.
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
      {"a\x7Fz", "a\xEF\xBF\xBDz"},  // DEL, as on the page
      {"", ""},
      {"a b", "a b"},
      {" a", "\" a\""},
      {"a ", "\"a \""},
  };
  for (const auto& c : kCases) EXPECT_EQ(csv_text(c.bytes), c.cell) << c.bytes;
}

// Every text cell of a line is one that a spreadsheet shows as text: the
// team's and the note's as well as the name's.
TEST(LeagueOverviewTest, CsvGuardsTheTeamNameAndNoteCells) {
  std::vector<OverviewTeam> league = {
      team("@SUM(A1)",
           {player("-2+3", Position::DF, 20, 100, 1000, PlayerStatus::kFit,
                   "=HYPERLINK(\"http://x.test\",\"y\")")})};
  // The line starts with the UTF-8 byte order mark. In the note the apostrophe comes inside the
  // outer quotes, so it is still the first character once a spreadsheet has removed them.
  EXPECT_EQ(compose_players_csv(league),
            "\xEF\xBB\xBFTeam,Name,Age,Pos,St,Tk,Ps,Sh,Wage,Sta,Value,"
            "Information\r\n"
            "'@SUM(A1),'-2+3,20,DF,0,0,0,0,100,OK,1000,"
            "\"'=HYPERLINK(\"\"http://x.test\"\",\"\"y\"\")\"\r\n");
}

TEST(LeagueOverviewTest, CsvHasALinePerPlayerWithWholeNumbers) {
  std::vector<OverviewTeam> league = small_league();
  // Leaves Ana alone in lions; bears has no players and so no line. Dov's wage of -50 is a number
  // and gets no apostrophe, unlike the text -x, and values are written whole, not as 450K.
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
  // The step is the smallest of 1, 2 or 5 times a power of ten with which five steps reach the
  // largest amount: 1000 takes 200, but 1001 is just past five times 200 and takes 500. For 0 the
  // step is still 1.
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
