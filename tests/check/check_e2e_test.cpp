// The checker as league staff run it: by a double click, or from a command
// line with a folder.
#include <gtest/gtest.h>

#include <string>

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
  EXPECT_EQ(run.console,
            "lions:4: warning: not a player line: it has 7 words where a "
            "player line needs at least 19, and is skipped" +
                kLineEnd + "teams.dir:1: error: Failed to open roster tigers" +
                kLineEnd + console_after("1 error, 1 warning in 2 teams"));
  EXPECT_EQ(run.exit_status, 1);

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
  EXPECT_EQ(
      run.console,
      "../league/lions:4: warning: not a player line: it has 7 words "
      "where a player line needs at least 19, and is skipped" +
          kLineEnd + "../league/teams.dir:1: error: Failed to open roster " +
          "tigers" + kLineEnd + "1 error, 1 warning in 2 teams" + kLineEnd);
}

TEST(CheckCommandTest, HelpVersionAndBadCommandLines) {
  LeagueDir league;
  const ToolRun version = league.check("--version");
  EXPECT_EQ(version.console, "league-check 1.0.0" + kLineEnd);
  EXPECT_EQ(version.exit_status, 0);
  const ToolRun help = league.check("--help");
  EXPECT_EQ(help.console.rfind("usage: league-check [FOLDER]", 0), 0u);
  EXPECT_EQ(help.exit_status, 0);
  for (const char* bad : {"--fix", "one two", "missing_folder"}) {
    const ToolRun run = league.check(bad);
    EXPECT_EQ(run.exit_status, 2) << bad;
    EXPECT_EQ(run.console, "") << bad;  // the usage goes to standard error
  }
}

}  // namespace
}  // namespace league::testing
