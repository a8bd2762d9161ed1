// The checker as league staff run it: by a double click, or from a command
// line with a folder.
#include <gtest/gtest.h>

#include <string>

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
  // The summary passes through console_after here, unlike in the folder run below, where a plain
  // line end closes the output.
  EXPECT_EQ(
      run.console,
      "lions:4: warning: not a player line: it has 7 words where a "
      "player line needs at least 19, and is skipped" +
          kLineEnd + "teams.dir:1: error: Failed to open roster tigers" +
          kLineEnd +
          console_after("1 error (1 stops the run), 1 warning in 2 teams"));
  EXPECT_EQ(run.exit_status, 1);

  // With the tigers roster in place only the warning about Bo's line is left, and a warning alone
  // does not raise the status.
  league.write("tigers", roster_file({{"Cy"}}));
  const ToolRun clean = league.check();
  EXPECT_EQ(clean.exit_status, 0);
  EXPECT_NE(clean.console.find("0 errors, 1 warning in 2 teams"),
            std::string::npos);
}

TEST(CheckCommandTest, AFolderArgumentNamesTheFilesItsWay) {
  LeagueDir league;
  write_league(league);
  // The argument comes back unchanged in front of the file names, so the expected text repeats
  // ../league.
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
    // rfind with position 0 tests only the start of the text, so the rest of the usage may change
    // freely.
    EXPECT_EQ(run.console.rfind("usage: league-check [FOLDER]", 0), 0u) << help;
    EXPECT_EQ(run.exit_status, 0) << help;
  }
  // Status 2 sets a bad command line apart from status 1, a league with errors. The slash forms
  // join only on Windows, since elsewhere a leading slash begins a path.
  for (const char* bad : {"--fix", "-x", "-v", "one two", "missing_folder",
#ifdef _WIN32
                          "/x", "/help",
#endif
                          "--version=2"}) {
    const ToolRun run = league.check(bad);
    EXPECT_EQ(run.exit_status, 2) << bad;
    EXPECT_EQ(run.console, "") << bad;  // the usage goes to standard error
  }
}

}  // namespace
}  // namespace league::testing
