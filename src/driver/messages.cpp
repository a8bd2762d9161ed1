/*
 * Builds the error texts and returns them without printing. The preparation code takes an empty
 * string to mean success, so a message must never be empty.
 */
#include "driver/messages.h"

namespace league {

std::string team_list_missing() {
  return "ERROR!! Failed to open file " + kTeamListFile;
}

std::string settings_missing() {
  return "ERROR!! Failed to open file values_settings.dat";
}

std::string settings_out_of_range(const std::string& line) {
  return "ERROR!! Number out of range in " + kSettingsFile + ": " + line;
}

// load_roster() returns this for every result but kOpened, so an unreadable roster is reported
// like a missing one.
std::string roster_missing(const std::string& roster) {
  return "ERROR!! Failed to open roster " + roster;
}

std::string roster_out_of_range(const std::string& roster,
                                const std::string& token) {
  return "ERROR!! Number out of range in roster " + roster + ": " + token;
}

// For load_previous_notes(), a missing report is no error and simply gives no notes.
std::string report_unreadable(const std::string& info_file) {
  return "ERROR!! Failed to read report " + info_file;
}

std::string report_unwritable(const std::string& info_file) {
  return "ERROR!! Failed to write report " + info_file;
}

// A main_skill of 7 ends the text in "skill- 7".
std::string no_value_row(std::int32_t main_skill) {
  return "ERROR!! Failed to find the values settings for main skill- " +
         std::to_string(main_skill);
}

std::string amount_out_of_range(const std::string& player) {
  return "ERROR!! Amount out of range for player " + player;
}

}  // namespace league
