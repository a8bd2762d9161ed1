#include "run/run.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <set>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "cli/ending.h"
#include "files/files.h"
#include "history/history.h"
#include "inputs/team_list.h"
#include "inputs/value_settings.h"
#include "messages/messages.h"
#include "messages/stop.h"
#include "pipeline/league_file_set.h"
#include "pipeline/run_account.h"
#include "pipeline/team_pipeline.h"
#include "pipeline/teams_ahead.h"
#include "run/kept_reports.h"
#include "run/prepare.h"

namespace league {

namespace {

// The folders in which the run replaces reports, where a killed run may
// have left temporary files: the league folder, and those inside it that
// a report's name or its link leads to. A folder outside the league's may
// be another league's, whose run this run's lock does not keep out.
std::vector<Path> replacement_folders(LeagueFiles& files, const TeamList& teams,
                                      const LeagueFileKeys& listing) {
  Path league;
  files.resolve(".", league);
  std::vector<Path> folders = {"."};
  std::set<std::string> seen = {comparable_path(league)};
  // Most reports are files of the league folder, as the listing tells.
  for (std::size_t i = 0; i < teams.size(); ++i) {
    if (listing.stays_in_league_folder(teams.info_file(i))) continue;
    const Path folder = replacement_folder(teams.info_file(i), files);
    if (folder == ".") continue;
    Path absolute;
    const bool resolved = files.resolve(folder, absolute);
    const std::string key = comparable_path(absolute);
    if (!resolved || !seen.insert(key).second) continue;
    const auto [league_end, absolute_end] = std::mismatch(
        league.begin(), league.end(), absolute.begin(), absolute.end());
    if (league_end == league.end()) folders.push_back(folder);
  }
  return folders;
}

// The stop at a report that could not be put in place.
Stop unwritable(const std::string& report) {
  return {StopKind::kReportUnwritable, report, 0, report_unwritable(report)};
}

// The stop at a report whose old one could not be kept, as `kept` words it.
Stop not_kept(const KeptReports& kept) {
  return {StopKind::kReportNotKept, {}, 0, kept.failure()};
}

// The teams whose reports are staged and not yet committed. Their reports
// are flushed to the disk together, then put in place in team-list order,
// so a stop anywhere leaves exactly what replacing one report after
// another would leave. Each commit keeps the old reports first.
class ReportBatch {
 public:
  // Once a report finds no room, the batch gives back what the run holds
  // beside it: the workers' reads (and the runs that age out of the
  // history), then the lock file.
  ReportBatch(FileReplacer& replacer, KeptReports& kept,
              std::function<void()> retire_workers,
              std::function<bool()> give_up_lock_file)
      : replacer_(replacer),
        kept_(kept),
        retire_workers_(std::move(retire_workers)),
        give_up_lock_file_(std::move(give_up_lock_file)) {}

  bool full() const { return staged_.size() == replacer_.max_staged(); }
  // A report just staged.
  void add(KeptReports::Report kept, std::string report, TeamAccount account) {
    kept_.add(kept);
    staged_.push_back({std::move(kept), std::move(report), std::move(account)});
  }

  // Puts every staged report in place; the stop at the first that could
  // not be, if any.
  Stop commit() {
    const std::size_t committed = replacer_.commit();
    count_dropped(0, committed);
    Stop stop;
    if (committed < staged_.size()) {
      // A flush or close that found no room (as network file systems tell
      // of a full disk) is tried again as one report after another, which
      // needs room for one temporary file only.
      stop = !kept_.failure().empty() ? not_kept(kept_)
             : replacer_.lacked_room()
                 ? commit_one_by_one(committed)
                 : unwritable(staged_[committed].kept.name);
    }
    staged_.clear();
    return stop;
  }

  // What the reports in place so far did not carry.
  const RunAccount& account() const { return account_; }

 private:
  struct StagedReport {
    KeptReports::Report kept;
    std::string report;
    TeamAccount account;
  };

  void count_dropped(std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      account_.add(staged_[i].account);
    }
  }

  Stop commit_one_by_one(std::size_t from) {
    retire_workers_();
    for (std::size_t i = from; i < staged_.size(); ++i) {
      const StagedReport& staged = staged_[i];
      kept_.add(staged.kept);
      bool replaced = replacer_.replace(staged.kept.name, staged.report);
      // The lock file's inode may be the last one free.
      if (!replaced && replacer_.lacked_room() && give_up_lock_file_()) {
        kept_.add(staged.kept);
        replaced = replacer_.replace(staged.kept.name, staged.report);
      }
      if (!replaced) {
        return !kept_.failure().empty() ? not_kept(kept_)
                                        : unwritable(staged.kept.name);
      }
      count_dropped(i, i + 1);
    }
    return {};
  }

