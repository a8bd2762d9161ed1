#include "overview/season.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <unordered_map>

#include "inputs/value_settings.h"
#include "messages/messages.h"
#include "textfile/ascii.h"

namespace league {

namespace {

namespace fs = std::filesystem;

// The pieces a summary is read in.
constexpr std::size_t kPiece = std::size_t{1} << 20;

}  // namespace

bool feed_file(LeagueFiles& files, const std::string& name,
               SummaryReader& reader) {
  const fs::path path = file_path(name);
  fs::path leads_to;
  if (files.read_link(path, leads_to)) return false;
  FileHandle handle = kNoFile;
  std::uint64_t size = 0;
  if (files.open_regular(path, handle, size) != OpenResult::kOpened) {
    return false;
  }
  std::string piece(kPiece, '\0');
  bool whole = true;
  for (;;) {
    const std::int64_t read = files.read_some(handle, piece.data(), kPiece);
    if (read < 0) whole = false;
    if (read <= 0) break;
    reader.feed(std::string_view(piece.data(), static_cast<std::size_t>(read)));
  }
  files.close_file(handle);
  return whole;
}

Season read_season(LeagueFiles& files,
                   const std::vector<Generation>& generations,
                   const SeasonWanted& wanted) {
  Season season;
  std::unordered_map<std::string_view, std::size_t> team_of_report;
  for (std::size_t i = 0; i < wanted.team_reports.size(); ++i) {
    if (!wanted.team_reports[i].empty()) {
      team_of_report.emplace(wanted.team_reports[i], i);
    }
  }
  std::unordered_map<std::string_view, std::size_t> section_of_report;
  // Each section's players by name, the first of a name.
  std::vector<std::unordered_map<std::string_view, std::size_t>> player_of(
      wanted.sections.size());
  for (std::size_t i = 0; i < wanted.sections.size(); ++i) {
    section_of_report.emplace(wanted.sections[i].report, i);
    const std::vector<std::string>& players = wanted.sections[i].players;
    for (std::size_t p = 0; p < players.size(); ++p) {
      player_of[i].emplace(players[p], p);
    }
  }
  std::vector<std::vector<std::int64_t>> team_values(
      wanted.team_reports.size());
  std::vector<std::vector<std::vector<std::int64_t>>> player_values(
      wanted.sections.size());
  for (std::size_t i = 0; i < wanted.sections.size(); ++i) {
    player_values[i].resize(wanted.sections[i].players.size());
  }
  for (const Generation& generation : generations) {
    SeasonRun run;
    const std::size_t at = season.runs.size();
    const auto extend = [at](std::vector<std::int64_t>& values) {
      values.resize(at + 1, kNoFigure);
    };
    SummaryReader reader([&](const SummaryTeam& team) {
      run.squad_value += team.squad_value;
      run.wage_bill += team.wage_bill;
      ++run.teams;
      if (const auto found = team_of_report.find(team.report_name);
          found != team_of_report.end()) {
        std::vector<std::int64_t>& values = team_values[found->second];
        extend(values);
        values[at] = team.squad_value;
      }
    });
    // The players' file, a line a player of every team, only where every
    // team has a section: a large league's would be read for a few.
    SummaryReader players_reader(
        [&](const SummaryTeam& team) {
          const auto section = section_of_report.find(team.report_name);
          if (section == section_of_report.end()) return;
          const auto& players = player_of[section->second];
          for (const SummaryPlayer& player : team.player_lines) {
            const auto found = players.find(player.name);
            if (found == players.end()) continue;
            std::vector<std::int64_t>& values =
                player_values[section->second][found->second];
            extend(values);
            if (values[at] == kNoFigure) values[at] = player.value;
          }
        },
        [&section_of_report](std::string_view report) {
          return section_of_report.contains(report);
        });
    const bool read = feed_file(
        files, generation.folder + "/" + std::string(kSummaryFile), reader);
    const SummaryHead head = reader.finish();
    if (read && head.is_summary && !section_of_report.empty() &&
        wanted.team_reports.size() <= wanted.most_teams_with_players) {
      // A summary that holds its players' lines itself serves for both.
      const std::string players =
          generation.folder + "/" + std::string(kPlayersFile);
      feed_file(files,
                files.entry_kind(players) == EntryKind::kNone
                    ? generation.folder + "/" + std::string(kSummaryFile)
                    : players,
                players_reader);
      players_reader.finish();
    }
    if (!read || !head.is_summary) {
      // A run without its summary is no point of the season; what the
      // reader handed on of it is taken back.
      for (auto& values : team_values)
        values.resize(std::min(values.size(), at));
      for (auto& section : player_values) {
        for (auto& values : section) values.resize(std::min(values.size(), at));
      }
      continue;
    }
    run.number = generation.number;
    run.shown_time = generation.shown_time;
    season.runs.push_back(std::move(run));
  }
  const std::size_t runs = season.runs.size();
  for (std::size_t i = 0; i < team_values.size(); ++i) {
    if (!wanted.team_reports[i].empty()) team_values[i].resize(runs, kNoFigure);
  }
  for (auto& section : player_values) {
    for (auto& values : section) values.resize(runs, kNoFigure);
  }
  season.team_values = std::move(team_values);
  season.player_values = std::move(player_values);
  return season;
}

std::vector<const SettingChange*> causes_of(
    const SweepingChange& change, const std::vector<SettingChange>& settings) {
  std::vector<const SettingChange*> own;
  std::vector<const SettingChange*> reaching;
  std::vector<const SettingChange*> every;
  for (const SettingChange& setting : settings) {
    every.push_back(&setting);
    if (change.whole_league) continue;
    const bool is_own =
        (change.age != 0 && setting.age == change.age) ||
        (change.main_skill >= 0 && setting.main_skill == change.main_skill &&
         setting.age == 0 && !setting.skill_factor);
    if (is_own) own.push_back(&setting);
    const bool other_age = setting.age != 0 && setting.age != change.age;
    const bool other_row = setting.age == 0 && !setting.skill_factor &&
                           change.main_skill >= 0 &&
                           setting.main_skill != change.main_skill;
    const bool age_key_for_skill = setting.age != 0 && change.main_skill >= 0;
    if (!other_age && !other_row && !age_key_for_skill) {
      reaching.push_back(&setting);
    }
  }
  if (!own.empty()) return own;
  if (!reaching.empty()) return reaching;
  return every;
}

}  // namespace league
