/*
 * Builds small leagues in memory, has them rendered as the overview page, then parses the markup
 * back and checks elements, table cells and text. valued_team and squad_player make the input,
 * League gathers teams together with the matching check results, and its overview() turns both
 * into what the page writer takes. The tests then find their way through the parsed page by id, by
 * heading or by link. A team has to be complete, its findings counts included, before it goes into
 * the League, and the League has to be complete before overview() is called. No league folder is
 * read or written here.
 */
#include "overview/overview_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "support/markup.h"

namespace league {
namespace {

using test::Element;
using test::parse_markup;
using test::read_table;
using test::Table;

// The search goes on one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa".
std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos;
       at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// The page's element of `id`, which must be there.
const Element& by_id(const Element& page, std::string_view id) {
  const Element* found = page.by_id(id);
  // A fatal ASSERT needs a function that returns void, so a missing element is recorded as a
  // failure and the test goes on with an empty one. That one is static because the caller keeps a
  // reference to it after the return.
  if (found == nullptr) {
    ADD_FAILURE() << "no element of id " << id;
    static const Element kNone;
    return kNone;
  }
  return *found;
}

// The text of each item of the needs-attention box.
std::vector<std::string> attention_items(const Element& page) {
  std::vector<std::string> items;
  for (const Element* item : by_id(page, "attention").all("li")) {
    items.push_back(item->text_content());
  }
  return items;
}

// The section of a team, found by its heading.
const Element* team_section(const Element& page, const std::string& team) {
  for (const Element* section : page.all("section", "team")) {
    const Element* heading = section->first("h2");
    if (heading != nullptr && heading->text_content() == team) return section;
  }
  // The failure is recorded here with the team's name; the nullptr lets a caller stop with
  // ASSERT_NE before it reads from the section.
  ADD_FAILURE() << "no section for " << team;
  return nullptr;
}

// The element that a link of the page leads to.
const Element* target_of(const Element& page, const Element& link) {
  const std::string href = link.attribute("href");
  // A link without a leading # leads out of the page and has no target here. For "#x" the id
  // looked up is "x".
  if (!href.starts_with("#")) return nullptr;
  return page.by_id(href.substr(1));
}

// A team of one goalkeeper whose value, 459000, differs from what a report shows for it, 450K, so
// a test can tell the exact amount from the shown one. The index should be the team's place in the
// league, since League::add does not set it.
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

// The two inputs of collect_overview, kept in step: the entry for a team in check.per_team stands
// at the same place as the team in teams. Teams should therefore come in through add, not by a
// push_back on one of the two.
struct League {
  std::vector<OverviewTeam> teams;
  CheckResult check;

