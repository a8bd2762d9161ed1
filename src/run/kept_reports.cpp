#include "run/kept_reports.h"

#include <algorithm>
#include <utility>

#include "history/summary.h"
#include "messages/messages.h"

namespace league {

namespace {

// What removing a generation removes: its folder, or for the run an
// earlier version kept in the history's folder itself, the files its
// list names and the list.
std::vector<Path> entries_to_remove(const Generation& generation,
                                    LeagueFiles& files) {
  if (generation.number != 0) return {file_path(generation.folder)};
  std::vector<Path> entries;
  std::string bytes;
  KeptList list;
  if (files.read(generation.list_file(), bytes) == OpenResult::kOpened &&
      read_kept_list(bytes, list)) {
    for (const KeptList::Entry& entry : list.entries) {
      if (is_kept_copy_name(entry.kept)) {
        entries.push_back(file_path(generation.file(entry.kept)));
      }
    }
  }
  entries.push_back(file_path(generation.list_file()));
  return entries;
}

// Removes generations that aged out. Freeing a file's blocks takes longer
// than taking its name away, and is done beside the folder's lock: several
// threads free the files together. What cannot be removed now is left
// for a later run (it is the oldest then too).
void remove_generations(const std::vector<Generation>& generations,
                        LeagueFiles& files) noexcept {
  try {
    std::vector<Path> entries;
    std::vector<Path> folders;
    for (const Generation& generation : generations) {
      for (const Path& entry : entries_to_remove(generation, files)) {
        if (generation.number == 0 || !files.is_folder(entry)) {
          entries.push_back(entry);
          continue;
        }
        for (const Path& inside : files.folder_entries(entry)) {
          entries.push_back(inside);
        }
        folders.push_back(entry);
      }
    }
    constexpr std::size_t kRemovers = 8;
    // A generation holds plain files: each is removed by its name alone,
    // which never follows a link and leaves a folder be. What is left
    // (a folder inside, a link to one) goes with its generation's folder
    // below, the slower way.
    const auto remove_share = [&entries, &files](std::size_t first) noexcept {
      for (std::size_t i = first; i < entries.size(); i += kRemovers) {
        try {
          files.remove_file(entries[i]);
        } catch (...) {
          // Left to a later run.
        }
      }
    };
    {
      JoiningThreads removers(kRemovers);
      for (std::size_t first = 1; first < kRemovers && first < entries.size();
           ++first) {
        std::thread remover = start_worker_thread(
            [&remove_share, first] { remove_share(first); });
        if (remover.joinable()) {
          removers.add(std::move(remover));
        } else {
          remove_share(first);
        }
      }
      remove_share(0);
    }
    for (const Path& folder : folders) {
      if (!files.remove_folder(folder)) remove_tree(folder, files);
    }
  } catch (...) {
    // No memory for the names: a later run removes them.
  }
}

// The name an aged generation's folder takes: no generation's any more.
Path aged_folder_of(const Generation& generation) {
  const Path folder = file_path(generation.folder);
  return folder.parent_path() /
         (std::string(kAgedFolderPrefix) + folder.filename().string());
}

}  // namespace

std::vector<Generation> aged_generations(LeagueFiles& files) {
  std::vector<Generation> aged;
  const Path root = file_path(std::string(kKeptFolder));
  Path target;
  if (files.read_link(root, target)) return aged;
  for (const Path& entry : files.folder_entries(root)) {
    if (is_aged_folder_name(entry.filename().string()) &&
        !files.read_link(entry, target) && files.is_folder(entry)) {
      Generation generation;
      generation.number = 1;  // a folder of its own
      generation.folder = entry.generic_string();
      aged.push_back(std::move(generation));
    }
  }
  return aged;
}

void remove_aged_generations(const std::vector<Generation>& aged,
                             LeagueFiles& files) noexcept {
  remove_generations(aged, files);
}

KeptReports::KeptReports(std::size_t teams, LeagueFiles& files,
                         std::string settings, std::vector<Generation> history)
    : files_(files),
      settings_(std::move(settings)),
      entry_of_team_(teams, kNoEntry),
      list_file_(files),
      settings_file_(files),
      summary_file_(files),
      players_file_(files),
      keeps_players_(teams <= kMostTeamsWithPlayers),
      history_(std::move(history)) {
  list_.time = files_.now();
  list_.time_shown = shown_time(files_, list_.time);
}

KeptReports::~KeptReports() {
  if (remover_.joinable()) remover_.join();
  // A run that put nothing in place leaves the history as it was; one
  // that did says that it ended (a killed run's list lacks it).
  if (started_ && !committed_any_) {
    roll_back();
  } else if (started_ && !list_broken_) {
    list_file_.append(kept_list_sealed());
  }
}

bool KeptReports::start() {
  const Path root = file_path(std::string(kKeptFolder));
  made_history_folder_ = false;
  if (!history_folder_is_there(files_)) {
    if (!files_.make_folder(root)) {
      // Asked before the next call tells of its own.
      short_of_room_ = FileReplacer::last_failure_lacked_room(files_);
      return false;
    }
    made_history_folder_ = true;
    share(root);
  }
  const std::vector<Generation>& generations = history_;
  const std::size_t keep = runs_to_keep(files_);
  // With this run's, `keep` generations stay.
  const std::size_t aged =
      generations.size() + 1 > keep ? generations.size() + 1 - keep : 0;
  aged_.assign(generations.begin(),
               generations.begin() + static_cast<std::ptrdiff_t>(aged));
  generation_.number = generations.empty() ? 1 : generations.back().number + 1;
  // Later than every event of the history.
  list_.made = 1;
  for (const Generation& generation : generations) {
    KeptList head;
    if (read_kept_list_head(files_, generation, head)) {
      list_.made = std::max(list_.made, head.latest() + 1);
    }
  }
  if (!make_generation()) {
    roll_back();
    return false;
  }
  history_folders_known_ = false;
  started_ = true;
  return true;
}

bool KeptReports::make_generation() {
  // A name taken (a folder an official made, a killed run's) is passed.
  for (int attempt = 0;; ++attempt) {
    generation_.folder =
        std::string(kKeptFolder) + "/" +
        generation_folder_name(generation_.number, list_.time_shown);
    if (files_.make_folder(file_path(generation_.folder))) {
      share(file_path(generation_.folder));
      break;
    }
    // Asked before the next call tells of its own.
    short_of_room_ = FileReplacer::last_failure_lacked_room(files_);
    if (attempt == 8 ||
        files_.entry_kind(generation_.folder) == EntryKind::kNone) {
      generation_.folder.clear();
      return false;
    }
    ++generation_.number;
  }
  list_text_ = kept_list_header(list_);
  if (!list_file_.create(file_path(generation_.list_file())) ||
      !list_file_.append(list_text_)) {
    short_of_room_ = FileReplacer::last_failure_lacked_room(files_);
    return false;
  }
  share(file_path(generation_.list_file()));
  keep_settings();
  start_summary();
  return true;
}

// The settings are kept for the overview and the checker to compare with:
// no report depends on them, and a copy that cannot be made (no room, a
// limit on a file's size) is left out rather than stop the run.
void KeptReports::keep_settings() {
  const Path copy = file_path(generation_.file(kKeptSettings));
  settings_flushed_ = false;
  if (settings_file_.create(copy) && settings_file_.append(settings_)) {
    share(copy);
    return;
  }
  settings_file_.close();
  files_.remove_file(copy);
  settings_flushed_ = true;  // nothing to flush
}

// The summary tells the overview what each report put in place holds. It
// is not flushed: no report depends on it, and one that a power cut cut
// short is read as far as it goes.
void KeptReports::start_summary() {
  const Path summary = file_path(generation_.file(kSummaryFile));
  const Path players = file_path(generation_.file(kPlayersFile));
  const std::string header = summary_header(list_.time, list_.time_shown);
  summary_ok_ = summary_file_.create(summary) && summary_file_.append(header) &&
                (!keeps_players_ || (players_file_.create(players) &&
                                     players_file_.append(header)));
  if (summary_ok_) {
    share(summary);
    if (keeps_players_) share(players);
  }
}

void KeptReports::roll_back() {
  list_file_.close();
  settings_file_.close();
  summary_file_.close();
  players_file_.close();
  summary_ok_ = false;
  if (!generation_.folder.empty()) {
    remove_tree(file_path(generation_.folder), files_);
  }
  if (made_history_folder_) {
    files_.remove_folder(file_path(std::string(kKeptFolder)));
  }
  generation_.folder.clear();
  made_history_folder_ = false;
  started_ = false;
  folders_synced_ = false;
  list_broken_ = false;
  list_ok_ = true;
  entries_ = 0;
  kept_names_.clear();
  taken_.clear();
  std::fill(entry_of_team_.begin(), entry_of_team_.end(), kNoEntry);
}

std::string KeptReports::reserve_name(const std::string& report) {
  const std::string wanted = kept_name_of(report);
  std::string name = wanted;
  // In small letters: two names that differ only there are one on FAT and
  // on Windows. The generation's own files keep their names.
  for (int number = 2;
       !is_kept_copy_name(name) || !taken_.insert(ascii_lowercase(name)).second;
       ++number) {
    name = wanted + "~" + std::to_string(number);
  }
  return name;
}

void KeptReports::make_room() {
  if (remover_.joinable()) remover_.join();
  if (aged_.empty()) return;
  // They stay in history_: a start made again finds their folders gone,
  // and ages out, reads and looks at none of them.
  remove_generations(aged_, files_);
  aged_.clear();
}

void KeptReports::age_out() {
  if (aged_.empty()) return;
  std::vector<Generation> aged;
  // A generation's folder goes out of the history by one rename; what it
  // holds is removed beside the next run, which then has the time to.
  for (Generation& generation : aged_) {
    if (generation.number == 0 ||
        !FileReplacer::rename_folder(file_path(generation.folder),
                                     aged_folder_of(generation), files_)) {
      aged.push_back(std::move(generation));
    }
  }
  aged_.clear();
  if (aged.empty()) return;
  try {
    remover_ = start_worker_thread(
        [aged, &files = files_] { remove_generations(aged, files); });
  } catch (...) {
  }
  if (!remover_.joinable()) remove_generations(aged, files_);
}

// Every user who may run the league may undo it: what the history makes
// gets the league folder's group and the group's rights. Where that cannot
// be given, the run goes on; only another user's --undo would miss it.
bool KeptReports::share(const Path& made) {
  files_.share_like_league_folder(made);
  return true;
}

bool KeptReports::lies_in_history(const Path& target) {
  // The league folder holds the history and is none of its folders: most
  // reports need no look at the disk, nor the history's folders any.
  if (target.parent_path().empty()) return false;
  const std::lock_guard lock(history_folders_mutex_);
  if (!history_folders_known_) {
    std::vector<Generation> with_own = history_;
    with_own.push_back(generation_);
    history_folders_ = history_folder_identities(files_, with_own);
    history_folders_known_ = true;
  }
  return lies_in_folders(files_, target, history_folders_);
}

// Writes the list whole under another name and renames it into place: a
// write of it that failed may have left any piece of it.
bool KeptReports::rewrite_list() {
  list_file_.close();
  const Path written = file_path(generation_.file("kept.tmp"));
  files_.remove_file(written);
  list_ok_ = FileReplacer::write_new_file(written, list_text_, files_) &&
             share(written) &&
             FileReplacer::rename_over(
                 written, file_path(generation_.list_file()), files_);
  if (!list_ok_) {
    short_of_room_ = FileReplacer::last_failure_lacked_room(files_);
    files_.remove_file(written);
  }
  return list_ok_;
}

bool KeptReports::commit_begins(std::size_t files) {
  kept_paths_.assign(files, {});
  keep_failed_.assign(files, kKeepDone);
  short_of_room_ = false;
  if (files != pending_.size() || (!started_ && !start())) {
    if (failure_.empty() && !pending_.empty() && !short_of_room_) {
      failure_ = kept_report_failed(pending_.front().name);
    }
    return false;
  }
  std::string lines;
  for (std::size_t i = 0; i < files; ++i) {
    const Report& report = pending_[i];
    const std::uint32_t first = entry_of_team_[report.first_writer];
    if (first == kNoEntry) {
      // The run's first write of this file: its old report is kept.
      KeptList::Entry entry;
      if (report.before.exists) entry.kept = reserve_name(report.name);
      entry.kept_state = report.before;
      entry.league_states.push_back(report.after);
      entry.name = report.name;
      lines += kept_list_entry(entry);
      if (report.notes_dropped > 0) {
        lines += kept_list_dropped(entries_, report.notes_dropped);
      }
      entry_of_team_[report.first_writer] = entries_++;
      if (!entry.kept.empty()) {
        kept_paths_[i] = file_path(generation_.file(entry.kept));
      }
      kept_names_.push_back(std::move(entry.kept));
    } else if (report.team != report.first_writer) {
      // Written again: the report before is this run's own.
      lines += kept_list_also(first, report.after);
    } else if (!kept_names_[first].empty()) {
      // Tried again after a commit that lacked room: kept under the name
      // it was given.
      kept_paths_[i] = file_path(generation_.file(kept_names_[first]));
    }
  }
  list_text_ += lines;
  if (list_broken_) {
    // A failed rewrite fails the flush of the list: nothing is renamed.
    rewrite_list();
    return true;
  }
  list_ok_ = list_file_.append(lines);
  if (!list_ok_) {
    list_broken_ = true;
    short_of_room_ = FileReplacer::last_failure_lacked_room(files_);
  }
  return true;
}

bool KeptReports::keep(std::size_t index, const Path& target) {
  if (kept_paths_[index].empty()) return true;
  KeepResult kept = KeepResult::kFailed;
  // On a flush thread, where nothing may be thrown: a copy that finds no
  // memory is a report not kept.
  try {
    // A report that is a link into the history would be replaced there,
    // in place of a kept report.
    if (lies_in_history(target)) {
      keep_failed_[index] = kKeepIntoHistory;
      return false;
    }
    kept = FileReplacer::keep_file(target, kept_paths_[index], false, files_);
  } catch (...) {
    keep_failed_[index] = kKeepFailed;
    return false;
  }
  // A name taken is the kept copy of an earlier try of this run.
  if (kept != KeepResult::kFailed) return true;
  // For want of room it may be tried again, one report at a time.
  keep_failed_[index] = FileReplacer::last_failure_lacked_room(files_)
                            ? kKeepNoRoom
                            : kKeepFailed;
  return false;
}

bool KeptReports::flush_own() {
  if (!list_ok_) return false;
  // Written whole and flushed already where it was broken.
  if (!list_broken_) {
    list_ok_ = list_file_.flush();
    if (!list_ok_) {
      list_broken_ = true;
      short_of_room_ = FileReplacer::last_failure_lacked_room(files_);
      return false;
    }
  }
  // Once; a copy whose flush fails may be short after a power cut, which
  // is no reason to keep the reports from their places.
  if (!settings_flushed_) {
    settings_file_.flush();
    settings_flushed_ = true;
  }
  return true;
}

bool KeptReports::kept_durably() {
  if (!FileReplacer::sync_folder_entries(file_path(generation_.folder),
                                         files_)) {
    return false;
  }
  // The generation's own entry, and the history's folder where it is new.
  if (!folders_synced_) {
    if (!FileReplacer::sync_folder_entries(file_path(std::string(kKeptFolder)),
                                           files_) ||
        (made_history_folder_ &&
         !FileReplacer::sync_folder_entries(Path("."), files_))) {
      return false;
    }
    folders_synced_ = true;
  }
  return true;
}

// A report of the run is in place: the generations that age out go now,
// beside the renames and folder syncs that are left.
void KeptReports::first_renamed() { age_out(); }

void KeptReports::commit_ended(std::size_t committed, std::size_t renamed) {
  if (committed < pending_.size() && failure_.empty() &&
      committed < keep_failed_.size()) {
    // A list that could not be written is a disk that fails the reports
    // too: the run says so of the report.
    if (keep_failed_[committed] == kKeepFailed) {
      failure_ = kept_report_failed(pending_[committed].name);
    } else if (keep_failed_[committed] == kKeepIntoHistory) {
      failure_ = report_links_into_history(pending_[committed].name);
    }
  }
  if (renamed > 0 && !committed_any_) {
    committed_any_ = true;
    age_out();
  }
  if (summary_ok_) {
    std::string teams;
    std::string players;
    for (std::size_t i = 0; i < renamed && i < pending_.size(); ++i) {
      const std::string& summary = pending_[i].summary;
      // The team's line comes first.
      teams.append(summary, 0, summary.find('\n') + 1);
      if (keeps_players_) players += summary;
    }
    summary_ok_ = summary_file_.append(teams) &&
                  (!keeps_players_ || players_file_.append(players));
  }
  // What was kept for a report that stays as it was goes again; a report
  // renamed keeps its old one, whether or not its folder's sync held.
  for (std::size_t i = renamed; i < kept_paths_.size(); ++i) {
    if (!kept_paths_[i].empty() && keep_failed_[i] == kKeepDone) {
      files_.remove_file(kept_paths_[i]);
    }
  }
  pending_.clear();
}

}  // namespace league
