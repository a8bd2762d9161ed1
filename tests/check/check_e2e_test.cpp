// The checker as league staff run it: by a double click, or from a command
// line with a folder.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#ifndef LEAGUE_VERSION
#error "LEAGUE_VERSION must be the tools' version"
#endif

#include "support/fixtures.h"
#include "support/league_dir.h"

namespace league::testing {
namespace {

void write_league(const LeagueDir& league) {
  league.write("teams.dir", "lions tigers");
  league.write("value_settings.dat", settings_file());
  league.write("lions", roster_file({{"Ana"}}) + "Bo 20 eng 1 2 3 4\r\n");
}

TEST(CheckCommandTest, WithoutArgumentsItPausesAndTellsByItsStatus) {
  LeagueDir league;
  write_league(league);
  const ToolRun run = league.check();
  // Without arguments the file names stand bare and the summary goes through console_after(); the
  // folder run below expects a plain line end there.
  EXPECT_EQ(
      run.console,
      "lions:4: warning: not a player line: it has 7 words where a "
      "player line needs at least 19, and is skipped" +
          kLineEnd + "teams.dir:1: error: Failed to open roster tigers" +
          kLineEnd +
          console_after("1 error (1 stops the run), 1 warning in 2 teams"));
  EXPECT_EQ(run.exit_status, 1);

  // A roster for tigers removes the one error. The warning about Bo's line stays, yet the status
  // drops to 0: warnings alone do not make the check fail.
  league.write("tigers", roster_file({{"Cy"}}));
  const ToolRun clean = league.check();
  EXPECT_EQ(clean.exit_status, 0);
  EXPECT_NE(clean.console.find("0 errors, 1 warning in 2 teams"),
            std::string::npos);
}

TEST(CheckCommandTest, AFolderArgumentNamesTheFilesItsWay) {
  LeagueDir league;
  write_league(league);
  const ToolRun run = league.check("../league");
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.console,
            "../league/lions:4: warning: not a player line: it has 7 words "
            "where a player line needs at least 19, and is skipped" +
                kLineEnd +
                "../league/teams.dir:1: error: Failed to open roster " +
                "tigers" + kLineEnd +
                "1 error (1 stops the run), 1 warning in 2 teams" + kLineEnd);
}

TEST(CheckCommandTest, HelpVersionAndBadCommandLines) {
  LeagueDir league;
  const ToolRun version = league.check("--version");
  EXPECT_EQ(version.console,
            std::string("league-check ") + LEAGUE_VERSION + kLineEnd);
  EXPECT_EQ(version.exit_status, 0);
#ifdef _WIN32
  const char* const kSlashQuestion = "/?";
#else
  const char* const kSlashQuestion = "'/?'";  // kept from the shell's globs
#endif
  for (const char* help : {"--help", "-h", kSlashQuestion}) {
    const ToolRun run = league.check(help);
    // With position 0, rfind() can match at the start alone, so this asks whether the output
    // begins with the usage.
    EXPECT_EQ(run.console.rfind("usage: league-check [FOLDER]", 0), 0u) << help;
    EXPECT_EQ(run.exit_status, 0) << help;
  }
  for (const char* bad : {"--fix", "-x", "-v", "one two", "missing_folder",
#ifdef _WIN32
                          "/x", "/help",
#endif
                          "--version=2"}) {
    const ToolRun run = league.check(bad);
    // Status 2 keeps a bad command line apart from status 1, which tells of errors in the league's
    // files.
    EXPECT_EQ(run.exit_status, 2) << bad;
    EXPECT_EQ(run.console, "") << bad;  // the usage goes to standard error
  }
}

// The wage cells of a report's player lines, by player: "$2,000".
std::map<std::string, std::string> wages_in(const std::string& report) {
  std::map<std::string, std::string> wages;
  std::istringstream lines(report);
  std::string line;
  // The header and the rule go first; otherwise the header would enter the map as a player called
  // Name.
  std::getline(lines, line);
  std::getline(lines, line);
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::vector<std::string> cells;
    for (std::string word; words >> word;) cells.push_back(word);
    if (cells.size() >= 8) wages[cells[0]] = cells[7];
  }
  return wages;
}

// A setting changed since the last run is named with what it does, and
// that is what the next run does: here every outfield player's wage
// falls, and the goalkeeper's, which has no extras, stays.
TEST(CheckCommandTest, ASettingChangedSinceTheLastRunIsNamedWithWhatItDoes) {
  LeagueDir league;
  league.write("teams.dir", "lions\r\n");
  league.write("value_settings.dat", settings_file());
  // Ana's St 16 exceeds her Tk 3, so she is the goalkeeper. Bo's second skill adds (9 - 1) * 0.3 /
  // 12, a fifth of his base wage, and at 30 thousandths only a fiftieth.
  league.write("lions", roster_file({{"Ana", 27, 16, 3, 5, 2},
                                     {"Bo", 22, 1, 12, 9, 7},
                                     {"Cy", 30, 1, 4, 14, 11}}));
  // This run has to come before the change: it leaves both the report compared below and the
  // settings that the checker measures against.
  league.run();
  const std::string before = league.read("INFO_lions");
  std::string settings = settings_file();
  // 18 is the length of the text searched for, name, three blanks and number, so the rest of the
  // line stays.
  settings.replace(settings.find("Second_Skill   300"), 18,
                   "Second_Skill   30");
  league.write("value_settings.dat", settings);

  const ToolRun check = league.check();
  EXPECT_EQ(check.exit_status, 0);
  const std::string start =
      "value_settings.dat: note: Second_Skill changed since the last run (";
  const std::size_t at = check.console.find(start);
  ASSERT_NE(at, std::string::npos) << check.console;
  const std::size_t end = check.console.find(kLineEnd, at);
  // The time in the parentheses differs from run to run, so the comparison starts at the closing
  // one.
  const std::size_t time_end = check.console.find(')', at);
  EXPECT_EQ(check.console.substr(time_end, end - time_end),
            "), 300 to 30: 2 of 3 values fall, 2 of 3 wages fall")
      << check.console;

  league.run();
  const std::map<std::string, std::string> was = wages_in(before);
  const std::map<std::string, std::string> now =
      wages_in(league.read("INFO_lions"));
  EXPECT_EQ(now.at("Ana"), was.at("Ana"));
  EXPECT_NE(now.at("Bo"), was.at("Bo"));
  EXPECT_NE(now.at("Cy"), was.at("Cy"));
  // After the run, its settings are the last run's: nothing more to say.
  EXPECT_EQ(league.check().console.find(": note: "), std::string::npos);
}

}  // namespace
}  // namespace league::testing