  // Works on the teams and the check as they are at the call, so a test makes its changes to them
  // first. The folder and the time of making are fixed values, which lets the tests compare whole
  // strings; a test that wants others sets them on the result.
  LeagueOverview overview() const {
    LeagueOverview made = collect_overview(teams, check);
    made.folder_name = "league";
    made.made_at = "25 December 2026, 13:29";
    made.made_at_iso = "2026-12-25T13:29:00+00:00";
    made.folder_shown = "/leagues/league";
    return made;
  }
  // Copies the team's found into the check at this moment, so counts such as found.errors must be
  // set before the call. The totals of the league, its findings and its run_stop are not derived
  // from the team: a test that needs them sets them itself.
  void add(OverviewTeam team) {
    check.team_list.add(team.roster_file);
    check.per_team.push_back(team.found);
    ++check.teams;
    // The move comes last because the lines above still read the roster's name and the findings
    // from the team.
    teams.push_back(std::move(team));
  }
};

// The smallest league that gives nothing to attend to; tests use it as the calm case or add a
// troubled team to it.
League one_team_league() {
  League league;
  league.add(valued_team("lions", 0));
  return league;
}

// A value appears twice on the page, as the report shortens it and as the exact amount behind it,
// and the two must not be mixed up: 459000 shows as 450K but sorts and adds up as 459000.
TEST(OverviewPageTest, ShowsTheReportsCellsAndTheExactSums) {
  const Element page =
      parse_markup(compose_overview_page(one_team_league().overview(), "1.0"));
  const Element* lions = team_section(page, "lions");
  ASSERT_NE(lions, nullptr);
  const Table players = read_table(*lions->first("table"));
  ASSERT_EQ(players.rows.size(), 1u);
  // The player line as the report writes it, cell by cell; wage and value
  // sort by their exact amounts.
  const std::map<std::string, std::string> kAna = {{"Name", "Ana"},
                                                   {"Age", "32"},
                                                   {"Pos", "GK"},
                                                   {"St", "15"},
                                                   {"Tk", "0"},
                                                   {"Ps", "0"},
                                                   {"Sh", "0"},
                                                   {"Wage", "$3,475"},
                                                   {"Sta", "OK"},
                                                   {"Value", "450K"},
                                                   {"Information", "captain"}};
  const std::map<std::string, std::string> ana = players.by_heading(0);
  // The loop goes over the expected cells, so further columns in the page's table, such as those
  // for changes, do not fail it, while a missing column does: at() throws.
  for (const auto& [heading, cell] : kAna) {
    EXPECT_EQ(ana.at(heading), cell) << heading;
  }
  EXPECT_EQ(players.cell(0, "Wage")->attribute("data-v"), "3475");
  EXPECT_EQ(players.cell(0, "Value")->attribute("data-v"), "459000");
  // The sums in the team's paragraph use the exact value, 459,000, and not the 450,000 that the
  // cell stands for.
  EXPECT_NE(lions->first("p")->text_content().find(
                "squad value 459,000, wage bill $3,475"),
            std::string::npos);

  EXPECT_EQ(page.first("title")->text_content(), "League overview: league");
  EXPECT_EQ(page.first("h1")->text_content(), "League overview: league");
  const Element* made = page.first("p", "made");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->text_content(),
            "Made 25 December 2026, 13:29 from the folder /leagues/league");
  // The visible text carries the time in words; the attribute carries the same moment in the form
  // that programs read.
  EXPECT_EQ(made->first("time")->attribute("datetime"),
            "2026-12-25T13:29:00+00:00");
  EXPECT_TRUE(page.first("footer")->text_content().starts_with(
      "Written by league-overview 1.0 "));
  // The skip link leads to the teams, inside the page's main part.
  const Element* skip = page.first("a", "skip");
  ASSERT_NE(skip, nullptr);
  const Element* teams = target_of(page, *skip);
  ASSERT_NE(teams, nullptr);
  EXPECT_EQ(teams->tag, "section");
  ASSERT_NE(page.first("main"), nullptr);
  // Looking the id up again from within main proves that the target lies inside it, which a search
  // of the whole page would not.
  EXPECT_NE(page.first("main")->by_id(teams->attribute("id")), nullptr);
}

// The writer hands a long page to its sink piece by piece, each below 128 KiB (131,072 bytes),
// instead of building it as one string. Three hundred teams make the page long enough to need more
// than two pieces.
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
    // The piece is appended during the call, so nothing here depends on the view staying valid
    // afterwards. Returning true asks the writer to go on.
    ++pieces;
    largest = std::max(largest, piece.size());
    whole += piece;
    return true;
  }));
  EXPECT_GT(pieces, 2u);
  EXPECT_LT(largest, 128u * 1024);
  // Joined, the pieces must equal the page made in one go: no byte lost, doubled or out of order
  // where one piece ends and the next begins.
  EXPECT_EQ(whole, compose_overview_page(overview, "1.0"));
  // A sink that fails stops it.
  EXPECT_FALSE(write_overview_page(overview, "1.0",
                                   [](std::string_view) { return false; }));
}

