// End-to-end runs of league-overview: the page and the CSV against the
// reports that a run writes right after, a league that stops the run, the
// folder lock, and the files the overview must never write over.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

#include "history/summary.h"
#include "report/value_display.h"
#include "support/fixtures.h"
#include "support/held_lock.h"
#include "support/league_dir.h"
#include "support/markup.h"

namespace league::testing {
namespace {

namespace fs = std::filesystem;

constexpr char kPage[] = "league-overview.html";

void copy_example_league(const LeagueDir& league) {
  for (const auto& entry : fs::directory_iterator(LEAGUE_EXAMPLE_DIR)) {
    std::ifstream in(entry.path(), std::ios::binary);
    league.write(entry.path().filename().string(),
                 {std::istreambuf_iterator<char>(in), {}});
  }
}

std::vector<std::string> split(const std::string& line, char separator) {
  std::vector<std::string> cells;
  std::string cell;
  std::istringstream in(line);
  while (std::getline(in, cell, separator)) cells.push_back(cell);
  return cells;
}

std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> found;
  std::istringstream in(line);
  for (std::string word; in >> word;) found.push_back(word);
  return found;
}

// The lines of a file without their CR LF.
std::vector<std::string> lines_of(const std::string& bytes) {
  std::vector<std::string> lines = split(bytes, '\n');
  for (std::string& line : lines) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
  }
  return lines;
}

std::string without_blanks_after(std::string cell) {
  while (!cell.empty() && cell.back() == ' ') cell.pop_back();
  return cell;
}

using test::Element;
using test::parse_markup;
using test::read_table;
using test::Table;

// The CSV's rows by team and player, each cell by its column's title.
std::map<std::string, std::map<std::string, std::string>> csv_rows(
    const std::string& csv) {
  std::map<std::string, std::map<std::string, std::string>> rows;
  const std::vector<std::string> lines = lines_of(csv.substr(3));
  if (lines.empty()) return rows;
  const std::vector<std::string> titles = split(lines[0], ',');
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string> cells = split(lines[i], ',');
    if (cells.size() != titles.size()) continue;
    std::map<std::string, std::string> row;
    for (std::size_t c = 0; c < cells.size(); ++c) row[titles[c]] = cells[c];
    rows[row["Team"] + " " + row["Name"]] = row;
  }
  return rows;
}

// The section of a team, found by its heading; nullptr without one.
const Element* team_section(const Element& page, const std::string& team) {
  for (const Element* section : page.all("section", "team")) {
    const Element* heading = section->first("h2");
    if (heading != nullptr && heading->text_content() == team) return section;
  }
  return nullptr;
}

// The text of the page's element of `id`; "" without one.
std::string text_of(const Element& page, std::string_view id) {
  const Element* found = page.by_id(id);
  return found == nullptr ? std::string() : found->text_content();
}

