/*
 * Checks how a team's players are set against the lines of an earlier report and what is then said
 * about teams and the league. Cells such as 450K are read back into amounts, and new values are
 * rounded down as a cell shows them, so that both sides are alike. compare_with writes its result
 * into the team itself, and team_figures counts from there, so it has to run second. The last
 * tests fill GroupChange and LeagueChanges by hand, one add per player.
 */
#include "overview/changes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "overview/league_overview.h"
#include "report/info_report.h"
#include "report/value_display.h"

namespace league {
namespace {

// A group moved as one when nine in ten of its players moved one way,
// values or wages: nine of ten do, eight of ten do not.
TEST(ChangesTest, NineInTenMoveAsOne) {
  struct Case {
    int moved;
    bool wages;
    bool as_one;
  };
  for (const Case c :
       {Case{10, false, true}, Case{9, false, true}, Case{8, false, false},
        Case{9, true, true}, Case{8, true, false}}) {
    SCOPED_TRACE(std::to_string(c.moved) + (c.wages ? " wages" : " values"));
    GroupChange group;
    for (int player = 0; player < 10; ++player) {
      const bool moves = player < c.moved;
      // A player who moves does so in one amount only, the value from 100 down to 90 or the wage
      // from 50 up to 60, so either of them must be enough on its own.
      group.add(0, 100, moves && !c.wages ? 90 : 100, 50,
                moves && c.wages ? 60 : 50);
    }
    EXPECT_EQ(moved_as_one(group, 1), c.as_one);
  }
}

TEST(ChangesTest, ValueCellsAsAmounts) {
  const struct {
    std::string cell;
    std::int64_t amount;
  } kCases[] = {
      {"0K", 0},           {"9K", 9000},         {"450K", 450000},
      {"1M", 1000000},     {"1.9M", 1900000},    {"10.25M", 10250000},
      {"12.5M", 12500000}, {"99.75M", 99750000}, {"123.25M", 123250000}};
  for (const auto& c : kCases) {
    EXPECT_EQ(shown_value(c.cell), c.amount) << c.cell;
  }
  // Each of these gives no amount rather than 0, which would pass for a player worth nothing. A
  // point needs one or two decimals after it, and the unit is required.
  for (const std::string bad : {"", "K", "N/A", "1.M", "1.234M", "x5K", "5"}) {
    EXPECT_FALSE(shown_value(bad).has_value()) << bad;
  }
}

TEST(ChangesTest, EveryValueShowsAsTheAmountItsCellStandsFor) {
  for (const std::int32_t value :
       {0, 999, 124999, 125000, 999999, 1000000, 1099999, 9999999, 10249999,
        10500000, 99999999, 123456789}) {
    // Blanks at the end of the cell are cut off before it is read. The loop relies on some other
    // character being there, as back() must not be called on an empty string.
    std::string cell = format_value(value);
    while (cell.back() == ' ') cell.pop_back();
    EXPECT_EQ(value_as_shown(value), shown_value(cell).value()) << value;
    EXPECT_LE(value_as_shown(value), value);
  }
  // A cell is coarser than a value: set against an old cell of 450K, the exact 459000 would look
  // like a rise that no report shows.
  EXPECT_EQ(value_as_shown(459000), 450000);
}

TEST(ChangesTest, WageCellsAsAmounts) {
  EXPECT_EQ(shown_wage("$3,475"), 3475);
  EXPECT_EQ(shown_wage("$999"), 999);
  EXPECT_EQ(shown_wage("$1234,567"), 1234567);
  EXPECT_EQ(shown_wage("$-5"), -5);
  EXPECT_FALSE(shown_wage("3,475").has_value());
  EXPECT_FALSE(shown_wage("$3,47").has_value());
  EXPECT_FALSE(shown_wage("$").has_value());
}

TEST(ChangesTest, Percents) {
  EXPECT_EQ(percent_change(100, 150), "+50%");
  EXPECT_EQ(percent_change(1000, 1025), "+2.5%");
  EXPECT_EQ(percent_change(1000, 0), "-100%");
  EXPECT_EQ(percent_change(100, 100), "0%");
  // There is no percentage of 0, so the text is empty and not a 0% that would read as unchanged.
  EXPECT_EQ(percent_change(0, 100), "");
  EXPECT_EQ(percent_change(3, 2), "-33%");
}

// The previous report's lines as read_info_notes gives them.
struct Report {
  std::string bytes;
  std::vector<InfoRecord> lines() const {
    return read_info_notes(bytes, kMaxNotes);
  }
};

Report report(const std::vector<std::string>& lines) {
  Report made{
      "Name            Age Pos St Tk Ps Sh Wage     Sta  Value   "
      "Information\r\n---\r\n"};
  for (const std::string& line : lines) made.bytes += line + "\r\n";
  return made;
}

OverviewPlayer player(std::string name, std::int32_t age, std::int32_t wage,
                      std::int32_t value, Position position = Position::MF) {
  OverviewPlayer p;
  p.name = std::move(name);
  p.age = age;
  p.wage = wage;
  p.value = value;
  p.position = position;
  // These four are the 1 2 3 4 of the report lines below, so the two sides never differ in them.
  p.st = 1;
  p.tk = 2;
  p.ps = 3;
  p.sh = 4;
  return p;
}

TEST(ChangesTest, EachPlayerAgainstThePreviousReport) {
  OverviewTeam team;
  team.valued = true;
  team.players = {player("Ana", 30, 3100, 480000),   // 450K: as before
                  player("Bea", 21, 2000, 2100000),  // 2.1M, was 1.9M
                  player("Cy", 25, 900, 90000, Position::FW),  // new
                  player("Dov", 19, 1500, 300000, Position::DF)};
  const Report previous = report({
      "Ana              30  MF  1  2  3  4 $3,000   OK   450K    N/A",
      "Bea              21  MF  1  2  3  4 $2,000   OK   1.9M    captain",
      "Dov              19  MF  1  2  3  4 $1,500   OK   300K    N/A",
      "Eve              27  GK  1  2  3  4 $4,000   OK   1M      loan",
  });
  compare_with(team, previous.lines(), Comparison::kPrevious);
  EXPECT_EQ(team.compared_with, Comparison::kPrevious);
  EXPECT_EQ(team.players[0].change.standing, Standing::kCompared);
  EXPECT_EQ(team.players[0].change.old_value, 450000);
  EXPECT_EQ(team.players[0].change.old_wage, 3000);
  EXPECT_EQ(team.players[1].change.old_value, 1900000);
  EXPECT_EQ(team.players[2].change.standing, Standing::kNew);
  EXPECT_EQ(team.players[3].change.old_position, Position::MF);
  ASSERT_EQ(team.departed.size(), 1u);
  EXPECT_EQ(team.departed[0].name, "Eve");
  EXPECT_EQ(team.departed[0].value, 1000000);
  const TeamFigures figures = team_figures(team);
  // The old total holds Eve, who left, and the new one holds Cy, who came: 3650000 against
  // 2940000. Ana's 480000 enters as the 450000 of her cell.
  EXPECT_EQ(figures.old_shown_value, 450000 + 1900000 + 300000 + 1000000);
  EXPECT_EQ(figures.shown_value, 450000 + 2100000 + 90000 + 300000);
  EXPECT_EQ(figures.old_wage_bill, 3000 + 2000 + 1500 + 4000);
  EXPECT_EQ(figures.new_players, 1u);
  EXPECT_EQ(figures.departed, 1u);
  EXPECT_EQ(figures.position_changed, 1u);  // Dov, MF to DF
  // Ana, Bea and Dov are on both sides. Only Bea rose in value, as Ana's 480000 still shows as
  // 450K, and only Ana rose in wage, from 3000 to 3100.
  EXPECT_EQ(figures.compared.compared, 3u);
  EXPECT_EQ(figures.compared.value_up, 1u);
  EXPECT_EQ(figures.compared.wage_up, 1u);

  // No previous report: nothing to compare, no player new.
  compare_with(team, {}, Comparison::kPrevious);
  // The same team is compared a second time, so Eve must go from departed and Cy must lose the
  // mark as new. The result is kNone although kPrevious was passed, because there were no lines.
  EXPECT_EQ(team.compared_with, Comparison::kNone);
  EXPECT_EQ(team.players[2].change.standing, Standing::kNoPrevious);
  EXPECT_TRUE(team.departed.empty());
}

// Two lines of one name: a player is compared with the first, and a
// name that left is gone once, with the first line's figures.
TEST(ChangesTest, APlayerIsComparedWithTheFirstLineOfHisName) {
  OverviewTeam team;
  team.valued = true;
  team.players = {player("Ana", 30, 3100, 480000),
                  player("Ana", 31, 3200, 600000),
                  player("Bo", 20, 1000, 100000)};
  const Report previous = report({
      "Ana              30  MF  1  2  3  4 $3,000   OK   450K    N/A",
      "Eve              27  GK  1  2  3  4 $4,000   OK   1M      loan",
      "Bo               20  MF  1  2  3  4 $1,000   OK   90K     N/A",
      "Ana              31  MF  1  2  3  4 $9,000   OK   2M      N/A",
      "Eve              28  GK  1  2  3  4 $5,000   OK   3M      N/A",
      "Bo               21  MF  1  2  3  4 $7,000   OK   5M      N/A",
  });
  compare_with(team, previous.lines(), Comparison::kPrevious);
  // One old line serves both players named Ana; the first does not use it up. Her second line,
  // worth 2M, is not listed as departed either, since the name is still in the team.
  for (const OverviewPlayer& ana : {team.players[0], team.players[1]}) {
    EXPECT_EQ(ana.change.standing, Standing::kCompared);
    EXPECT_EQ(ana.change.old_value, 450000);
    EXPECT_EQ(ana.change.old_wage, 3000);
  }
  EXPECT_EQ(team.players[2].change.old_value, 90000);
  ASSERT_EQ(team.departed.size(), 1u);
  EXPECT_EQ(team.departed[0].name, "Eve");
  EXPECT_EQ(team.departed[0].value, 1000000);
  EXPECT_EQ(team.departed[0].wage, 4000);
  // Every line counts in the old totals.
  EXPECT_EQ(team.old_value_total,
            450000 + 1000000 + 90000 + 2000000 + 3000000 + 5000000);
  EXPECT_EQ(team.old_wage_total, 3000 + 4000 + 1000 + 9000 + 5000 + 7000);
}

TEST(ChangesTest, AReportThatAlreadyHoldsTheNextLines) {
  const std::vector<OverviewPlayer> players = {player("Ana", 30, 3475, 459000)};
  const Report same = report(
      {"Ana              30  MF  1  2  3  4 $3,475   OK   450K    captain"});
  const Report other = report(
      {"Ana              30  MF  1  2  3  4 $3,475   OK   400K    captain"});
  // The line already has the amounts as a report would show them, 450K for 459000 and $3,475. With
  // 400K it does not match, and an empty list of players is no match either.
  EXPECT_TRUE(holds_next_report(players, same.lines()));
  EXPECT_FALSE(holds_next_report(players, other.lines()));
  EXPECT_FALSE(holds_next_report({}, same.lines()));
}

LeagueChanges league_where(int age_changed, std::size_t teams) {
  LeagueChanges changes;
  for (std::size_t team = 0; team < teams; ++team) {
    for (int age = 17; age < 35; ++age) {
      const std::int64_t before = 500000;
      const std::int64_t now = age == age_changed ? 0 : before;
      // The third argument runs from 10 to 14 with the age. Age 17 gives 12, as do 22, 27 and 32,
      // so only a quarter of the players with 12 change when the 17-year-olds do.
      changes.add(team, age, 10 + age % 5, before, now, 1000, 1000);
    }
  }
  return changes;
}

TEST(ChangesTest, ASettingThatMovesAWholeAgeShows) {
  const std::vector<SweepingChange> found =
      sweeping_changes(league_where(17, 10), 10);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].who, "Every player aged 17");
  EXPECT_NE(found[0].what.find("values fell 100% in all (10 of 10 players "
                               "worth less, 10 now worth 0K)"),
            std::string::npos)
      << found[0].what;
  EXPECT_NE(found[0].hint.find("the key 17"), std::string::npos);
  // A quiet league shows nothing; one team alone is no league-wide change.
  EXPECT_TRUE(sweeping_changes(league_where(0, 10), 10).empty());
  EXPECT_TRUE(sweeping_changes(league_where(17, 1), 10).empty());
}