// Names, notes and findings come from files that anyone may have written.
TEST(OverviewPageTest, EveryTextFromTheLeagueStaysText) {
  League league;
  const std::string hostile = "<script>alert(\"x\")</script>";
  const std::string note = "<img_src=x_onerror=alert(1)>";
  OverviewTeam team = valued_team(hostile, 0);
  team.players[0].name = hostile;
  team.players[0].note = note;
  league.add(team);
  // The finding names the team's roster as its file, which ties it to the team; further down its
  // text is looked for in the first list item of that team's section.
  league.check.findings.push_back({hostile, 3, Severity::kWarning, hostile,
                                   false, FindingKind::kNotAPlayerLine, 1});
  league.check.warnings = 1;
  league.check.run_stop = "ERROR!! Failed to open roster " + hostile;
  // The folder's names are replaced after overview(), which would otherwise set its fixed ones
  // over them.
  LeagueOverview overview = league.overview();
  overview.folder_name = hostile;
  overview.folder_shown = hostile;
  const std::string markup = compose_overview_page(overview, "1.0");
  const Element page = parse_markup(markup);
  EXPECT_EQ(page.all("script").size(), 1u);  // the page's own
  EXPECT_TRUE(page.all("img").empty());
  // Counted in the raw markup as well, so that the result does not rest on how the test's parser
  // reads the page.
  EXPECT_EQ(occurrences(markup, "<script"), 1u);
  // Each of them shows as the text it is.
  EXPECT_EQ(page.first("title")->text_content(), "League overview: " + hostile);
  EXPECT_EQ(page.first("span", "path")->text_content(), hostile);
  const Element* section = team_section(page, hostile);
  ASSERT_NE(section, nullptr);
  const Table players = read_table(*section->first("table"));
  ASSERT_EQ(players.rows.size(), 1u);
  EXPECT_EQ(players.by_heading(0).at("Name"), hostile);
  EXPECT_EQ(players.by_heading(0).at("Information"), note);
  EXPECT_NE(section->first("li")->text_content().find(hostile),
            std::string::npos);
  EXPECT_NE(attention_items(page).at(0).find("roster " + hostile),
            std::string::npos);
}

TEST(OverviewPageTest, WhatNeedsAttentionComesFirst) {
  // One team in order and one that stops the run. The failure is entered by hand in each place
  // that the page may draw on: the team's own count, the stop message, the finding and the
  // league's total. They have to tell the same story.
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
  const Element page =
      parse_markup(compose_overview_page(league.overview(), "1.0"));
  const Element& attention = by_id(page, "attention");
  EXPECT_FALSE(attention.has_class("calm"));
  // These compare places in the document: the line on when the page was made, then the box, then
  // the teams.
  EXPECT_LT(page.first("p", "made")->order, attention.order);
  EXPECT_LT(attention.order, by_id(page, "teams").order);
  const std::vector<std::string> items = attention_items(page);
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items[0],
            "The run stops with ERROR!! Failed to open roster tigers at "
            "tigers: it writes no report from there on.");
  // Its link leads to the stopped team's section.
  const Element* link = attention.first("li")->first("a");
  ASSERT_NE(link, nullptr);
  const Element* target = target_of(page, *link);
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target, team_section(page, "tigers"));
  std::vector<std::string> errors;
  for (const Element* finding : by_id(page, "findings").all("li", "error")) {
    errors.push_back(finding->text_content());
  }
  // The whole list is compared, so a second error, or the same one listed twice, fails too.
  EXPECT_EQ(errors, std::vector<std::string>{
                        "teams.dir:2: error: Failed to open roster tigers"});
  EXPECT_TRUE(by_id(page, "teams")
                  .first("p")
                  ->text_content()
                  .starts_with("2 teams (1 valued)"));
  EXPECT_EQ(team_section(page, "tigers")->first("p")->text_content(),
            "Not valued: the findings for tigers say why.");
  const Table teams = read_table(by_id(page, "teams-table"));
  ASSERT_EQ(teams.rows.size(), 2u);
  // Rows are told apart by name, so the table's order does not matter here. The name is matched as
  // a prefix because the Team cell of a team with errors holds more text after it. The comparison
  // works both ways: tigers must be marked bad and lions must not.
  for (std::size_t row = 0; row < 2; ++row) {
    EXPECT_EQ(teams.row_elements[row]->has_class("bad"),
              teams.by_heading(row).at("Team").starts_with("tigers"))
        << row;
  }

  // Without a problem, the box says so.
  const Element calm =
      parse_markup(compose_overview_page(one_team_league().overview(), "1.0"));
  EXPECT_TRUE(by_id(calm, "attention").has_class("calm"));
  EXPECT_EQ(attention_items(calm),
            std::vector<std::string>{
                "Nothing to do: no error, no wrong value, no note at risk, "
                "and no change reaches across the league."});
}