// Every player line of every report that a run writes after the overview
// stands in the page with the same cells, and in the CSV with the same
// wage to the unit and a value that the report shows the same way.
TEST(OverviewE2ETest, ThePageAndTheCsvShowWhatTheNextRunWrites) {
  LeagueDir league;
  copy_example_league(league);
  const FileMap before = league.files();
  const ToolRun overview = league.overview("--csv players.csv");
  EXPECT_EQ(overview.exit_status, 0) << overview.console;
  EXPECT_NE(overview.console.find("Wrote "), std::string::npos);
  FileMap after = league.files();
  const std::string page = after[kPage];
  const std::string csv = after["players.csv"];
  after.erase(kPage);
  after.erase("players.csv");
  EXPECT_EQ(after, before) << "the overview changed a league file";
  ASSERT_TRUE(csv.starts_with("\xEF\xBB\xBFTeam,Name,Age,"));

  const std::map<std::string, std::map<std::string, std::string>> rows =
      csv_rows(csv);
  const Element shown = parse_markup(page);

  league.run();
  // The report's columns, as each team's table and the CSV title them.
  const std::vector<std::string> kColumns = {
      "Name", "Age",  "Pos", "St",    "Tk",         "Ps",
      "Sh",   "Wage", "Sta", "Value", "Information"};
  std::size_t players = 0;
  for (const std::string team : {"harbour", "millers", "rovers", "wardens"}) {
    const Element* section = team_section(shown, team);
    ASSERT_NE(section, nullptr) << team;
    const Table table = read_table(*section->first("table"));
    const std::vector<std::string> report =
        lines_of(league.read("INFO_" + team));
    std::size_t row = 0;
    for (std::size_t i = 2; i < report.size(); ++i) {
      const std::vector<std::string> cell = words(report[i]);
      if (cell.size() != kColumns.size()) continue;
      ++players;
      ASSERT_LT(row, table.rows.size()) << team;
      // The page's row holds the report's cells, in the report's order.
      const std::map<std::string, std::string> on_page = table.by_heading(row);
      for (std::size_t c = 0; c < kColumns.size(); ++c) {
        EXPECT_EQ(on_page.at(kColumns[c]), cell[c])
            << team << " " << cell[0] << " " << kColumns[c];
      }
      // The CSV: the wage to the unit, a value the report shows alike,
      // and the page's cells sort by the same amounts.
      const auto found = rows.find(team + " " + cell[0]);
      ASSERT_NE(found, rows.end()) << team << " " << cell[0];
      const std::map<std::string, std::string>& csv_row = found->second;
      for (const char* const column :
           {"Name", "Age", "Pos", "St", "Tk", "Ps", "Sh", "Sta"}) {
        EXPECT_EQ(csv_row.at(column), on_page.at(column)) << column;
      }
      std::string wage = cell[7].substr(1);  // no $
      std::erase(wage, ',');
      EXPECT_EQ(csv_row.at("Wage"), wage);
      EXPECT_EQ(
          without_blanks_after(format_value(std::stoi(csv_row.at("Value")))),
          cell[9]);
      EXPECT_EQ(table.cell(row, "Wage")->attribute("data-v"),
                csv_row.at("Wage"));
      EXPECT_EQ(table.cell(row, "Value")->attribute("data-v"),
                csv_row.at("Value"));
      ++row;
    }
    EXPECT_EQ(row, table.rows.size()) << team;
  }
  EXPECT_EQ(players, rows.size());
  EXPECT_GT(players, 90u);
}

// A league that stops the run still gets its page: every team that can be
// valued, and the run's own message at the top.
TEST(OverviewE2ETest, ALeagueThatStopsTheRunStillGetsItsPage) {
  LeagueDir league;
  league.write("teams.dir", "lions\r\ntigers\r\n");
  league.write("value_settings.dat", settings_file());
  league.write("lions", roster_file({{"Ana", 27, 16, 3, 5, 2}}));
  const ToolRun overview = league.overview();
  EXPECT_EQ(overview.exit_status, 0);
  const std::string page = league.read(kPage);
  const ToolRun run = league.run();
  const std::string message =
      run.console.substr(0, run.console.size() - console_after("").size());
  EXPECT_EQ(message, "ERROR!! Failed to open roster tigers");
  const Element shown = parse_markup(page);
  const Element* stop = shown.first("span", "message");
  ASSERT_NE(stop, nullptr);
  EXPECT_EQ(stop->text_content(), message);
  const Element* lions = team_section(shown, "lions");
  ASSERT_NE(lions, nullptr);
  const Table players = read_table(*lions->first("table"));
  ASSERT_EQ(players.rows.size(), 1u);
  EXPECT_EQ(players.by_heading(0).at("Name"), "Ana");
  EXPECT_NE(overview.console.find("The next run stops with: " + message),
            std::string::npos);
  // The stop is no wrong value: the run writes nothing from there on.
  EXPECT_EQ(shown.text_content().find("values other than meant"),
            std::string::npos);
}

// A kept run's folder, as the run leaves it: the reports it replaced,
// the settings it read and the summary of what it wrote.
void write_generation(const LeagueDir& league, const std::string& folder,
                      std::int64_t squad_value_of_first_team,
                      const std::string& settings) {
  fs::create_directories(league.path() / folder);
  std::string summary = summary_header(1798900800, "2027-01-04 16:40");
  append_team_summary(
      summary, "INFO_harbour",
      {{"Nico_Kell", static_cast<std::int32_t>(squad_value_of_first_team),
        3000},
       {"Vico_Vane", 350000, 4960}});
  append_team_summary(summary, "INFO_millers", {{"Someone", 100000, 1000}});
  league.write(folder + "/summary.txt", summary);
  league.write(folder + "/value_settings.dat", settings);
}

