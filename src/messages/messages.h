// The league's fixed file names and the messages that stop a run. The
// valuation prints the one it stops at; the checker reports each of them
// as an error, in the same words.
#ifndef LEAGUE_MESSAGES_MESSAGES_H_
#define LEAGUE_MESSAGES_MESSAGES_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "files/file_failure.h"
#include "files/lock_failure.h"
#include "inputs/value_settings.h"
#include "messages/stop.h"

namespace league {

inline const std::string kTeamListFile = "teams.dir";
inline const std::string kSettingsFile = "value_settings.dat";

// The folder of the league that holds the reports the last run replaced.
// (A view, not a string: a string made before main could fail to allocate
// where nothing catches it.)
inline constexpr std::string_view kKeptFolder = "previous-reports";
// The name in that folder of the kept copy of `report`: its own, with "%",
// "/" and "\\" written as "%25", "%2F" and "%5C", so that a report in a
// folder of its own is kept in the folder itself.
std::string kept_name_of(std::string_view report);
// The list in it of what it holds and of which run.
inline constexpr std::string_view kKeptList = "kept.txt";
// While an --undo is under way: the folder inside the kept folder that
// holds the reports it is replacing, and the plan of what it does.
inline constexpr std::string_view kUndoFolder = "~undo";
inline constexpr std::string_view kUndoPlan = "plan.txt";
// The beginning and end of the name of a kept folder moved aside.
inline constexpr std::string_view kOldFolderPrefix = "~previous-reports-";
inline constexpr std::string_view kOldFolderSuffix = ".old";
// The plan's name in the league folder.
std::string undo_plan_name();
// Whether `name`, a file name in the league folder, is one of the kept
// folder's old copies that a run moved aside to remove ("~previous-
// reports-" ... ".old").
bool is_old_kept_folder_name(std::string_view name);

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

// What a tool says, on a line of its own, when another run holds the
// league folder and it waits for it.
inline const std::string kWaitingForOtherRun =
    "Waiting for the other run in this folder to end...";
// The message that stops a tool which cannot lock the league folder.
std::string lock_refused(LockFailure failure);

// The history of runs in previous-reports, --undo and --redo.
// A file of the kept folder's name that is no folder, or a link.
std::string kept_folder_not_a_folder();
// A report whose old one could not be kept, and so was not replaced.
std::string kept_report_failed(const std::string& info_file);
// A report that is a link to a file of the history.
std::string report_links_into_history(const std::string& info_file);
// An --undo or --redo that was stopped before it had put back every
// report.
std::string undo_unfinished();
// The lines before Complete (or the stop) that tell what the run could
// not carry: the notes it dropped, the players whose lines it skipped, the
// teams whose values are probably wrong. `teams` names them ("lions,
// tigers and 3 more").
std::string notes_not_carried(std::size_t notes, const std::string& teams);
std::string players_not_valued(std::size_t players, const std::string& teams,
                               bool blank_cell);
std::string values_probably_wrong(std::size_t teams_count,
                                  const std::string& teams);
// What --undo or --redo says when it has put back `reports` reports of
// `run` ("the run of 2026-12-24 18:02 (run 3)"), `made` of them for teams
// that had none, and whether they are the older ones.
std::string swap_done(std::size_t reports, std::size_t made,
                      const std::string& run, bool older);
// What a next --undo and --redo would do: the run each would take back or
// put back, empty for none.
std::string swap_next(const std::string& undo_run, const std::string& redo_run);
// Said before swap_done() when a stopped --undo or --redo was finished.
std::string swap_finished_after_stop();
std::string undo_nothing_kept();
std::string nothing_older_kept();
std::string nothing_to_redo();
std::string undo_nothing_replaced(const std::string& run);
std::string undo_changed_since(const std::string& report, std::size_t more,
                               const std::string& run);
std::string redo_changed_since(const std::string& report, std::size_t more,
                               const std::string& run);
// `kept` is the kept copy's name in the league folder.
std::string undo_kept_damaged(const std::string& kept);
std::string undo_list_unreadable(const std::string& list);
// A list that names a file which is no report of the league's team list.
std::string undo_list_names_other_file(const std::string& list,
                                       const std::string& name);
// The league's reports could not be kept before the swap: nothing changed.
std::string undo_could_not_keep(const std::string& report, FileFailure cause);
// Every report is back, but the history could not record it.
std::string swap_not_recorded(const std::string& list, FileFailure cause);
// --history.
std::string history_empty();
std::string history_heading(std::size_t runs);
std::string history_before_all(const std::string& oldest_run);

// The league's files by what they hold; each has its own form.
enum class LeagueFileKind { kTeamList, kSettings, kRoster, kReport };

// The stop of a run at a file saved in a form that no reader of the
// league takes (Unicode, a spreadsheet's CSV, lines ended by CR alone), or
// none for a file that may be read. Reading such a file as text would find
// no player and no note in it, and the run would replace a report with one
// that has lost every note. The team list is read right whatever separates
// its names, so only Unicode stops it. A CSV shows on its first line; the
// other forms are the whole file's.
Stop unusable_form(const std::string& file, std::string_view bytes,
                   LeagueFileKind kind);
std::string amount_out_of_range(const std::string& player);

}  // namespace league

#endif  // LEAGUE_MESSAGES_MESSAGES_H_
