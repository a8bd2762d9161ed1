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

// A row of the CSV: each cell by its column's title.
using CsvRow = std::map<std::string, std::string>;

// The CSV's rows by team and player ("harbour Nico_Kell"), its columns
// named by its first line. A name in the CSV holds no comma.
std::map<std::string, CsvRow> csv_rows_by_player(const std::string& csv) {
  const std::vector<std::string> lines = lines_of(csv);
  if (lines.empty()) return {};
  const std::vector<std::string> titles = split(lines[0], ',');
  std::map<std::string, CsvRow> rows;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string> cells = split(lines[i], ',');
    if (cells.size() != titles.size()) continue;
    CsvRow row;
    for (std::size_t column = 0; column < titles.size(); ++column) {
      row[titles[column]] = cells[column];
    }
    rows[row["Team"] + " " + row["Name"]] = std::move(row);
  }
  return rows;
}

std::string without_blanks_after(std::string cell) {
  while (!cell.empty() && cell.back() == ' ') cell.pop_back();
  return cell;
}

std::string number_cell(const std::string& shown, const std::string& number) {
  return "<td data-v=\"" + number + "\">" + shown + "</td>";
}

std::string plain_cell(const std::string& number) {
  return "<td>" + number + "</td>";
}

std::string text_cell(const std::string& text) {
  return "<td class=\"text\">" + text + "</td>";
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

  const std::map<std::string, CsvRow> csv_rows =
      csv_rows_by_player(csv.substr(3));  // after the byte-order mark

  league.run();
  std::size_t players = 0;
  for (const std::string team : {"harbour", "millers", "rovers", "wardens"}) {
    const std::vector<std::string> report =
        lines_of(league.read("INFO_" + team));
    for (std::size_t i = 2; i < report.size(); ++i) {
      const std::vector<std::string> cell = words(report[i]);
      if (cell.size() != 11) continue;
      ++players;
      const auto found = csv_rows.find(team + " " + cell[0]);
      ASSERT_NE(found, csv_rows.end()) << team << " " << cell[0];
      const CsvRow& row = found->second;
      // The report's cells by their columns' names, as the CSV has them.
      const char* const same_as_report[] = {"Name", "Age", "Pos", "St",
                                            "Tk",   "Ps",  "Sh"};
      for (std::size_t at = 0; at < std::size(same_as_report); ++at) {
        EXPECT_EQ(row.at(same_as_report[at]), cell[at]) << same_as_report[at];
      }
      EXPECT_EQ(row.at("Sta"), cell[8]);
      std::string wage = cell[7].substr(1);  // no $
      std::erase(wage, ',');
      EXPECT_EQ(row.at("Wage"), wage);
      const std::string& value = row.at("Value");
      EXPECT_EQ(without_blanks_after(format_value(std::stoi(value))), cell[9]);
      // The report's cells, then the changes against the report before.
      const std::string expected =
          "<tr><th scope=\"row\">" + cell[0] + "</th>" + plain_cell(cell[1]) +
          text_cell(cell[2]) + plain_cell(cell[3]) + plain_cell(cell[4]) +
          plain_cell(cell[5]) + plain_cell(cell[6]) +
          number_cell(cell[7], wage) + text_cell(cell[8]) +
          number_cell(cell[9], value) + text_cell(cell[10]) + "<td";
      EXPECT_NE(page.find(expected), std::string::npos) << expected;
    }
  }
  EXPECT_EQ(players, csv_rows.size());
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
  EXPECT_NE(page.find("<span class=\"message\">" + message + "</span>"),
            std::string::npos);
  EXPECT_NE(page.find("<th scope=\"row\">Ana</th>"), std::string::npos);
  EXPECT_NE(overview.console.find("The next run stops with: " + message),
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
  std::string page = league.read(kPage);
  EXPECT_NE(page.find("Against the reports the next run replaces</strong>: "
                      "no run is kept"),
            std::string::npos);
  EXPECT_NE(page.find("No run's summary is kept"), std::string::npos);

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
  page = league.read(kPage);
  EXPECT_NE(page.find("Since the run of 2027-02-01 10:00</strong>: the last "
                      "run, of 2027-01-11 09:30, against the reports it "
                      "replaced."),
            std::string::npos)
      << page.substr(page.find("<p id=\"basis\">"), 300);
  EXPECT_NE(page.find("against the kept copy of the report"),
            std::string::npos);
  EXPECT_NE(page.find("<td class=\"up\" data-v=\"50000\">+50K</td><td "
                      "class=\"up\" data-v=\"475\">+475</td>"),
            std::string::npos);
  const std::size_t risers = page.find("id=\"risers-table\"");
  ASSERT_NE(risers, std::string::npos);
  EXPECT_EQ(page.find("<tr><th scope=\"row\">Nico_Kell</th><td "
                      "class=\"text\"><a href=\"#team-1\">harbour</a></td>",
                      risers),
            page.find("<tbody>", risers) + 8)
      << "Nico_Kell is not the one riser";
  // The settings of the last run against those of the run before it,
  // the key named.
  EXPECT_NE(page.find("changed</strong> since that run: Second_Skill 300 to "
                      "30."),
            std::string::npos);
  EXPECT_NE(page.find("<strong>1 note</strong> the last run did not carry "
                      "over"),
            std::string::npos);
  EXPECT_NE(page.find("Nico_Kell (<a href=\"#team-1\">harbour</a>): was_ill"),
            std::string::npos);
  // Two runs in the season, ordered by number, the link and the odd
  // folder left out.
  EXPECT_NE(page.find("2 kept runs, from 2027-02-01 10:00 to 2027-01-11 "
                      "09:30"),
            std::string::npos);

  // A roster changed since: the page is made before the next run, against
  // what the last run wrote, and compares the settings of now with it.
  std::string roster = league.read("harbour");
  roster.replace(roster.find("Nico_Kell      32  ned  15"), 26,
                 "Nico_Kell      32  ned  17");
  league.write("harbour", roster);
  ASSERT_EQ(league.overview(".").exit_status, 0);
  page = league.read(kPage);
  EXPECT_NE(page.find("Since the run of 2027-01-11 09:30</strong>: what the "
                      "next run writes, against the reports that run wrote."),
            std::string::npos)
      << page.substr(page.find("<p id=\"basis\">"), 300);
  EXPECT_NE(page.find("changed</strong> since that run: Second_Skill 30 to "
                      "300."),
            std::string::npos);
  EXPECT_EQ(page.find("against the kept copy"), std::string::npos);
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