// The week starts from one basis for the whole league: without a kept run
// the reports the next run replaces; after the week's run (every report
// holds what the next run writes) that run against the reports it
// replaced; before it, what the next run writes against the last run's.
TEST(OverviewE2ETest, TheWeekStartsFromOneKeptRun) {
  LeagueDir league;
  copy_example_league(league);
  const std::string before = league.read("INFO_harbour");
  const std::string settings = league.read("value_settings.dat");
  league.run();
  fs::remove_all(league.path() / "previous-reports");
  ASSERT_EQ(league.overview(".").exit_status, 0);
  Element page = parse_markup(league.read(kPage));
  EXPECT_TRUE(
      text_of(page, "basis")
          .starts_with(
              "Against the reports the next run replaces: no run is kept"))
      << text_of(page, "basis");
  EXPECT_NE(text_of(page, "season").find("No run's summary is kept"),
            std::string::npos);

  // Two kept runs, the older numbered lower but dated later, and what is
  // no run: a folder of another name, and a link to a run's folder.
  write_generation(league, "previous-reports/run-0009_2027-02-01_10-00", 400000,
                   settings);
  std::string changed_settings = settings;
  changed_settings.replace(changed_settings.find("Second_Skill  300"), 17,
                           "Second_Skill  30 ");
  write_generation(league, "previous-reports/run-0010_2027-01-11_09-30", 450000,
                   changed_settings);
  fs::create_directories(league.path() / "previous-reports/run-0011_x");
  std::error_code no_links;
  fs::create_directory_symlink(
      "run-0010_2027-01-11_09-30",
      league.path() / "previous-reports/run-0012_2027-03-01_10-00", no_links);
  // What the last run replaced: harbour's first player was worth less and
  // paid less, and its second carried a note that it then dropped.
  std::string kept = before;
  const std::size_t line = kept.find("Nico_Kell");
  ASSERT_NE(line, std::string::npos);
  kept.replace(kept.find("$3,475", line), 6, "$3,000");
  kept.replace(kept.find("450K", line), 4, "400K");
  kept.replace(kept.find("N/A", line), 3, "was_ill");
  league.write("previous-reports/run-0010_2027-01-11_09-30/INFO_harbour", kept);
  ASSERT_EQ(league.overview(".").exit_status, 0);
  page = parse_markup(league.read(kPage));
  EXPECT_EQ(text_of(page, "basis"),
            "Since the run of 2027-02-01 10:00: the last run, of 2027-01-11 "
            "09:30, against the reports it replaced.");
  const Element* harbour = team_section(page, "harbour");
  ASSERT_NE(harbour, nullptr);
  EXPECT_NE(harbour->first("p")->text_content().find(
                "against the kept copy of the report"),
            std::string::npos);
  const Table players = read_table(*harbour->first("table"));
  ASSERT_FALSE(players.rows.empty());
  EXPECT_EQ(players.by_heading(0).at("Name"), "Nico_Kell");
  const struct {
    std::string heading;
    std::string shown;
    std::string sorted_by;
  } kChanges[] = {{"Value change", "+50K", "50000"},
                  {"Wage change", "+475", "475"}};
  for (const auto& change : kChanges) {
    const Element* cell = players.cell(0, change.heading);
    ASSERT_NE(cell, nullptr) << change.heading;
    EXPECT_EQ(cell->text_content(), change.shown);
    EXPECT_TRUE(cell->has_class("up")) << change.heading;
    EXPECT_EQ(cell->attribute("data-v"), change.sorted_by);
  }
  // Nico_Kell is the one riser, linked to his team's section.
  const Element* risers_table = page.by_id("risers-table");
  ASSERT_NE(risers_table, nullptr);
  const Table risers = read_table(*risers_table);
  ASSERT_EQ(risers.rows.size(), 1u);
  EXPECT_EQ(risers.by_heading(0).at("Player"), "Nico_Kell");
  EXPECT_EQ(risers.by_heading(0).at("Team"), "harbour");
  const Element* link = risers.cell(0, "Team")->first("a");
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(page.by_id(link->attribute("href").substr(1)), harbour);
  // The settings of the last run against those of the run before it,
  // the key named.
  EXPECT_NE(text_of(page, "week-settings")
                .find("changed since that run: Second_Skill 300 to 30."),
            std::string::npos)
      << text_of(page, "week-settings");
  const std::string notes = text_of(page, "week-notes");
  EXPECT_TRUE(notes.starts_with("1 note the last run did not carry over"))
      << notes;
  EXPECT_NE(notes.find("Nico_Kell (harbour): was_ill"), std::string::npos)
      << notes;
  // Two runs in the season, ordered by number, the link and the odd
  // folder left out.
  EXPECT_NE(text_of(page, "season")
                .find("2 kept runs, from 2027-02-01 10:00 to 2027-01-11 09:30"),
            std::string::npos);

  // A roster changed since: the page is made before the next run, against
  // what the last run wrote, and compares the settings of now with it.
  std::string roster = league.read("harbour");
  roster.replace(roster.find("Nico_Kell      32  ned  15"), 26,
                 "Nico_Kell      32  ned  17");
  league.write("harbour", roster);
  ASSERT_EQ(league.overview(".").exit_status, 0);
  page = parse_markup(league.read(kPage));
  EXPECT_EQ(text_of(page, "basis"),
            "Since the run of 2027-01-11 09:30: what the next run writes, "
            "against the reports that run wrote.");
  EXPECT_NE(text_of(page, "week-settings")
                .find("changed since that run: Second_Skill 30 to 300."),
            std::string::npos)
      << text_of(page, "week-settings");
  EXPECT_EQ(page.text_content().find("against the kept copy"),
            std::string::npos);
}

