// Runs the built tool in a fresh league folder and checks what it prints,
// its exit status and every file it leaves.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include "support/fixtures.h"
#include "support/league_dir.h"

namespace league::testing {
namespace {

const std::string kTeamsMissing = "ERROR!! Failed to open file teams.dir";
const std::string kSettingsMissing =
    "ERROR!! Failed to open file values_settings.dat";

void expect_run_ends_with(const LeagueDir& league, const std::string& message) {
  const ToolRun run = league.run();
  EXPECT_EQ(run.console, console_after(message));
  EXPECT_EQ(run.exit_status, 1);
}

TEST(RunTest, WithoutTeamListItStopsBeforeReadingAnythingElse) {
  LeagueDir league;
  expect_run_ends_with(league, kTeamsMissing);
  EXPECT_TRUE(league.files().empty());

  league.write("value_settings.dat", settings_file());
  league.write("lions", roster_file({{"Ana"}}));
  const FileMap before = league.files();
  expect_run_ends_with(league, kTeamsMissing);
  EXPECT_EQ(league.files(), before);
}

TEST(RunTest, ATeamListThatIsAFolderCannotBeOpened) {
  LeagueDir league;
  std::filesystem::create_directory(league.path() / "teams.dir");
  league.write("value_settings.dat", settings_file());
  expect_run_ends_with(league, kTeamsMissing);
}

TEST(RunTest, AnEmptyTeamListStillNeedsTheSettings) {
  LeagueDir league;
  league.write("teams.dir", "\r\n");
  expect_run_ends_with(league, kSettingsMissing);
  league.write("value_settings.dat", settings_file());
  expect_run_ends_with(league, "Complete");
  EXPECT_EQ(league.files().size(), 2u);
}

TEST(RunTest, AMissingRosterStopsTheRunAtThatTeam) {
  LeagueDir league;
  league.write("teams.dir", "lions\r\ntigers bears\r\n");
  league.write("value_settings.dat", settings_file());
  league.write("lions", roster_file({{"Ana"}}));
  league.write("bears", roster_file({{"Bo"}}));
  league.write("INFO_bears", "kept as it was\r\n");
  expect_run_ends_with(league, "ERROR!! Failed to open roster tigers");
  // The teams before it have their new report; those after it are untouched.
  EXPECT_NE(league.read("INFO_lions").find("Ana "), std::string::npos);
  EXPECT_EQ(league.read("INFO_bears"), "kept as it was\r\n");
  EXPECT_FALSE(league.exists("INFO_tigers"));

  std::filesystem::create_directory(league.path() / "tigers");
  expect_run_ends_with(league, "ERROR!! Failed to open roster tigers");
}

TEST(RunTest, ACompleteRunSaysSo) {
  LeagueDir league;
  league.write("teams.dir", "lions\ttigers\r\n");
  league.write("value_settings.dat", settings_file());
  league.write("lions", roster_file({{"Ana"}, {"Bea"}}));
  league.write("tigers", roster_file({}));
  expect_run_ends_with(league, "Complete");
}

TEST(RunTest, NumbersOutOfRangeStopTheRunWithTheirSource) {
  LeagueDir league;
  league.write("teams.dir", "lions");
  league.write("value_settings.dat",
               settings_file() + "31 1 2 3 4 5000000000\r\n");
  league.write("lions", roster_file({{"Ana", 2147483647}}));
  expect_run_ends_with(league,
                       "ERROR!! Number out of range in value_settings.dat: "
                       "31 1 2 3 4 5000000000");

  league.write("value_settings.dat", settings_file());
  std::string roster = roster_file({{"Ana"}});
  roster.replace(roster.find(" 24 "), 4, " 3000000000 ");
  league.write("lions", roster);
  expect_run_ends_with(
      league, "ERROR!! Number out of range in roster lions: 3000000000");
}

TEST(RunTest, APlayerWithoutAValueRowStopsTheRun) {
  LeagueDir league;
  league.write("teams.dir", "lions tigers");
  league.write("value_settings.dat", settings_file(1, 20));
  league.write("lions", roster_file({{"Ana"}}));
  league.write("tigers", roster_file({{"Bo"}, {"Cy", 24, 1, 3, 21, 4}}));
  expect_run_ends_with(
      league, "ERROR!! Failed to find the values settings for main skill- 21");

  league.write("tigers", roster_file({{"Bo", 24, -7, -5, -9, -6}}));
  expect_run_ends_with(
      league, "ERROR!! Failed to find the values settings for main skill- -5");
}

TEST(RunTest, AnAmountBeyond32BitsStopsTheRun) {
  LeagueDir league;
  league.write("teams.dir", "lions");
  league.write("value_settings.dat",
               settings_file(1, 20) + "   21 9000000 1 1 1 1\r\n");
  league.write("lions", roster_file({{"Ana"}, {"Big_Money", 16, 1, 21, 3, 3}}));
  expect_run_ends_with(league,
                       "ERROR!! Amount out of range for player Big_Money");
}

#ifndef _WIN32
// The pause waits for Enter: with standard input an open pipe, the tool
// is still there after "Press Enter.", and ends once a byte arrives.
TEST(RunTest, ThePauseWaitsForOneCharacter) {
  LeagueDir league;
  league.write("teams.dir", "\r\n");
  league.write("value_settings.dat", settings_file());
  const std::filesystem::path out = league.path() / ".." / "paused.out";
  const std::filesystem::path ended = league.path() / ".." / "ended";
  const std::string command = "cd '" + league.path().string() + "' && '" +
                              tool_executable() + "' > '" + out.string() +
                              "'; touch '" + ended.string() + "'";
  FILE* input = popen(command.c_str(), "w");
  ASSERT_NE(input, nullptr);
  // Until the prompt shows, then a while longer.
  for (int wait = 0; wait < 500; ++wait) {
    std::ifstream shown(out);
    const std::string text{std::istreambuf_iterator<char>(shown), {}};
    if (text.find("Press Enter.") != std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(std::filesystem::exists(ended)) << "it did not wait";
  std::fputc('\n', input);
  const int status = pclose(input);
  EXPECT_TRUE(std::filesystem::exists(ended));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::ifstream shown(out);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(shown), {}),
            console_after("Complete"));
}
#endif

}  // namespace
}  // namespace league::testing
