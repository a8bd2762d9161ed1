// The run's own work on one team, without the file system: reading a
// roster, reading a previous report's notes, and valuing and composing a
// report, on a team of 50 players laid out as the benchmark's leagues are.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "inputs/roster.h"
#include "inputs/value_settings.h"
#include "report/info_report.h"
#include "valuation/wage_value.h"

namespace league {
namespace {

// Each cell follows from the player's number, so the text is the same on every run while the
// skills vary from line to line: for i = 8 the age is 25, St 1, Tk 14, Ps 13 and Sh 12.
std::string roster_text() {
  std::string text =
      "Name          Age  Nat  St  Tk  Ps  Sh  Ag  KAb  TAb  PAb  SAb Gam Sav "
      "Ktk Kps Sht Gls Ass  DP Inj Sus\r\n" +
      std::string(96, '-') + "\r\n";
  for (int i = 0; i < 50; ++i) {
    // The fields add up to 102 characters, in line with the header's columns, and CR LF makes 104,
    // so the line fits. A wider cell would push the later ones out from under their headings.
    char line[200];
    std::snprintf(line, sizeof line,
                  "Player_%-6d %3d  eng %3d %3d %3d %3d %3d %4d %4d %4d %4d "
                  "%3d %3d %3d %3d %3d %3d %3d %3d %3d %3d\r\n",
                  i, 17 + i % 20, i % 7 == 0 ? 15 : 1, 6 + i % 15, 5 + i % 13,
                  4 + i % 11, 10, 100, 200, 150, 120, i, 0, 3, 4, 5, 1, 2, 7,
                  i % 9 == 0 ? 1 : 0, 0);
    text += line;
  }
  return text;
}

std::string settings_text() {
  std::string text =
      "Settings\r\nKey Number\r\nSecond_Skill 300\r\n"
      "Third_Skill 150\r\n";
  for (int age : {17, 18, 19, 21, 23, 24, 25, 26, 27, 28, 29, 31, 32, 33, 34,
                  35, 36, 37, 38}) {
    text +=
        std::to_string(age) + " " + std::to_string(1200 - age * 10) + "\r\n";
  }
  text += "VALUES\r\nSkill Val16 Val20 Val22 Val30 Wage\r\n-----\r\n";
  // Rows 1 to 30 cover the skills that roster_text() gives, whose highest is 20 (Tk when i % 15 is
  // 14).
  for (int skill = 1; skill <= 30; ++skill) {
    text += std::to_string(skill) + " " + std::to_string(skill * 25) + " " +
            std::to_string(skill * 40) + " " + std::to_string(skill * 50) +
            " " + std::to_string(skill * 30) + " " +
            std::to_string(skill * skill * 20 + 200) + "\r\n";
  }
  return text;
}

// valuations[i] belongs to players[i].
struct Team {
  std::vector<PlayerRecord> players;
  ValueSettings settings;
  std::vector<PlayerValuation> valuations;
  std::string previous_report;
};

Team make_team() {
  Team team;
  team.players = read_roster(roster_text(), kMaxPlayers).players;
  team.settings = read_value_settings(settings_text()).settings;
  for (const PlayerRecord& player : team.players) {
    team.valuations.push_back(value_player(player, team.settings));
  }
  compose_info_report(team.players, team.valuations, {}, team.previous_report);
  std::size_t note = 0;
  // Only an N/A that ends a line becomes a note. The search goes on from the replaced place, and
  // since "note_0" holds no N/A, it moves forward and ends.
  for (std::size_t at = team.previous_report.find("N/A\r\n");
       at != std::string::npos; at = team.previous_report.find("N/A\r\n", at)) {
    team.previous_report.replace(at, 3, "note_" + std::to_string(note++));
  }
  return team;
}

// The text is built before the loop, so only the reading is timed; DoNotOptimize keeps the
// compiler from dropping a result that nothing uses.
void BM_ReadRoster(benchmark::State& state) {
  const std::string text = roster_text();
  for (auto _ : state) {
    benchmark::DoNotOptimize(read_roster(text, kMaxPlayers));
  }
}
BENCHMARK(BM_ReadRoster);

void BM_ReadPreviousReport(benchmark::State& state) {
  const Team team = make_team();
  for (auto _ : state) {
    benchmark::DoNotOptimize(read_info_notes(team.previous_report, kMaxNotes));
  }
}
BENCHMARK(BM_ReadPreviousReport);

// The valuations and the report live outside the loop: clear() keeps the vector's memory, so later
// rounds don't pay for growing it again.
void BM_ValueAndComposeReport(benchmark::State& state) {
  const Team team = make_team();
  const std::vector<InfoRecord> notes =
      read_info_notes(team.previous_report, kMaxNotes);
  std::vector<PlayerValuation> valuations;
  std::string report;
  for (auto _ : state) {
    valuations.clear();
    for (const PlayerRecord& player : team.players) {
      valuations.push_back(value_player(player, team.settings));
    }
    compose_info_report(team.players, valuations, notes, report);
    benchmark::DoNotOptimize(report.data());
  }
}
BENCHMARK(BM_ValueAndComposeReport);

}  // namespace
}  // namespace league

BENCHMARK_MAIN();