TEST(OverviewE2ETest, WaitsWhileARunHoldsTheFolder) {
  LeagueDir league;
  copy_example_league(league);
  testing::RunBehindHeldLock overview(
      league.path(), [&league] { return league.overview("."); });
  ASSERT_TRUE(overview.lock_held());
  EXPECT_TRUE(overview.still_waiting_after(std::chrono::milliseconds(500)));
  EXPECT_FALSE(league.exists(kPage));
  overview.finish();
  EXPECT_TRUE(league.exists(kPage));
}

TEST(OverviewE2ETest, NeverWritesOverALeagueFile) {
  LeagueDir league;
  copy_example_league(league);
  // A roster that happens to have the page's name.
  league.write("teams.dir", "league-overview.html\r\n");
  league.write(kPage, league.read("rovers"));
  const ToolRun overview = league.overview(". --csv teams.dir");
  EXPECT_EQ(overview.exit_status, 1);
  EXPECT_EQ(league.read(kPage), league.read("rovers"));
  EXPECT_NE(
      overview.console.find("ERROR!! Not written over a file of the league: "),
      std::string::npos);

  league.write("teams.dir", "rovers\r\n");
  EXPECT_EQ(league.overview(". --csv teams.dir").exit_status, 1);
  EXPECT_EQ(league.read("teams.dir"), "rovers\r\n");

#ifndef _WIN32
  // Nor through a link: the page would take the roster's place.
  fs::remove(league.path() / kPage);
  fs::create_symlink("rovers", league.path() / kPage);
  const std::string roster = league.read("rovers");
  EXPECT_EQ(league.overview(".").exit_status, 1);
  EXPECT_EQ(league.read("rovers"), roster);
#endif
}

// A symbolic link at `link` to `target`; false where the system makes
// none (on Windows without the right to, under wine without support).
bool make_link(const fs::path& target, const fs::path& link) {
#ifdef _WIN32
  return CreateSymbolicLinkW(link.c_str(), target.c_str(),
                             SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) != 0;
#else
  std::error_code error;
  fs::create_symlink(target, link, error);
  return !error;
#endif
}

