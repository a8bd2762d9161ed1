// The history of the league's runs, kept in its folder previous-reports:
// one folder per run (a generation), named after the run's number and
// time, that holds the reports the run replaced as they were just before
// it, the value settings it read, and its list kept.txt, which --undo and
// --redo read. An earlier version kept one run only, in previous-reports
// itself; such a folder counts as the generation numbered 0.
//
// Every call here goes through a LeagueFiles and never follows a link in
// the history's place: a link there is no generation.
#ifndef LEAGUE_HISTORY_HISTORY_H_
#define LEAGUE_HISTORY_HISTORY_H_

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "files/league_files.h"
#include "files/path.h"
#include "report/report_state.h"

namespace league {

// The start of a generation's folder name: "run-0012_2026-12-24_18-02".
inline constexpr std::string_view kGenerationPrefix = "run-";
// How many runs the history keeps unless the league says otherwise.
inline constexpr std::size_t kRunsKeptByDefault = 52;
// The file of previous-reports that says how many runs to keep: one
// number, at least 1.
inline constexpr std::string_view kRunsKeptFile = "runs-kept.txt";
// The copy in a generation of the value settings that its run read.
inline constexpr std::string_view kKeptSettings = "value_settings.dat";
// The figures of the reports a generation's run wrote, for the overview:
// a line a team in the summary, and the same with a line a player after
// each team's in the players' file, which only a league small enough to
// show every team's players is read for.
inline constexpr std::string_view kSummaryFile = "summary.txt";
inline constexpr std::string_view kPlayersFile = "players.txt";
// The most teams a league may have for its players' file to be kept: the
// overview shows every team's players only in a league of at most so
// many (a larger one's file would take tens of megabytes a run).
inline constexpr std::size_t kMostTeamsWithPlayers = 500;

// Whether `path` is a symbolic link itself: the history is never reached
// through one.
bool is_symbolic_link(LeagueFiles& files, const Path& path);

// The folder name a generation's folder takes once a run aged it out:
// "~aged-" and its old name. No generation has such a name; the next run
// removes it.
inline constexpr std::string_view kAgedFolderPrefix = "~aged-";
bool is_aged_folder_name(std::string_view name);

// The folder name of run `number` made at `time_shown` ("2026-12-24
// 18:02"): the number with at least four digits, then the date and time.
std::string generation_folder_name(std::uint64_t number,
                                   std::string_view time_shown);
// The run's number in such a folder name; false for any other name.
bool generation_number_of(std::string_view folder_name, std::uint64_t& number);

// What a generation holds, and of which run.
struct KeptList {
  std::int64_t time = 0;   // the run's, in seconds since 1970
  std::string time_shown;  // "2026-12-24 18:02", in local time
  // True: the reports from before the run. False: after an --undo, the
  // run's own, which --redo puts back.
  bool holds_before = true;
  // When the run was made, and when its reports last changed places with
  // the league's (0: never), both counted over the whole history: the
  // league's reports are from the run whose latest of the two is the
  // latest of all (a run killed before it replaced any report aside), and
  // the latest undone run is redone first.
  std::uint64_t made = 0;
  std::uint64_t turned = 0;
  std::uint64_t latest() const { return made > turned ? made : turned; }
  // The run ended (or the next command settled it after a kill): lists
  // of earlier versions, which have no "#made", count as ended.
  bool sealed = false;

  struct Entry {
    std::string kept;        // the file in the generation; empty for none
    ReportState kept_state;  // what it holds (no file: exists is false)
    // What the league's report holds now: the first, or another (a report
    // the run wrote twice, for a team listed twice).
    std::vector<ReportState> league_states;
    std::string name;  // the report, as the team list names it
    // The notes of the report before the run that the run's report did
    // not carry over.
    std::size_t notes_dropped = 0;
  };
  std::vector<Entry> entries;

