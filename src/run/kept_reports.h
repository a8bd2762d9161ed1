// The reports a run replaced, kept in the league's folder previous-reports
//: each run keeps there exactly the reports it replaced, as they
// were just before it, by a hard link made before the new report is
// renamed over the old one (a copy where the file system has no links),
// and lists them in previous-reports/kept.txt, which `--undo` reads.
#ifndef LEAGUE_RUN_KEPT_REPORTS_H_
#define LEAGUE_RUN_KEPT_REPORTS_H_

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <vector>

#include "files/files.h"
#include "files/league_files.h"
#include "messages/messages.h"
#include "report/report_state.h"

namespace league {

std::filesystem::path kept_folder_path();
std::filesystem::path kept_list_path();
std::filesystem::path undo_folder_path();
std::filesystem::path undo_plan_path();

// What the kept folder holds, and of which run.
struct KeptList {
  std::int64_t time = 0;   // the run's, in seconds since 1970
  std::string time_shown;  // "2026-12-24 18:02", in local time
  // True: the reports from before the run. False: after an --undo, the
  // run's own, which a second --undo puts back.
  bool holds_before = true;

  struct Entry {
    std::string kept;        // the file in the folder; empty for none
    ReportState kept_state;  // what it holds (no file: exists is false)
    // What the league's report holds now: the first, or another (a report
    // the run wrote twice, for a team listed twice).
    std::vector<ReportState> league_states;
    std::string name;  // the report, as the team list names it
  };
  std::vector<Entry> entries;
};

// The text of the list: a few lines for people, then one line per entry.
std::string kept_list_header(const KeptList& list);
std::string kept_list_entry(const KeptList::Entry& entry);
// A later state of entry `index`'s report.
std::string kept_list_also(std::size_t index, const ReportState& state);
std::string compose_kept_list(const KeptList& list);
// False when `bytes` is no such list.
bool read_kept_list(std::string_view bytes, KeptList& list);

// "2026-12-24 18:02" in local time.
std::string shown_time(std::int64_t seconds);

// Keeps, for a FileReplacer, every report a run replaces: the first commit
// moves the last run's kept folder aside (removed while it flushes) and
// makes the folder anew, each commit links (or copies) the old reports of
// its files into it, adds them to the list and flushes that, and syncs the
// folder before the first rename. A run that commits nothing leaves the
// last run's folder as it was.
class KeptReports : public ReplacedFileKeeper {
 public:
  // The reports are kept through `files`, which must outlive this.
  KeptReports(std::size_t teams, LeagueFiles& files);
  // Waits until the last run's kept folder is removed.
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
  };
  // The report of the file staged next; call after each stage() that
  // succeeds, in the same order.
  void add(Report report) { pending_.push_back(std::move(report)); }
  // The message that stops the run where keeping failed, or empty.
  const std::string& failure() const { return failure_; }

  // Short of room: the last run's kept folder is removed now, even
  // before a report of this run is in place, since the old reports this
  // run keeps need the room that it takes.
  void make_room();

  bool commit_begins(std::size_t files) override;
  bool keep(std::size_t index, const std::filesystem::path& target) override;
  bool flush_own() override;
  bool kept_durably() override;
  void commit_ended(std::size_t committed) override;
  bool short_of_room() const override { return short_of_room_; }

 private:
  static constexpr std::uint32_t kNoEntry = static_cast<std::uint32_t>(-1);

  bool start();
  void roll_back();
  std::string reserve_name(const std::string& report);

  LeagueFiles& files_;
  KeptList list_;  // the time and the direction only
  std::vector<Report> pending_;
  std::vector<std::filesystem::path> kept_paths_;  // per pending file
  std::vector<char> keep_failed_;                  // per pending file
  std::vector<std::uint32_t> entry_of_team_;
  std::uint32_t entries_ = 0;
  std::vector<std::string> kept_names_;    // per entry; empty for none
  std::unordered_set<std::string> taken_;  // kept names, in small letters
  FileReplacer::OwnFile list_file_;
  bool list_ok_ = true;
  bool started_ = false;
  bool league_synced_ = false;
  bool committed_any_ = false;   // a report of this run is in place
  std::filesystem::path aside_;  // the last run's folder, moved aside
  std::thread remover_;
  std::string failure_;
  bool short_of_room_ = false;
};

}  // namespace league

#endif  // LEAGUE_RUN_KEPT_REPORTS_H_
