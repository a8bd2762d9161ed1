#include "driver/run.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <vector>

#include "driver/files.h"
#include "driver/team_list.h"
#include "inputs/roster.h"
#include "inputs/value_settings.h"
#include "valuation/wage_value.h"

namespace league {

namespace {

const std::string kTeamListFile = "teams.dir";
const std::string kSettingsFile = "value_settings.dat";

// The message names the settings file with an s after "value"; league
// staff know it by that text.
const std::string kSettingsMissing =
    "ERROR!! Failed to open file values_settings.dat";

// What a step gives back: the message that ends the run, or an empty text
// to go on.
using StopMessage = std::string;

StopMessage load_team_list(std::vector<TeamEntry>& teams) {
  std::ifstream in;
  if (!open_for_reading(kTeamListFile, in)) {
    return "ERROR!! Failed to open file " + kTeamListFile;
  }
  teams = read_team_list(in);
  return {};
}

StopMessage load_value_settings(ValueSettings& settings) {
  std::ifstream in;
  if (!open_for_reading(kSettingsFile, in)) return kSettingsMissing;
  SettingsRead read = read_value_settings(in);
  if (!read.ok()) {
    return "ERROR!! Number out of range in " + kSettingsFile + ": " +
           read.out_of_range_line;
  }
  settings = std::move(read.settings);
  return {};
}

StopMessage load_roster(const TeamEntry& team,
                        std::vector<PlayerRecord>& players) {
  std::ifstream in;
  if (!open_for_reading(team.roster_file, in)) {
    return "ERROR!! Failed to open roster " + team.roster_file;
  }
  RosterRead read = read_roster(in, kMaxPlayers);
  if (!read.ok()) {
    return "ERROR!! Number out of range in roster " + team.roster_file +
           ": " + read.out_of_range_token;
  }
  players = std::move(read.players);
  return {};
}

// Values every player of the team, in roster order. A player whose row is
// missing or whose amounts do not fit stops the run.
StopMessage value_team(const std::vector<PlayerRecord>& players,
                       const ValueSettings& settings,
                       std::vector<PlayerValuation>& valuations) {
  valuations.clear();
  for (const PlayerRecord& player : players) {
    const PlayerValuation valuation = value_player(player, settings);
    switch (valuation.failure) {
      case ValuationFailure::kNone:
        break;
      case ValuationFailure::kNoValueRow:
        return "ERROR!! Failed to find the values settings for main skill- " +
               std::to_string(valuation.ranking.main_skill);
      case ValuationFailure::kAmountOutOfRange:
        return "ERROR!! Amount out of range for player " + player.name;
    }
    valuations.push_back(valuation);
  }
  return {};
}

}  // namespace

std::string run_league() {
  std::vector<TeamEntry> teams;
  if (StopMessage stop = load_team_list(teams); !stop.empty()) return stop;

  ValueSettings settings;
  if (StopMessage stop = load_value_settings(settings); !stop.empty()) {
    return stop;
  }

  std::vector<PlayerRecord> players;
  std::vector<PlayerValuation> valuations;
  for (const TeamEntry& team : teams) {
    if (StopMessage stop = load_roster(team, players); !stop.empty()) {
      return stop;
    }
    if (StopMessage stop = value_team(players, settings, valuations);
        !stop.empty()) {
      return stop;
    }
  }
  return "Complete";
}

void pause_and_exit(int status) {
  std::cout << "\nPress Enter." << std::flush;
  std::cin.get();
  std::exit(status);
}

void run_valuation() {
  std::cout << run_league();
  pause_and_exit(1);
}

}  // namespace league
