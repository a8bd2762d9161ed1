// The reports a run replaces, kept as one generation of the league's
// history (src/history/): each run keeps exactly the reports it replaced,
// as they were just before it, by a hard link made before the new report
// is renamed over the old one (a copy where the file system has no links),
// lists them in its generation's kept.txt, which --undo and --redo read,
// and keeps the value settings it read beside them. The oldest
// generations beyond the number the league keeps go once a report of
// this run is in place; no other generation is ever touched.
#ifndef LEAGUE_RUN_KEPT_REPORTS_H_
#define LEAGUE_RUN_KEPT_REPORTS_H_

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <vector>

#include "files/files.h"
#include "files/league_files.h"
#include "files/path.h"
#include "history/history.h"
#include "messages/messages.h"
#include "report/report_state.h"

namespace league {

// Keeps, for a FileReplacer, every report a run replaces: the first commit
// makes the run's generation (and the history's folder where there is
// none), each commit links (or copies) the old reports of its files into
// it, adds them to the list and flushes that, and syncs the generation
// before the first rename. A run that renames nothing leaves the history
// exactly as it was.
// The folders of the generations that earlier runs aged out, renamed out
// of the history (kAgedFolderPrefix); none through a link.
std::vector<Generation> aged_generations(LeagueFiles& files);
// Removes them and what they hold, never through a link. The run calls it
// beside its own work, holding the lock.
void remove_aged_generations(const std::vector<Generation>& aged,
                             LeagueFiles& files) noexcept;

class KeptReports : public ReplacedFileKeeper {
 public:
  // The reports are kept through `files`, which must outlive this;
  // `settings` are the bytes of value_settings.dat as the run read them;
  // `history` is the history's listing (list_generations()), taken once
  // the run holds the lock.
  KeptReports(std::size_t teams, LeagueFiles& files, std::string settings,
              std::vector<Generation> history);
  // Removes the run's generation if nothing of the run is in place, and
  // waits until the generations that aged out are removed.
  ~KeptReports() override;
  KeptReports(const KeptReports&) = delete;
  KeptReports& operator=(const KeptReports&) = delete;

  struct Report {
    std::size_t team = 0;
    // The first team of the list whose report is this report's file (this
    // team itself, or an earlier one for a team listed twice).
    std::size_t first_writer = 0;
    std::string name;
    ReportState before;  // as the run read it
    ReportState after;   // as the run writes it
    std::size_t notes_dropped = 0;
    std::string summary;  // the figures of its players, for the summary
  };
  // The report of the file staged next; call after each stage() that
  // succeeds, in the same order.
  void add(Report report) { pending_.push_back(std::move(report)); }
  // The message that stops the run where keeping failed, or empty.
  const std::string& failure() const { return failure_; }

  // Short of room: the aged-out generations are removed now, before the
  // next try, since the old reports this run keeps need the room.
  void make_room();

  bool commit_begins(std::size_t files) override;
  bool keep(std::size_t index, const Path& target) override;
  bool flush_own() override;
  bool kept_durably() override;
  void first_renamed() override;
  void commit_ended(std::size_t committed, std::size_t renamed) override;
  bool short_of_room() const override { return short_of_room_; }

 private:
  static constexpr std::uint32_t kNoEntry = static_cast<std::uint32_t>(-1);
  // Why keep() refused a file.
  enum : char { kKeepDone = 0, kKeepFailed, kKeepNoRoom, kKeepIntoHistory };

  bool start();
  bool make_generation();
  void keep_settings();
  void start_summary();
  void roll_back();
  std::string reserve_name(const std::string& report);
  bool rewrite_list();
  void age_out();
  bool lies_in_history(const Path& target);
  bool share(const Path& made);

  LeagueFiles& files_;
  std::string settings_;
  KeptList list_;  // the time and the direction only
  Generation generation_;
  std::vector<Report> pending_;
  std::vector<Path> kept_paths_;   // per pending file
  std::vector<char> keep_failed_;  // per pending file
  std::vector<std::uint32_t> entry_of_team_;
  std::uint32_t entries_ = 0;
  std::vector<std::string> kept_names_;    // per entry; empty for none
  std::unordered_set<std::string> taken_;  // kept names, in small letters
  // The list as it should be, should a failed write make it whole again.
  std::string list_text_;
  FileReplacer::OwnFile list_file_;
  // The copy of the settings, flushed beside the first commit's reports.
  FileReplacer::OwnFile settings_file_;
  bool settings_flushed_ = false;
  // The figures of the reports put in place, for the overview's season:
  // the teams', and the players'.
  FileReplacer::OwnFile summary_file_;
  FileReplacer::OwnFile players_file_;
  bool summary_ok_ = false;
  bool keeps_players_ = false;  // a league small enough for the file
  bool list_ok_ = true;
  bool list_broken_ = false;  // its file may lack lines of list_text_
  bool started_ = false;
  bool made_history_folder_ = false;
  bool folders_synced_ = false;
  bool committed_any_ = false;  // a report of this run is in place
  // The history's folders, by identity: no report is kept from there.
  // The identities of the history's folders, found once a report needs
  // them (from a flush thread).
  std::mutex history_folders_mutex_;
  bool history_folders_known_ = false;
  std::set<FileIdentity> history_folders_;
  std::vector<Generation> history_;  // the generations before this run's
  std::vector<Generation> aged_;     // to go once a report is in place
  std::thread remover_;
  std::string failure_;
  bool short_of_room_ = false;
};

}  // namespace league

#endif  // LEAGUE_RUN_KEPT_REPORTS_H_
