// A team's report made ready: its roster and previous report read, its
// players valued, its report composed. Preparing a team reads files and
// changes none, so the teams that read no file an earlier team writes can
// be prepared ahead of their turn, several at once, while the run puts
// the reports before them in place.
#ifndef LEAGUE_RUN_PREPARE_H_
#define LEAGUE_RUN_PREPARE_H_

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "files/files.h"
#include "inputs/roster.h"
#include "inputs/team_list.h"
#include "inputs/value_settings.h"
#include "report/info_report.h"
#include "run/kept_reports.h"
#include "textfile/read_notice.h"
#include "valuation/wage_value.h"

namespace league {

// What preparing a team gives: its new report, or the message that stops
// the run at that team.
struct PreparedTeam {
  std::string stop;
  std::string report;
  // What a worker thread could not prepare the team for (no memory):
  // take() throws it on the thread that takes the team.
  std::exception_ptr error;
  // A file could not be opened for want of a descriptor: the staged
  // reports hold theirs. The run commits them and prepares the team again.
  bool lacked_descriptor = false;
  // The previous report as read and the new one, for the list of the kept
  // reports, and the notes of the previous report that the new one does
  // not carry over whole.
  ReportState before;
  ReportState after;
  std::size_t notes_dropped = 0;
};

// Prepares one team after another, with buffers kept from team to team.
class TeamPreparer {
 public:
  explicit TeamPreparer(const ValueSettings& settings) : settings_(settings) {}

  void prepare(const TeamEntry& team, PreparedTeam& prepared);

 private:
  const ValueSettings& settings_;
  FileBuffer roster_bytes_;
  FileBuffer report_bytes_;  // the previous report's
  std::vector<PlayerRecord> players_;
  std::vector<InfoRecord> notes_;
  ReadNotices notices_;  // of the previous report
  std::vector<PlayerValuation> valuations_;
};

// For each team, whether it may be prepared ahead: no earlier team of the
// list writes its roster or its report (a team listed twice, a roster
// named like an earlier team's report).
std::vector<bool> preparable_ahead(const TeamList& teams);

// Both of what the order of the list's writes decides: which teams may be
// prepared ahead, and for each team the first team whose report is the
// same file (the team itself, unless an earlier one writes its report).
struct WriteOrder {
  std::vector<bool> ahead;
  std::vector<std::size_t> first_writer;
};
WriteOrder write_order(const TeamList& teams);

// Prepares the teams that may be prepared ahead on worker threads, in
// team-list order and at most kWindow teams beyond the last one taken.
// take() hands every team over in order; a team that may not be prepared
// ahead is prepared there, on the calling thread, when its turn comes.
class PreparationPool {
 public:
  static constexpr std::size_t kWindow = 64;

  // `teams` and `settings` must outlive the pool; with no workers, or
  // where no thread can be started, take() prepares every team itself.
  PreparationPool(const TeamList& teams, const ValueSettings& settings,
                  std::size_t workers);
  ~PreparationPool();
  PreparationPool(const PreparationPool&) = delete;
  PreparationPool& operator=(const PreparationPool&) = delete;

  // The prepared team `index`, which is the number of teams taken so far.
  void take(std::size_t index, PreparedTeam& prepared);

  // Stops the workers: from now on take() prepares every team itself, so
  // that no read of theirs holds a descriptor or memory beside the
  // caller's. For a run that finds itself short of them.
  void retire_workers();

  // Prepares team `index` again, here, after take() handed it over.
  void prepare_again(std::size_t index, PreparedTeam& prepared) {
    own_preparer_.prepare(teams_[index], prepared);
  }

  // Whether team `index` reads a file that an earlier team writes; it is
  // then prepared only when take() asks for it.
  bool reads_an_earlier_report(std::size_t index) const {
    return !ahead_[index];
  }

  // The first team whose report is team `index`'s file.
  std::size_t first_writer(std::size_t index) const {
    return first_writer_[index];
  }

 private:
  struct Slot {
    bool ready = false;
    PreparedTeam team;
  };

  static constexpr std::size_t kNoTeam = static_cast<std::size_t>(-1);

  void work(const ValueSettings& settings);
  // Counts a team as taken; true when waiting workers should wake up.
  bool count_taken();

  const TeamList& teams_;
  WriteOrder order_;
  const std::vector<bool>& ahead_;
  const std::vector<std::size_t>& first_writer_;
  TeamPreparer own_preparer_;  // for the teams that take() prepares

  std::mutex mutex_;
  std::condition_variable ready_;  // a worker filled a slot
  std::condition_variable room_;   // a team was taken, or the pool stops
  std::vector<Slot> slots_;        // team i in slot i % kWindow
  std::size_t next_claim_ = 0;     // the next team a worker looks at
  std::size_t taken_ = 0;
  // Wake-ups cost more than the work between them, so each side wakes
  // the other only when it waits: take() for the team it waits for, the
  // workers for room in the window, which they get a quarter at a time.
  std::size_t awaited_ = kNoTeam;  // the team take() waits for
  std::size_t workers_waiting_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

// How many workers a run uses on this machine.
std::size_t preparation_workers();

}  // namespace league

#endif  // LEAGUE_RUN_PREPARE_H_