// Changes in value are reckoned from the values as a report shows them, changes in wage from the
// exact wage.
TEST(OverviewPageTest, ChangesAgainstThePreviousReport) {
  League league;
  OverviewTeam team = valued_team("lions", 0);
  team.compared_with = Comparison::kPrevious;
  // The standing, then the old value, wage and position that Ana is compared with.
  team.players[0].change = {Standing::kCompared, 400000, 3000, Position::GK};
  // The old totals are the sums over last time's squad, including Eve, who has left: 1,400,000 in
  // value and 5,000 in wages. They are set by hand and must agree with the players' old figures
  // and the departed list.
  team.old_value_total = 400000 + 1000000;
  team.old_wage_total = 3000 + 2000;
  team.departed.push_back({"Eve", 1000000, 2000});
  league.add(team);
  const Element page =
      parse_markup(compose_overview_page(league.overview(), "1.0"));
  // The player: 450K against 400K, $3,475 against $3,000.
  const Element* lions = team_section(page, "lions");
  ASSERT_NE(lions, nullptr);
  const Table players = read_table(*lions->first("table"));
  const struct {
    std::string heading;
    std::string shown;
    std::string sorted_by;
  } kChanges[] = {{"Value change", "+50K", "50000"},
                  {"Wage change", "+475", "475"}};
  // The value counts as 450,000, so the change is 50,000 both in the cell and as its sort key; the
  // exact 459,000 would give 59,000. The wage gives 3,475 - 3,000 = 475.
  for (const auto& change : kChanges) {
    const Element* cell = players.cell(0, change.heading);
    ASSERT_NE(cell, nullptr) << change.heading;
    EXPECT_EQ(cell->text_content(), change.shown);
    EXPECT_TRUE(cell->has_class("up")) << change.heading;
    EXPECT_EQ(cell->attribute("data-v"), change.sorted_by);
  }
  // The team: values as shown, 450,000 against 1,400,000.
  const Table teams = read_table(by_id(page, "teams-table"));
  const Element* value_change = teams.cell(0, "Value change");
  ASSERT_NE(value_change, nullptr);
  // The three bytes are the minus sign U+2212, not a hyphen. The literal is split because a hex
  // escape takes in each hex digit that follows: written as one, the 950 would become part of the
  // last byte's escape.
  EXPECT_EQ(value_change->text_content(),
            "\xE2\x88\x92"
            "950,000");
  EXPECT_TRUE(value_change->has_class("down"));
  EXPECT_NE(lions->first("p")->text_content().find("1 gone (Eve)"),
            std::string::npos);
  const Table risers = read_table(by_id(page, "risers-table"));
  // Eve took a million in value with her but is no entry here: the list compares a player with
  // their own earlier value, and Ana alone has one that rose.
  ASSERT_EQ(risers.rows.size(), 1u);
  EXPECT_EQ(risers.by_heading(0).at("Player"), "Ana");
  EXPECT_EQ(risers.by_heading(0).at("Change"), "+50K");
}

