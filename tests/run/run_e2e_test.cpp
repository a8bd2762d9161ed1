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
#include <vector>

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

// A league's files, the message a run of it ends with, and the reports it
// writes before that; every other file stays as it was.
struct RunEnd {
  const char* what;
  FileMap files;  // a name ending in '/' is made a folder of that name
  std::string message;
  FileMap written = {};  // each report, with a text that it holds
};

// `roster` with its first ` 24 ` (the first player's age) replaced.
std::string with_age(std::string roster, const std::string& age) {
  roster.replace(roster.find(" 24 "), 4, " " + age + " ");
  return roster;
}

std::vector<RunEnd> run_ends() {
  const std::string settings = settings_file();
  const std::string lions = roster_file({{"Ana"}});
  return {
      {"no file at all", {}, kTeamsMissing},
      {"no team list, the other files there",
       {{"value_settings.dat", settings}, {"lions", lions}},
       kTeamsMissing},
      {"a team list that is a folder",
       {{"teams.dir/", ""}, {"value_settings.dat", settings}},
       kTeamsMissing},
      {"an empty team list without the settings",
       {{"teams.dir", "\r\n"}},
       kSettingsMissing},
      {"an empty team list with the settings",
       {{"teams.dir", "\r\n"}, {"value_settings.dat", settings}},
       "Complete"},
      {"a missing roster",
       {{"teams.dir", "lions\r\ntigers bears\r\n"},
        {"value_settings.dat", settings},
        {"lions", lions},
        {"bears", roster_file({{"Bo"}})},
        {"INFO_bears", "kept as it was\r\n"}},
       "ERROR!! Failed to open roster tigers",
       {{"INFO_lions", "Ana "}}},
      {"a roster that is a folder",
       {{"teams.dir", "lions\r\ntigers bears\r\n"},
        {"value_settings.dat", settings},
        {"lions", lions},
        {"tigers/", ""},
        {"bears", roster_file({{"Bo"}})},
        {"INFO_bears", "kept as it was\r\n"}},
       "ERROR!! Failed to open roster tigers",
       {{"INFO_lions", "Ana "}}},
      {"a complete run",
       {{"teams.dir", "lions\ttigers\r\n"},
        {"value_settings.dat", settings},
        {"lions", roster_file({{"Ana"}, {"Bea"}})},
        {"tigers", roster_file({})}},
       "Complete",
       {{"INFO_lions", "Bea "}, {"INFO_tigers", "Name "}}},
      {"a number of the settings out of range",
       {{"teams.dir", "lions"},
        {"value_settings.dat", settings + "31 1 2 3 4 5000000000\r\n"},
        {"lions", roster_file({{"Ana", 2147483647}})}},
       "ERROR!! Number out of range in value_settings.dat: "
       "31 1 2 3 4 5000000000"},
      {"a number of a roster out of range",
       {{"teams.dir", "lions"},
        {"value_settings.dat", settings},
        {"lions", with_age(lions, "3000000000")}},
       "ERROR!! Number out of range in roster lions: 3000000000"},
      {"a main skill without a value row",
       {{"teams.dir", "lions tigers"},
        {"value_settings.dat", settings_file(1, 20)},
        {"lions", lions},
        {"tigers", roster_file({{"Bo"}, {"Cy", 24, 1, 3, 21, 4}})}},
       "ERROR!! Failed to find the values settings for main skill- 21",
       {{"INFO_lions", "Ana "}}},
      {"a negative main skill without a value row",
       {{"teams.dir", "lions tigers"},
        {"value_settings.dat", settings_file(1, 20)},
        {"lions", lions},
        {"tigers", roster_file({{"Bo", 24, -7, -5, -9, -6}})}},
       "ERROR!! Failed to find the values settings for main skill- -5",
       {{"INFO_lions", "Ana "}}},
      {"an amount beyond 32 bits",
       {{"teams.dir", "lions"},
        {"value_settings.dat",
         settings_file(1, 20) + "   21 9000000 1 1 1 1\r\n"},
        {"lions", roster_file({{"Ana"}, {"Big_Money", 16, 1, 21, 3, 3}})}},
       "ERROR!! Amount out of range for player Big_Money"},
  };
}

// The teams before a stop have their new report; the files of the team
// that stops the run and of those after it stay as they were.
TEST(RunTest, EachLeagueEndsWithItsMessage) {
  for (const RunEnd& end : run_ends()) {
    SCOPED_TRACE(end.what);
    LeagueDir league;
    for (const auto& [name, bytes] : end.files) {
      if (name.ends_with('/')) {
        std::filesystem::create_directory(league.path() / name);
      } else {
        league.write(name, bytes);
      }
    }
    FileMap expected = league.files();
    const ToolRun run = league.run();
    EXPECT_EQ(run.console, console_after(end.message));
    EXPECT_EQ(run.exit_status, 1);
    const FileMap after = league.files();
    for (const auto& [report, text] : end.written) {
      const auto written = after.find(report);
      ASSERT_NE(written, after.end()) << report;
      EXPECT_NE(written->second.find(text), std::string::npos) << report;
      expected[report] = written->second;
    }
    EXPECT_EQ(after, expected);
  }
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
