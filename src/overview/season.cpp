#include "overview/season.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <unordered_map>

#include "files/path.h"
#include "inputs/value_settings.h"
#include "messages/messages.h"
#include "textfile/ascii.h"

namespace league {

namespace {

// The pieces a summary is read in.
constexpr std::size_t kPiece = std::size_t{1} << 20;

}  // namespace

bool feed_file(LeagueFiles& files, const std::string& name,
               SummaryReader& reader) {
  const Path path = file_path(name);
  Path leads_to;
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

namespace {

// Where each report and player asked for stands in what the season holds.
class SeasonIndex {
 public:
  explicit SeasonIndex(const SeasonWanted& wanted) : wanted_(wanted) {
    for (std::size_t i = 0; i < wanted.team_reports.size(); ++i) {
      if (!wanted.team_reports[i].empty()) {
        team_of_report_.emplace(wanted.team_reports[i], i);
      }
    }
    // Each section's players by name, the first of a name.
    player_of_.resize(wanted.sections.size());
    for (std::size_t i = 0; i < wanted.sections.size(); ++i) {
      section_of_report_.emplace(wanted.sections[i].report, i);
      const std::vector<std::string>& players = wanted.sections[i].players;
      for (std::size_t p = 0; p < players.size(); ++p) {
        player_of_[i].emplace(players[p], p);
      }
    }
  }

  // The team asked for whose report this is, or none.
  std::optional<std::size_t> team(std::string_view report) const {
    const auto found = team_of_report_.find(report);
    if (found == team_of_report_.end()) return std::nullopt;
    return found->second;
  }
  std::optional<std::size_t> section(std::string_view report) const {
    const auto found = section_of_report_.find(report);
    if (found == section_of_report_.end()) return std::nullopt;
    return found->second;
  }
  std::optional<std::size_t> player(std::size_t section,
                                    std::string_view name) const {
    const auto found = player_of_[section].find(name);
    if (found == player_of_[section].end()) return std::nullopt;
    return found->second;
  }
  // Players are read where sections are asked for and the league is small
  // enough.
  bool wants_players() const {
    return !section_of_report_.empty() &&
           wanted_.team_reports.size() <= wanted_.most_teams_with_players;
  }

 private:
  const SeasonWanted& wanted_;
  std::unordered_map<std::string_view, std::size_t> team_of_report_;
  std::unordered_map<std::string_view, std::size_t> section_of_report_;
  std::vector<std::unordered_map<std::string_view, std::size_t>> player_of_;
};

// A figure of run `at`, the runs before it without one where they had none.
std::int64_t& figure_of_run(std::vector<std::int64_t>& values, std::size_t at) {
  values.resize(at + 1, kNoFigure);
  return values[at];
}

// Reads one kept run's summary (and its players' file, where they are
// wanted) into `season` as its run number `at`: false when it has no
// summary, and then what was read of it stays in `season`'s figures, to
// be taken back.
bool read_run(LeagueFiles& files, const Generation& generation,
              const SeasonIndex& index, std::size_t at, Season& season,
              SeasonRun& run) {
  SummaryReader reader([&](const SummaryTeam& team) {
    run.squad_value += team.squad_value;
    run.wage_bill += team.wage_bill;
    ++run.teams;
    if (const auto found = index.team(team.report_name)) {
      figure_of_run(season.team_values[*found], at) = team.squad_value;
    }
  });
  const std::string summary =
      generation.folder + "/" + std::string(kSummaryFile);
  const bool read = feed_file(files, summary, reader);
  const SummaryHead head = reader.finish();
  if (!read || !head.is_summary) return false;
  if (!index.wants_players()) return true;
  // The players' file, a line a player of every team, only where every
  // team has a section: a large league's would be read for a few.
  SummaryReader players_reader(
      [&](const SummaryTeam& team) {
        const auto section = index.section(team.report_name);
        if (!section) return;
        for (const SummaryPlayer& player : team.player_lines) {
          const auto found = index.player(*section, player.name);
          if (!found) continue;
          std::int64_t& value =
              figure_of_run(season.player_values[*section][*found], at);
          if (value == kNoFigure) value = player.value;
        }
      },
      [&index](std::string_view report) {
        return index.section(report).has_value();
      });
  // A summary that holds its players' lines itself serves for both.
  const std::string players =
      generation.folder + "/" + std::string(kPlayersFile);
  feed_file(files,
            files.entry_kind(players) == EntryKind::kNone ? summary : players,
            players_reader);
  players_reader.finish();
  return true;
}

// Every figure cut to `runs` runs, those without one made kNoFigure.
void fit_to_runs(std::vector<std::int64_t>& values, std::size_t runs) {
  values.resize(runs, kNoFigure);
}

}  // namespace

Season read_season(LeagueFiles& files,
                   const std::vector<Generation>& generations,
                   const SeasonWanted& wanted) {
  const SeasonIndex index(wanted);
  Season season;
  season.team_values.resize(wanted.team_reports.size());
  season.player_values.resize(wanted.sections.size());
  for (std::size_t i = 0; i < wanted.sections.size(); ++i) {
    season.player_values[i].resize(wanted.sections[i].players.size());
  }
  for (const Generation& generation : generations) {
    const std::size_t at = season.runs.size();
    SeasonRun run;
    if (!read_run(files, generation, index, at, season, run)) {
      // A run without its summary is no point of the season; what the
      // reader handed on of it is taken back.
      for (auto& values : season.team_values) {
        values.resize(std::min(values.size(), at));
      }
      for (auto& section : season.player_values) {
        for (auto& values : section) values.resize(std::min(values.size(), at));
      }
      continue;
    }
    run.number = generation.number;
    run.shown_time = generation.shown_time;
    season.runs.push_back(std::move(run));
  }
  const std::size_t runs = season.runs.size();
  for (std::size_t i = 0; i < season.team_values.size(); ++i) {
    if (!wanted.team_reports[i].empty())
      fit_to_runs(season.team_values[i], runs);
  }
  for (auto& section : season.player_values) {
    for (auto& values : section) fit_to_runs(values, runs);
  }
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