// Wage and value are the same for each player made here, which keeps the sums of a squad easy to
// work out by hand.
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
  // The figures expected of this squad: value 5 x 250,000 = 1,250,000; ages 20 + 22 + 24 + 30 + 29
  // = 125, on average 25.0; one GK, one DF, three MF; one injured, two suspended. Three notes
  // count as carried, as N/A stands for no note.
  lions.players = {
      squad_player("Ana", Position::GK, 20, PlayerStatus::kFit, "captain"),
      squad_player("Bo", Position::DF, 22, PlayerStatus::kInjured, "loan"),
      squad_player("Cy", Position::MF, 24, PlayerStatus::kSuspended, "sold"),
      squad_player("Di", Position::MF, 30, PlayerStatus::kSuspended, "N/A"),
      squad_player("Ed", Position::MF, 29, PlayerStatus::kFit, "N/A")};
  // Brings the wage bill to 2,000 + 4 x 1,000 = 6,000, and the value for each unit of wage to
  // 1,250,000 / 6,000 = 208.3.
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
  const Element page = parse_markup(
      compose_overview_page(league_of_distinct_figures().overview(), "1.0"));
  const Table table = read_table(by_id(page, "teams-table"));
  ASSERT_EQ(table.rows.size(), 2u);
  EXPECT_EQ(table.headings.front(), "Team");
  // A row with a cell too few or too many would put the cells after it under the wrong heading, so
  // the widths are checked before cells are looked up by heading.
  for (const std::vector<std::string>& row : table.rows) {
    EXPECT_EQ(row.size(), table.headings.size());
  }
  const std::map<std::string, std::string> lions = table.by_heading(0);
  const std::map<std::string, std::string> tigers = table.by_heading(1);
  const std::string none = "\xE2\x80\x93";  // an en dash
  // A dash means that there is no figure, a 0 that something was counted and none found. Tigers,
  // not valued, still has numbers in the last three columns, which tell of problems and not of the
  // squad. Its Team cell reads "tigerserrors" because the text of a mark beside the name follows
  // it without a blank.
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
  // Comparing the full list also catches a column that was added, dropped or moved, which the
  // lookups by heading would let through.
  EXPECT_EQ(table.headings, headings);
}

// Counts of one take the singular, everywhere the page words a count.
// Injured and suspended players stay in the tables: they ask nothing of
// an official, so the needs-attention box leaves them out.
TEST(OverviewPageTest, CountsAreWordedForOneAndForMany) {
  League one = one_team_league();
  // Gives the box an injured player to leave out; without one, the last checks of this test would
  // prove nothing for this league.
  one.teams[0].players[0].status = PlayerStatus::kInjured;
  OverviewTeam stopped;
  stopped.index = 1;
  stopped.roster_file = "tigers";
  stopped.info_file = "INFO_tigers";
  stopped.found.errors = 1;
  one.add(stopped);
  one.check.errors_that_stop = 1;
  // The expected texts run on past the counted noun to the punctuation or word after it, so "1
  // players" or "1 errors" cannot pass as a match. The second league mixes both forms in one item:
  // 7 errors, in 1 team.
  const struct {
    std::string league;
    LeagueOverview overview;
    std::string teams;
    std::string section;
    std::string attention;
  } kCases[] = {
      {"one of each", one.overview(),
       "2 teams (1 valued), 1 player; squad value",
       "Its next report INFO_lions: 1 player, squad value",
       "1 error, in 1 team: "},
      {"many", league_of_distinct_figures().overview(),
       "2 teams (1 valued), 5 players; squad value",
       "Its next report INFO_lions: 5 players, squad value",
       "7 errors, in 1 team: "},
  };
  for (const auto& c : kCases) {
    const Element page = parse_markup(compose_overview_page(c.overview, "1.0"));
    EXPECT_TRUE(
        by_id(page, "teams").first("p")->text_content().starts_with(c.teams))
        << c.league;
    EXPECT_TRUE(team_section(page, "lions")
                    ->first("p")
                    ->text_content()
                    .starts_with(c.section))
        << c.league;
    const std::vector<std::string> items = attention_items(page);
    // Any item may be the one on errors: its place in the box is not what this test is about.
    EXPECT_TRUE(std::any_of(items.begin(), items.end(),
                            [&c](const std::string& item) {
                              return item.starts_with(c.attention);
                            }))
        << c.league;
    const std::string attention = by_id(page, "attention").text_content();
    // The first letter is left off so that the word is found with a capital or without.
    EXPECT_EQ(attention.find("njured"), std::string::npos) << attention;
    EXPECT_EQ(attention.find("uspended"), std::string::npos) << attention;
  }
}

}  // namespace
}  // namespace league
