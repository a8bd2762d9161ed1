// The league's fixed file names and the messages that stop a run. The
// valuation prints the one it stops at; the checker reports each of them
// as an error, in the same words.
#ifndef LEAGUE_MESSAGES_MESSAGES_H_
#define LEAGUE_MESSAGES_MESSAGES_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "files/files.h"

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

// What a tool says, on a line of its own, when another run holds the
// league folder and it waits for it.
inline const std::string kWaitingForOtherRun =
    "Waiting for the other run in this folder to end...";
// The message that stops a tool which cannot lock the league folder.
std::string lock_refused(LockFailure failure);

// The league's files by what they hold; each has its own form.
enum class LeagueFileKind { kTeamList, kSettings, kRoster, kReport };

// The message that stops a run at a file saved in a form that no reader of
// the league takes (Unicode, a spreadsheet's CSV), or an empty text for a
// file that may be read. Reading such a file as text would find no
// player and no note in it, and the run would replace a report with one
// that has lost every note.
std::string unusable_form(const std::string& file, std::string_view bytes,
                          LeagueFileKind kind);
std::string amount_out_of_range(const std::string& player);

}  // namespace league

#endif  // LEAGUE_MESSAGES_MESSAGES_H_