  FileReplacer& replacer_;
  KeptReports& kept_;
  std::function<void()> retire_workers_;
  std::function<bool()> give_up_lock_file_;
  std::vector<StagedReport> staged_;
  RunAccount account_;
};

// Values every team and replaces its report, batch after batch. Teams are
// prepared ahead on worker threads; their reports are staged and committed
// here, in team-list order. A team that stops the run first lets the teams
// before it take their reports; until its batch is committed, nothing of a
// team is replaced. `account` tells what the reports put in place did not
// carry.
Stop report_teams(LeagueFiles& files, const TeamList& teams,
                  const ValueSettings& settings, std::string settings_bytes,
                  std::vector<Generation> history,
                  const std::vector<bool>& plain_reports, std::size_t workers,
                  FileReplacer& replacer, RunLock& lock, RunAccount& account) {
  PreparationPool pool(files, teams, settings, workers);
  KeptReports kept(teams.size(), files, std::move(settings_bytes),
                   std::move(history));
  replacer.keep_replaced(&kept);
  ReportBatch batch(
      replacer, kept,
      [&pool, &kept] {
        pool.retire_workers();
        kept.make_room();
      },
      [&lock] { return lock.give_up_lock_file(); });
  const auto finish = [&](Stop stop) {
    replacer.keep_replaced(nullptr);
    account = batch.account();
    return stop;
  };
  PreparedTeam prepared;
  for (std::size_t i = 0; i < teams.size(); ++i) {
    std::string info_file = teams.info_file(i);
    // A team that reads a file an earlier team writes (listed twice, a
    // roster named like a report) must read what the one-by-one run would
    // have written there, so every report before it goes in place first.
    if (pool.reads_an_earlier_report(i)) {
      if (Stop stop = batch.commit(); stop.stops()) return finish(stop);
    }
    pool.take(i, prepared);
    // What is staged holds descriptors and disk space of its own, which
    // one team after another would not, and so do the workers' reads:
    // without them, and with the staged reports committed, the team is
    // tried once more.
    if (prepared.lacked_descriptor) {
      pool.retire_workers();
      if (Stop stop = batch.commit(); stop.stops()) return finish(stop);
      pool.prepare_again(i, prepared);
    }
    Stop stop = std::move(prepared.stop);
    // What the team's read found of its old report is the file as it is
    // now (no earlier team writes it, or it was read after them), where the
    // name is no link.
    const OpenedStatus old_report =
        plain_reports[i] ? prepared.old_report : OpenedStatus{};
    if (!stop.stops()) {
      bool staged = replacer.stage(info_file, prepared.report, old_report);
      if (!staged && replacer.lacked_room()) {
        pool.retire_workers();
        kept.make_room();
        if (Stop earlier = batch.commit(); earlier.stops()) {
          return finish(earlier);
        }
        staged = replacer.stage(info_file, prepared.report, old_report);
        // The lock file's inode may be the last one free.
        if (!staged && replacer.lacked_room() && lock.give_up_lock_file()) {
          staged = replacer.stage(info_file, prepared.report, old_report);
        }
      }
      if (!staged) stop = unwritable(info_file);
    }
    if (stop.stops()) {
      Stop earlier = batch.commit();
      return finish(earlier.stops() ? earlier : stop);
    }
    batch.add(
        {i, pool.first_writer(i), std::move(info_file), prepared.before,
         prepared.after, prepared.notes_dropped, std::move(prepared.summary)},
        std::move(prepared.report), std::move(prepared.account));
    if (batch.full()) {
      if (Stop full_stop = batch.commit(); full_stop.stops()) {
        return finish(full_stop);
      }
    }
  }
  return finish(batch.commit());
}

// Removes the generations that earlier runs aged out on a thread of its
// own, held by `remover`; here where no thread starts. They are found
// here, so that a league without any makes no call beside the run's.
void start_aged_removal(LeagueFiles& files, JoiningThreads& remover) {
  std::vector<Generation> aged = aged_generations(files);
  if (aged.empty()) return;
  std::thread removing;
  try {
    removing = start_worker_thread([aged = std::move(aged), &files] {
      remove_aged_generations(aged, files);
    });
  } catch (...) {
    // Not started: done below.
  }
  if (removing.joinable()) {
    remover.add(std::move(removing));
  } else {
    remove_aged_generations(aged_generations(files), files);
  }
}

// Removes the last runs' kept folders that a killed run moved aside and
// did not remove, unless a league file lies in one.
void remove_old_kept_folders(LeagueFiles& files, const TeamList& teams) {
  std::vector<std::string> old_folders;
  for (const Path& entry : folder_entries(".", files)) {
    std::string name;
    try {
      name = entry.filename().string();
    } catch (const std::system_error&) {
      continue;  // a name the code page cannot show is none of ours
    }
    Path link_target;
    if (is_old_kept_folder_name(name) && !files.read_link(entry, link_target) &&
        files.is_folder(entry)) {
      old_folders.push_back(std::move(name));
    }
  }
  for (const std::string& name : old_folders) {
    bool holds_league_file = false;
    for (std::size_t i = 0; i < teams.size() && !holds_league_file; ++i) {
      for (const std::string& file :
           {std::string(teams.roster_file(i)), teams.info_file(i)}) {
        const std::string normal = normal_league_name(file);
        holds_league_file |=
            normal.size() > name.size() &&
            same_file_name(normal.substr(0, name.size()), name) &&
            normal[name.size()] == '/';
      }
    }
    if (!holds_league_file) remove_tree(name, files);
  }
}

}  // namespace