  std::size_t notes_dropped() const;
};

// The text of the list: a few lines for people, then one line per entry.
std::string kept_list_header(const KeptList& list);
std::string kept_list_entry(const KeptList::Entry& entry);
// The mark a list gets once its run has ended.
std::string kept_list_sealed();
// A later state of entry `index`'s report.
std::string kept_list_also(std::size_t index, const ReportState& state);
// The notes that entry `index`'s report did not carry over.
std::string kept_list_dropped(std::size_t index, std::size_t notes);
std::string compose_kept_list(const KeptList& list);
// False when `bytes` is no such list.
bool read_kept_list(std::string_view bytes, KeptList& list);

// Whether `name` may be the name of a kept copy in a generation: one
// file name of the folder, none of the generation's own files.
bool is_kept_copy_name(std::string_view name);

// One run of the history.
struct Generation {
  std::uint64_t number = 0;
  std::string folder;  // "previous-reports/run-0012_..." (or the folder)
  // "2026-12-24 18:02", as its folder's name gives it (for the run an
  // earlier version kept, as its list does).
  std::string shown_time;

  std::string file(std::string_view name) const;
  std::string list_file() const;
  std::string undo_folder() const;
  std::string undo_plan() const;
};

// The history's folder is there as a folder, not a link; false when it is
// missing or something else stands in its place.
bool history_folder_is_there(LeagueFiles& files);
// Whether something other than a folder (a file, a link) has its name.
bool history_folder_is_blocked(LeagueFiles& files);

// The generations, oldest first; none where the folder is missing.
std::vector<Generation> list_generations(LeagueFiles& files);
// The generation whose --undo or --redo was stopped before it was
// finished, if any: false when there is none. Given `generations`, the
// history's listing as list_generations() gave it, it lists none again.
bool unfinished_swap(LeagueFiles& files, Generation& generation);
bool unfinished_swap(LeagueFiles& files,
                     const std::vector<Generation>& generations,
                     Generation& generation);

// A generation's list, whole and never through a link: false when it is a
// link, cannot be read or is no such list. `bytes`, where given, gets the
// file as it is.
bool read_generation_list(LeagueFiles& files, const Generation& generation,
                          KeptList& list, std::string* bytes = nullptr);

// The head of a generation's list (its run, direction and turn, no
// entries), from the first bytes of the file only; false when they are no
// such list or the file cannot be read.
bool read_kept_list_head(LeagueFiles& files, const Generation& generation,
                         KeptList& list);

// The identities of the history's folders: its own, each generation's and
// each one's ~undo.
std::set<FileIdentity> history_folder_identities(
    LeagueFiles& files, const std::vector<Generation>& generations);
// Whether `file`, a path free of links, lies in one of `folders`.
bool lies_in_folders(LeagueFiles& files, const Path& file,
                     const std::set<FileIdentity>& folders);
// Whether the file that the league name `name` stands for, its links
// followed, lies in one of `folders`.
bool leads_into(LeagueFiles& files, const std::string& name,
                const std::set<FileIdentity>& folders);

// The generation of the last run not undone, whose kept copies are the
// reports from before it: false when there is none.
bool last_run_not_undone(LeagueFiles& files, Generation& generation);

// The most of a kept copy that is read: far more than any report holds,
// so that a huge file put there costs no more than that.
inline constexpr std::size_t kMostKeptCopyBytes = std::size_t{1} << 20;
// The first `most` bytes of a kept copy of `generation`, never through a
// link: false when it is not there as a file, or cannot be read.
bool read_kept_copy(LeagueFiles& files, const Generation& generation,
                    const std::string& kept, std::string& bytes,
                    std::size_t most = kMostKeptCopyBytes);

// The state of a league report now (no file: exists is false); false
// when it cannot be read.
bool report_state_now(LeagueFiles& files, const std::string& name,
                      ReportState& state);

// Settles the newest generation where its run was killed (its list has no
// "#sealed"): a run killed before it put any report in place leaves
// reports that are all as its kept copies are, and its generation goes,
// nothing being lost; one that put reports in place is sealed. Called
// while holding the league's lock, before anything else changes the
// reports, so that what they hold tells which it was. Given the listing
// `generations`, it takes out the generation it removes.
void settle_killed_run(LeagueFiles& files);
void settle_killed_run(LeagueFiles& files,
                       std::vector<Generation>& generations);

// How many runs to keep: what runs-kept.txt says, else the default.
std::size_t runs_to_keep(LeagueFiles& files);

// "2026-12-24 18:02" in the local time of `files`.
std::string shown_time(LeagueFiles& files, std::int64_t seconds);

}  // namespace league

#endif  // LEAGUE_HISTORY_HISTORY_H_