// The page's and the CSV's names may be links onto another league's
// reports: the link is replaced by the overview's own file, and the report
// it led to keeps every note.
TEST(OverviewE2ETest, NeverWritesThroughALink) {
  LeagueDir league;
  copy_example_league(league);
  const fs::path other = league.path().parent_path() / "other-league";
  fs::create_directory(other);
  const std::string report = league.read("INFO_harbour");
  for (const char* name : {"INFO_harbour", "INFO_rovers"}) {
    std::ofstream(other / name, std::ios::binary) << report;
  }
  if (!make_link(other / "INFO_harbour", league.path() / kPage) ||
      !make_link(fs::path("..") / "other-league" / "INFO_rovers",
                 league.path() / "players.csv")) {
    GTEST_SKIP() << "this system makes no symbolic links";
  }
  const ToolRun overview = league.overview(". --csv players.csv");
  EXPECT_EQ(overview.exit_status, 0) << overview.console;
  for (const char* name : {"INFO_harbour", "INFO_rovers"}) {
    std::ifstream kept(other / name, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), report)
        << name;
  }
  for (const char* name : {kPage, "players.csv"}) {
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(league.path() / name)))
        << name;
#ifndef _WIN32
    // Readable and writable by its owner, as a new file is (a run as root
    // would read it all the same).
    const fs::perms perms = fs::status(league.path() / name).permissions();
    EXPECT_NE(perms & fs::perms::owner_read, fs::perms::none) << name;
    EXPECT_NE(perms & fs::perms::owner_write, fs::perms::none) << name;
#endif
  }
  EXPECT_TRUE(league.read(kPage).starts_with("<!DOCTYPE html>"));
  fs::remove_all(other);
}

// A report that a listed team does not have yet is a league file however
// its name is spelled: the CSV never takes its place.
TEST(OverviewE2ETest, NeverWritesWhereAReportWillGo) {
  LeagueDir league;
  copy_example_league(league);
  league.write("newteam", league.read("rovers"));
  league.write("teams.dir", league.read("teams.dir") + "newteam\r\n");
  for (const char* csv : {"INFO_newteam", "./INFO_newteam"}) {
    SCOPED_TRACE(csv);
    const ToolRun overview = league.overview(std::string(". --csv ") + csv);
    EXPECT_EQ(overview.exit_status, 1);
    EXPECT_NE(overview.console.find(
                  "ERROR!! Not written over a file of the league: "),
              std::string::npos);
    EXPECT_FALSE(league.exists("INFO_newteam"));
  }
}

// A CSV named like a file of the league, a report with its notes above
// all, is refused, and the league keeps every byte of its files.
TEST(OverviewE2ETest, NeverWritesTheCsvOverALeagueFile) {
  LeagueDir league;
  copy_example_league(league);
  const FileMap before = league.files();
  ASSERT_NE(league.read("INFO_harbour").find("loan_listed"), std::string::npos);
  for (const char* csv :
       {"INFO_harbour", "./INFO_harbour", "harbour", "value_settings.dat"}) {
    SCOPED_TRACE(csv);
    const ToolRun overview = league.overview(std::string(". --csv ") + csv);
    EXPECT_EQ(overview.exit_status, 1);
    EXPECT_NE(overview.console.find(
                  "ERROR!! Not written over a file of the league: "),
              std::string::npos)
        << overview.console;
    FileMap after = league.files();
    after.erase(kPage);
    EXPECT_EQ(after, before);
  }
}

TEST(OverviewE2ETest, CommandLine) {
  LeagueDir league;
  copy_example_league(league);
  // The same command line as the run's and the checker's.
  for (const char* asks_for_help : {"--help", "-h"}) {
    const ToolRun help = league.overview(asks_for_help);
    EXPECT_EQ(help.exit_status, 0);
    EXPECT_TRUE(help.console.starts_with("usage: league-overview"));
  }
  const ToolRun version = league.overview("--version");
  EXPECT_EQ(version.exit_status, 0);
  EXPECT_EQ(version.console,
            std::string("league-overview ") + LEAGUE_VERSION + kLineEnd);
  for (const char* bad :
       {"--bogus", "-x", ". --csv", ". two", "--csv=", "no-such-folder"}) {
    EXPECT_EQ(league.overview(bad).exit_status, 2) << bad;
  }
  EXPECT_FALSE(league.exists(kPage));
  // Without arguments, as after a double click: the page, then the pause.
  const ToolRun clicked = league.overview();
  EXPECT_EQ(clicked.exit_status, 0);
  EXPECT_TRUE(clicked.console.ends_with(kLineEnd + "Press Enter."))
      << clicked.console;
  EXPECT_TRUE(league.exists(kPage));
}

}  // namespace
}  // namespace league::testing
