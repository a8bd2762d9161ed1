// The season as read from the kept runs' summaries alone, over a league
// held in memory.
#include "overview/season.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "files/memory_files.h"
#include "history/history.h"
#include "history/summary.h"

namespace league {
namespace {

struct KeptTeam {
  std::string report;
  std::vector<PlayerFigure> players;
};

// A kept run's folder in `files`: its summary of team lines, and, unless
// `players_file` is false, its players' file of team and player lines.
Generation kept_run(MemoryFiles& files, std::uint64_t number,
                    const std::string& day, const std::vector<KeptTeam>& teams,
                    bool players_file = true) {
  Generation generation;
  generation.number = number;
  generation.shown_time = day + " 10:00";
  generation.folder = "previous-reports/" +
                      generation_folder_name(number, generation.shown_time);
  const std::string header = summary_header(
      1798900800 + static_cast<std::int64_t>(number), generation.shown_time);
  std::string summary = header;
  std::string players = header;
  for (const KeptTeam& team : teams) {
    std::string lines;
    append_team_summary(lines, team.report, team.players);
    summary.append(lines, 0, lines.find('\n') + 1);
    players += lines;
  }
  files.files[generation.folder + "/" + std::string(kSummaryFile)] = summary;
  if (players_file) {
    files.files[generation.folder + "/" + std::string(kPlayersFile)] = players;
  }
  return generation;
}

constexpr std::int64_t kNo = kNoFigure;

TEST(SeasonTest, RunsComeInTheOrderGivenAndATeamMissingFromOneIsNoFigure) {
  MemoryFiles files;
  // Numbered out of the order in which they are given: the list's order,
  // oldest first, is the season's.
  const std::vector<Generation> generations = {
      kept_run(files, 9, "2027-01-01",
               {{"INFO_a", {{"x", 100, 10}, {"y", 200, 20}}},
                {"INFO_b", {{"z", 1000, 5}}}}),
      kept_run(files, 4, "2027-01-08", {{"INFO_a", {{"x", 150, 10}}}}),
      kept_run(files, 12, "2027-01-15",
               {{"INFO_b", {{"z", 900, 5}}},
                {"INFO_a", {{"x", 120, 11}, {"y", 210, 20}}},
                {"INFO_c", {{"w", 7, 1}}}}),
  };
  SeasonWanted wanted;
  wanted.team_reports = {"INFO_a", "INFO_b", ""};  // the third not asked
  const Season season = read_season(files, generations, wanted);

  ASSERT_EQ(season.runs.size(), 3u);
  const std::uint64_t numbers[] = {9, 4, 12};
  const std::int64_t values[] = {1300, 150, 1237};
  const std::int64_t wages[] = {35, 10, 37};
  const std::size_t teams[] = {2, 1, 3};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(season.runs[i].number, numbers[i]) << i;
    EXPECT_EQ(season.runs[i].shown_time, generations[i].shown_time) << i;
    EXPECT_EQ(season.runs[i].squad_value, values[i]) << i;
    EXPECT_EQ(season.runs[i].wage_bill, wages[i]) << i;
    EXPECT_EQ(season.runs[i].teams, teams[i]) << i;
  }
  ASSERT_EQ(season.team_values.size(), 3u);
  EXPECT_EQ(season.team_values[0], (std::vector<std::int64_t>{300, 150, 330}));
  EXPECT_EQ(season.team_values[1], (std::vector<std::int64_t>{1000, kNo, 900}));
  EXPECT_TRUE(season.team_values[2].empty());
}

// A kept run whose summary is missing, is not a summary, or is of another
// version is no point of the season, and what was read of it is taken
// back: the runs on either side keep their places.
TEST(SeasonTest, AGenerationWithoutASummaryIsNoPoint) {
  const std::vector<std::string> unusable = {
      "",                                           // no file at all
      "team 999 9 1 INFO_a\r\nplayer 999 9 x\r\n",  // no mark
      "#summary 2\r\n#run 0 2027-01-08 10:00\r\nteam 999 9 1 INFO_a\r\n",
  };
  for (const std::string& middle : unusable) {
    MemoryFiles files;
    std::vector<Generation> generations = {
        kept_run(files, 1, "2027-01-01", {{"INFO_a", {{"x", 100, 10}}}}),
        kept_run(files, 2, "2027-01-08", {{"INFO_a", {{"x", 999, 9}}}}),
        kept_run(files, 3, "2027-01-15", {{"INFO_a", {{"x", 300, 10}}}}),
    };
    const std::string summary =
        generations[1].folder + "/" + std::string(kSummaryFile);
    if (middle.empty()) {
      files.files.erase(summary);
    } else {
      files.files[summary] = middle;
    }
    SeasonWanted wanted;
    wanted.team_reports = {"INFO_a"};
    wanted.most_teams_with_players = 10;
    wanted.sections = {{"INFO_a", {"x"}}};
    const Season season = read_season(files, generations, wanted);
    ASSERT_EQ(season.runs.size(), 2u) << middle;
    EXPECT_EQ(season.runs[0].number, 1u);
    EXPECT_EQ(season.runs[1].number, 3u);
    EXPECT_EQ(season.runs[1].squad_value, 300);
    EXPECT_EQ(season.team_values[0], (std::vector<std::int64_t>{100, 300}))
        << middle;
    EXPECT_EQ(season.player_values[0][0], (std::vector<std::int64_t>{100, 300}))
        << middle;
  }
}

// Players' values come from the players' file, else from a summary that
// holds its player lines itself; a run that has neither, a player missing
// from a run and a player of no section are no figure; the first player
// of a name is the one read.
TEST(SeasonTest, PlayersComeFromTheirOwnFileWhereThereIsOne) {
  MemoryFiles files;
  std::vector<Generation> generations = {
      kept_run(files, 1, "2027-01-01",
               {{"INFO_a", {{"x", 100, 1}, {"y", 200, 1}, {"x", 5, 1}}},
                {"INFO_b", {{"z", 50, 1}}}}),
      // No players' file, but a summary that holds its players' lines.
      kept_run(files, 2, "2027-01-08",
               {{"INFO_a", {{"y", 210, 1}, {"x", 110, 1}}}}, false),
      // No players' file and a summary of team lines alone.
      kept_run(files, 3, "2027-01-15", {{"INFO_a", {{"x", 120, 1}}}}, false),
      kept_run(files, 4, "2027-01-22", {{"INFO_a", {{"y", 230, 1}}}}),
  };
  std::string with_players = summary_header(0, "2027-01-08 10:00");
  append_team_summary(with_players, "INFO_a", {{"y", 210, 1}, {"x", 110, 1}});
  files.files[generations[1].folder + "/" + std::string(kSummaryFile)] =
      with_players;

  SeasonWanted wanted;
  wanted.team_reports = {"INFO_a", "INFO_b"};
  wanted.most_teams_with_players = 2;
  wanted.sections = {{"INFO_a", {"x", "y", "gone"}}};
  const Season season = read_season(files, generations, wanted);
  ASSERT_EQ(season.runs.size(), 4u);
  ASSERT_EQ(season.player_values.size(), 1u);
  ASSERT_EQ(season.player_values[0].size(), 3u);
  EXPECT_EQ(season.player_values[0][0],
            (std::vector<std::int64_t>{100, 110, kNo, kNo}));
  EXPECT_EQ(season.player_values[0][1],
            (std::vector<std::int64_t>{200, 210, kNo, 230}));
  EXPECT_EQ(season.player_values[0][2],
            (std::vector<std::int64_t>{kNo, kNo, kNo, kNo}));

  // A league larger than the page reads players for: the teams' figures
  // alone.
  wanted.most_teams_with_players = 1;
  const Season large = read_season(files, generations, wanted);
  EXPECT_EQ(large.team_values[0],
            (std::vector<std::int64_t>{305, 320, 120, 230}));
  EXPECT_EQ(large.player_values[0][1],
            (std::vector<std::int64_t>{kNo, kNo, kNo, kNo}));
}

}  // namespace
}  // namespace league