TEST(ChangesTest, TheWholeLeagueNamedOnce) {
  LeagueChanges changes;
  for (std::size_t team = 0; team < 4; ++team) {
    for (int age = 17; age < 35; ++age) {
      changes.add(team, age, 12, 500000, 250000, 1000, 1000);
    }
  }
  const std::vector<SweepingChange> found = sweeping_changes(changes, 4);
  // All 72 players lose half their value, so every single age does too; one entry for the league
  // stands for them.
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].who, "Every player of the league");
  EXPECT_NE(found[0].what.find("values fell 50% in all"), std::string::npos);
}

TEST(ChangesTest, OnePlayerIsOnePlayer) {
  LeagueChanges changes;
  changes.add(0, 17, 12, 500000, 0, 1000, 1000);
  const std::vector<SweepingChange> found = sweeping_changes(changes, 1, 1);
  // The one player is all of the 17-year-olds and all of the league at once, yet a single change
  // is listed.
  ASSERT_EQ(found.size(), 1u);
  EXPECT_NE(found[0].what.find("(1 of 1 player worth less, 1 now worth 0K)"),
            std::string::npos)
      << found[0].what;
}

TEST(ChangesTest, AWholeTeamThatChangedAlone) {
  TeamFigures team;
  GroupChange league;
  for (int i = 0; i < 20; ++i) {
    // Up and down: a roster read one column off.
    const std::int64_t now = i % 2 == 0 ? 0 : 300000;
    // Ten of the twenty fall to 0 and ten rise to 300000: all change, but neither direction
    // reaches nine in ten, so changes have to be counted whichever way they go.
    team.compared.add(0, 100000, now, 1000, 1000);
    league.add(0, 100000, now, 1000, 1000);
  }
  for (int i = 0; i < 200; ++i) league.add(1, 100000, 100000, 1000, 1000);
  EXPECT_TRUE(changed_throughout(team, league));
  // Not when the whole league moved with it, nor for a few changes.
  GroupChange moved = league;
  // The league group includes the team: 20 of its 220 players had changed before, and now 2020 of
  // 2220 have, about 91 percent, so the team no longer stands out.
  for (int i = 0; i < 2000; ++i) moved.add(2, 100000, 0, 1000, 1000);
  EXPECT_FALSE(changed_throughout(team, moved));
  TeamFigures quiet;
  quiet.compared.add(0, 100000, 0, 1000, 1000);
  for (int i = 0; i < 19; ++i)
    quiet.compared.add(0, 100000, 100000, 1000, 1000);
  EXPECT_FALSE(changed_throughout(quiet, league));
}

}  // namespace
}  // namespace league
