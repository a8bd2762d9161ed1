// Runs that fail on the way or are killed from outside: no report, and no
// note typed into one, is ever lost or left half-written.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>

#include "support/fixtures.h"
#include "support/league_dir.h"

namespace league::testing {
namespace {

namespace fs = std::filesystem;

#ifndef _WIN32
// Writes a league of `teams` teams of 50 players each.
std::string write_league(const LeagueDir& league, int teams) {
  std::string team_list;
  std::mt19937 random(7);
  for (int team = 0; team < teams; ++team) {
    const std::string roster = "team" + std::to_string(team);
    std::vector<PlayerSpec> players;
    for (int i = 0; i < 50; ++i) {
      const int skill = 5 + static_cast<int>(random() % 15);
      players.push_back({"P" + std::to_string(team) + "_" + std::to_string(i),
                         16 + static_cast<int>(random() % 23), 1, skill,
                         skill - 2, skill - 3});
    }
    league.write(roster, roster_file(players));
    team_list += roster + "\r\n";
  }
  league.write("teams.dir", team_list);
  return team_list;
}

// Puts a note of its own in place of every player's "N/A".
std::string with_notes(std::string report) {
  int note = 0;
  for (std::size_t at = report.find("N/A\r\n"); at != std::string::npos;
       at = report.find("N/A\r\n", at)) {
    report.replace(at, 3, "note" + std::to_string(note++));
  }
  return report;
}

bool is_report(const std::string& name) { return name.rfind("INFO_", 0) == 0; }

TEST(FaultTest, AKilledRunLeavesEveryReportOldOrCompleteNew) {
  constexpr int kTeams = 150;
  LeagueDir league;
  write_league(league, kTeams);

  // The old reports: other settings' values, a note on every line.
  std::string old_settings = settings_file();
  old_settings.replace(old_settings.find("300"), 3, "450");
  league.write("value_settings.dat", old_settings);
  ASSERT_EQ(league.run().console, console_after("Complete"));
  FileMap old_reports;
  for (const auto& [name, bytes] : league.files()) {
    if (is_report(name)) old_reports[name] = with_notes(bytes);
  }
  ASSERT_EQ(old_reports.size(), static_cast<std::size_t>(kTeams));

  // The new reports, from a run that nothing interrupts.
  league.write("value_settings.dat", settings_file());
  for (const auto& [name, bytes] : old_reports) league.write(name, bytes);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(league.run().console, console_after("Complete"));
  const auto full_run = std::chrono::steady_clock::now() - start;
  FileMap new_reports;
  for (const auto& [name, bytes] : league.files()) {
    if (is_report(name)) new_reports[name] = bytes;
  }
  for (const auto& [name, bytes] : new_reports) {
    ASSERT_NE(bytes, old_reports[name]);
    ASSERT_NE(bytes.find("note"), std::string::npos) << name;
  }

  const double full_seconds = std::chrono::duration<double>(full_run).count();
  std::mt19937 random(2026);
  std::uniform_real_distribution<double> moment(0.0, 1.2 * full_seconds);
  int killed_midway = 0;
  for (int attempt = 0; attempt < 40; ++attempt) {
    for (const auto& [name, bytes] : old_reports) league.write(name, bytes);
    const std::string kill_after = std::to_string(moment(random));
    const ToolRun run = league.run("timeout -s KILL " + kill_after);
    int replaced = 0;
    for (const auto& [name, bytes] : league.files()) {
      if (!is_report(name)) continue;
      if (bytes == new_reports[name]) {
        ++replaced;
      } else {
        ASSERT_EQ(bytes, old_reports[name]) << name << " after " << kill_after;
      }
    }
    // A run that was not killed replaced every report.
    if (run.exit_status == 1) {
      EXPECT_EQ(replaced, kTeams);
    }
    if (replaced > 0 && replaced < kTeams) ++killed_midway;
  }
  EXPECT_GT(killed_midway, 0);

  // Temporary files that a killed run left behind do not get in the way.
  for (const auto& [name, bytes] : old_reports) league.write(name, bytes);
  ASSERT_EQ(league.run().console, console_after("Complete"));
  for (const auto& [name, bytes] : new_reports) {
    EXPECT_EQ(league.read(name), bytes);
  }
}
#endif

}  // namespace
}  // namespace league::testing
