// The league's fixed file names and the messages that stop a run. The
// valuation prints the one it stops at; the checker reports each of them
// as an error, in the same words.
#ifndef LEAGUE_MESSAGES_MESSAGES_H_
#define LEAGUE_MESSAGES_MESSAGES_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "inputs/value_settings.h"

namespace league {

inline const std::string kTeamListFile = "teams.dir";
inline const std::string kSettingsFile = "value_settings.dat";

std::string team_list_missing();
// Names the settings file with an s after "value": league staff know the
// message by that text.
std::string settings_missing();
std::string settings_out_of_range(const std::string& line);
std::string roster_missing(const std::string& roster);
std::string roster_out_of_range(const std::string& roster,
                                const std::string& token);
std::string report_unreadable(const std::string& info_file);
std::string report_unwritable(const std::string& info_file);
std::string no_value_row(std::int32_t main_skill);
std::string saved_as_unicode(const std::string& file);
// What stopped a run that no other message covers (no memory, a fault of
// the system), in the words of the system's own error.
std::string unexpected_stop(const std::string& cause);
std::string saved_as_csv(const std::string& file, char separator);
std::string saved_with_old_mac_line_ends(const std::string& file);
// A number of value_settings.dat written with a point or a comma, or a
// line of it saved as CSV.
std::string settings_separated(const SeparatedNumber& number);

// The league's files by what they hold; each has its own form.
enum class LeagueFileKind { kTeamList, kSettings, kRoster, kReport };

// The message that stops a run at a file saved in a form that no reader of
// the league takes (Unicode, a spreadsheet's CSV, lines ended by CR alone),
// or an empty text for a file that may be read. Reading such a file as
// text would find no player and no note in it, and the run would replace
// a report with one that has lost every note. The team list is read right
// whatever separates its names, so only Unicode stops it.
std::string unusable_form(const std::string& file, std::string_view bytes,
                          LeagueFileKind kind);
std::string amount_out_of_range(const std::string& player);

}  // namespace league

#endif  // LEAGUE_MESSAGES_MESSAGES_H_