std::string run_league() {
  DiskFiles files;
  return run_league(files, preparation_workers());
}

std::string run_league(LeagueFiles& files, std::size_t workers) {
  // Held until the message is shown, so that an open window waiting for
  // Enter never keeps the next run waiting. Without it another run may be
  // writing the same reports: the run never goes on without it, but where
  // the file system keeps no locks at all.
  RunLock lock(files, say_that_it_waits);
  if (lock.failure() != LockFailure::kNone) {
    return lock_refused(lock.failure());
  }
  // The folder of the reports the last run replaced must be one, and no
  // --undo half done in it.
  // The history is listed once: nothing else changes it while the lock is
  // held.
  std::vector<Generation> history = list_generations(files);
  if (Stop stop = kept_folder_stop(files, history); stop.stops()) {
    return stop.text;
  }
  // A run killed before: its generation is settled while the reports
  // still tell what it did.
  settle_killed_run(files, history);
  // What earlier runs aged out of the history goes beside this run's work,
  // before the lock is let go.
  JoiningThreads aged_remover(1);
  start_aged_removal(files, aged_remover);
  TeamList teams;
  if (Stop stop = read_team_list_step(files, teams); stop.stops()) {
    return stop.text;
  }
  ValueSettings settings;
  std::string settings_bytes;
  if (Stop stop = read_settings_step(files, settings, nullptr, &settings_bytes);
      stop.stops()) {
    return stop.text;
  }

  // No temporary file takes the name of a league file, and the clean-up
  // never removes one, however its name is spelled in the team list, nor
  // the file that a link of the league points to.
  LeagueFileSet league_files(teams, files);
  const NameInUse in_use = [&league_files](const std::string& name) {
    return league_files.spelled_like(name);
  };
  // Without the lock another run may be at work here: its temporary files
  // are no leftovers.
  // One listing of the league folder tells most of what the run asks of
  // its reports' names; only that is kept, not the listing.
  std::vector<bool> plain_reports(teams.size());
  {
    const LeagueFileKeys listing(files);
    for (std::size_t i = 0; i < teams.size(); ++i) {
      plain_reports[i] = listing.names_a_plain_file(teams.info_file(i));
    }
    if (lock.held()) {
      for (const Path& folder : replacement_folders(files, teams, listing)) {
        remove_leftover_temporaries(
            folder,
            [&league_files](const std::string& name) {
              return league_files.holds(name);
            },
            files);
      }
      remove_old_kept_folders(files, teams);
    }
  }
  FileReplacer replacer(files, in_use);
  RunAccount account;
  const Stop stop = report_teams(
      files, teams, settings, std::move(settings_bytes), std::move(history),
      plain_reports, workers, replacer, lock, account);
  // Said before the last line, which stays Complete or the stop.
  return account_lines(account) + (stop.stops() ? stop.text : "Complete");
}

int run_valuation() {
  install_interruption_handling();
  raise_open_file_limit();
  grow_heaps_in_large_steps();
  std::cout << run_league();
  return 1;
}

}  // namespace league
