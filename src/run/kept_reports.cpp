#include "run/kept_reports.h"

#include <ctime>
#include <system_error>
#include <utility>

#include "messages/messages.h"
#include "textfile/text_file.h"

namespace league {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kListMark = "#previous-reports 1";

std::string hex(std::uint64_t value) {
  constexpr char kDigits[] = "0123456789abcdef";
  std::string text(16, '0');
  for (int digit = 15; digit >= 0; --digit) {
    text[static_cast<std::size_t>(digit)] = kDigits[value & 0xF];
    value >>= 4;
  }
  return text;
}

std::string state_text(const ReportState& state) {
  if (!state.exists) return "-";
  return std::to_string(state.size) + ":" + hex(state.hash);
}

bool parse_number(std::string_view text, int base, std::uint64_t& value) {
  if (text.empty() || text.size() > 20) return false;
  value = 0;
  for (char c : text) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (digit < 0) return false;
    value = value * static_cast<std::uint64_t>(base) +
            static_cast<std::uint64_t>(digit);
  }
  return true;
}

bool parse_state(std::string_view text, ReportState& state) {
  state = {};
  if (text == "-") return true;
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return false;
  state.exists = true;
  return parse_number(text.substr(0, colon), 10, state.size) &&
         parse_number(text.substr(colon + 1), 16, state.hash);
}

// The next word of `line` after `at`, which it moves past.
std::string_view next_word(std::string_view line, std::size_t& at) {
  while (at < line.size() && line[at] == ' ') ++at;
  const std::size_t start = at;
  while (at < line.size() && line[at] != ' ') ++at;
  return line.substr(start, at - start);
}

void remove_folder_now(const fs::path& folder, LeagueFiles& files);

// Removes a kept folder moved aside. Freeing a file's blocks takes
// longer than taking its name away, and is done beside the folder's lock:
// several threads free the files together.
void remove_folder(const fs::path& folder, LeagueFiles& files) noexcept {
  // On threads of their own: what cannot be removed now (no memory) the
  // next run removes.
  try {
    remove_folder_now(folder, files);
  } catch (...) {
  }
}

void remove_folder_now(const fs::path& folder, LeagueFiles& files) {
  const std::vector<fs::path> entries = folder_entries(folder, files);
  constexpr std::size_t kRemovers = 8;
  const auto remove_share = [&entries, &files](std::size_t first) noexcept {
    for (std::size_t i = first; i < entries.size(); i += kRemovers) {
      try {
        remove_tree(entries[i], files);
      } catch (...) {
        // Left to the next run.
      }
    }
  };
  std::vector<std::thread> removers;
  for (std::size_t first = 1; first < kRemovers && first < entries.size();
       ++first) {
    std::thread remover =
        start_worker_thread([&remove_share, first] { remove_share(first); });
    if (remover.joinable()) {
      removers.push_back(std::move(remover));
    } else {
      remove_share(first);
    }
  }
  remove_share(0);
  for (std::thread& remover : removers) remover.join();
  files.remove_folder(folder);
}

}  // namespace

fs::path kept_folder_path() { return fs::path(kKeptFolder); }
fs::path kept_list_path() { return kept_folder_path() / kKeptList; }
fs::path undo_folder_path() { return kept_folder_path() / kUndoFolder; }
fs::path undo_plan_path() { return undo_folder_path() / kUndoPlan; }

std::string shown_time(std::int64_t seconds) {
  const std::time_t time = static_cast<std::time_t>(seconds);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &time);
#else
  localtime_r(&time, &local);
#endif
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return text;
}

std::string kept_list_header(const KeptList& list) {
  std::string text;
  if (list.holds_before) {
    text +=
        "League Valuation keeps in this folder the reports that its run of " +
        list.time_shown +
        " replaced, as they were just before it.\r\n"
        "league-valuation --undo puts them back (run it again to return to "
        "the newer ones);\r\n";
  } else {
    text +=
        "League Valuation keeps in this folder the reports that its run of " +
        list.time_shown +
        " wrote, since --undo put back the older ones.\r\n"
        "league-valuation --undo puts these back again;\r\n";
  }
  text +=
      "to put back one report, copy it from here into the league folder.\r\n"
      "The lines below tell --undo what is here: do not change them.\r\n";
  text += kListMark;
  text += "\r\n#run " + std::to_string(list.time) + " " + list.time_shown +
          "\r\n#holds " + (list.holds_before ? "before" : "after") + "\r\n";
  return text;
}

std::string kept_list_entry(const KeptList::Entry& entry) {
  std::string line = "entry ";
  line += entry.kept.empty() ? "-" : entry.kept;
  line += ' ';
  line += state_text(entry.kept_state);
  line += ' ';
  line +=
      entry.league_states.empty() ? "-" : state_text(entry.league_states[0]);
  line += ' ';
  line += entry.name;
  line += "\r\n";
  return line;
}

std::string kept_list_also(std::size_t index, const ReportState& state) {
  return "also " + std::to_string(index) + " " + state_text(state) + "\r\n";
}

std::string compose_kept_list(const KeptList& list) {
  std::string text = kept_list_header(list);
  for (std::size_t i = 0; i < list.entries.size(); ++i) {
    const KeptList::Entry& entry = list.entries[i];
    text += kept_list_entry(entry);
    for (std::size_t state = 1; state < entry.league_states.size(); ++state) {
      text += kept_list_also(i, entry.league_states[state]);
    }
  }
  return text;
}

bool read_kept_list(std::string_view bytes, KeptList& list) {
  list = {};
  bool marked = false;
  bool timed = false;
  TextReader reader(bytes);
  for (std::string_view line; reader.read_line(line);) {
    line = without_line_end(line);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) {
      line.remove_suffix(1);
    }
    if (line == kListMark) {
      marked = true;
      continue;
    }
    if (!marked) continue;  // the text for people
    std::size_t at = 0;
    const std::string_view kind = next_word(line, at);
    if (kind == "#run") {
      std::uint64_t seconds = 0;
      if (!parse_number(next_word(line, at), 10, seconds)) return false;
      list.time = static_cast<std::int64_t>(seconds);
      while (at < line.size() && line[at] == ' ') ++at;
      list.time_shown = std::string(line.substr(at));
      timed = true;
    } else if (kind == "#holds") {
      const std::string_view holds = next_word(line, at);
      if (holds != "before" && holds != "after") return false;
      list.holds_before = holds == "before";
    } else if (kind == "entry") {
      KeptList::Entry entry;
      const std::string_view kept = next_word(line, at);
      if (kept.empty()) return false;
      if (kept != "-") entry.kept = std::string(kept);
      ReportState league;
      if (!parse_state(next_word(line, at), entry.kept_state) ||
          !parse_state(next_word(line, at), league)) {
        return false;
      }
      entry.league_states.push_back(league);
      while (at < line.size() && line[at] == ' ') ++at;
      entry.name = std::string(line.substr(at));
      if (entry.name.empty() || entry.kept_state.exists == entry.kept.empty())
        return false;
      list.entries.push_back(std::move(entry));
    } else if (kind == "also") {
      std::uint64_t index = 0;
      ReportState state;
      if (!parse_number(next_word(line, at), 10, index) ||
          index >= list.entries.size() ||
          !parse_state(next_word(line, at), state)) {
        return false;
      }
      list.entries[index].league_states.push_back(state);
    }
    // Other lines (an --undo's plan has some) are not the list's.
  }
  return marked && timed;
}

KeptReports::KeptReports(std::size_t teams, LeagueFiles& files)
    : files_(files), entry_of_team_(teams, kNoEntry), list_file_(files) {
  list_.time = static_cast<std::int64_t>(std::time(nullptr));
  list_.time_shown = shown_time(list_.time);
}

KeptReports::~KeptReports() {
  if (remover_.joinable()) remover_.join();
}

bool KeptReports::start() {
  const fs::path folder = kept_folder_path();
  fs::path link_target;
  const bool there =
      files_.entry_kind(std::string(kKeptFolder)) != EntryKind::kNone ||
      files_.read_link(folder, link_target);
  aside_.clear();
  if (there) {
    if (!files_.is_folder(folder)) {
      failure_ = kept_folder_not_a_folder();
      return false;
    }
    // The last run's: gone once a report of this run is in place.
    const fs::path aside = std::string(kOldFolderPrefix) + run_tag() +
                           std::string(kOldFolderSuffix);
    if (!FileReplacer::rename_folder(folder, aside, files_)) return false;
    aside_ = aside;
  }
  if (!files_.make_folder(folder) || !list_file_.create(kept_list_path()) ||
      !list_file_.append(kept_list_header(list_))) {
    // Asked before the roll-back's calls tell of their own.
    short_of_room_ = FileReplacer::last_failure_lacked_room(files_);
    roll_back();
    return false;
  }
  started_ = true;
  // The last run's kept reports are older than this run: they go while
  // this commit flushes, as the renames of a run that keeps nothing free
  // the old reports.
  if (!aside_.empty()) {
    const fs::path aside = aside_;
    remover_ = start_worker_thread(
        [aside, &files = files_] { remove_folder(aside, files); });
    if (!remover_.joinable()) remove_folder(aside, files_);
  }
  return true;
}

void KeptReports::roll_back() {
  list_file_.close();
  remove_tree(kept_folder_path(), files_);
  if (!aside_.empty())
    FileReplacer::rename_folder(aside_, kept_folder_path(), files_);
  aside_.clear();
  started_ = false;
  league_synced_ = false;
  entries_ = 0;
  kept_names_.clear();
  taken_.clear();
  std::fill(entry_of_team_.begin(), entry_of_team_.end(), kNoEntry);
}

std::string KeptReports::reserve_name(const std::string& report) {
  const std::string wanted = kept_name_of(report);
  std::string name = wanted;
  // In small letters: two names that differ only there are one on FAT and
  // on Windows.
  for (int number = 2; !taken_.insert(ascii_lowercase(name)).second; ++number) {
    name = wanted + "~" + std::to_string(number);
  }
  return name;
}

void KeptReports::make_room() {
  if (remover_.joinable()) remover_.join();
  if (started_) return;
  remove_tree(kept_folder_path(), files_);
}

bool KeptReports::commit_begins(std::size_t files) {
  kept_paths_.assign(files, {});
  keep_failed_.assign(files, 0);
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
      entry_of_team_[report.first_writer] = entries_++;
      if (!entry.kept.empty()) {
        kept_paths_[i] = kept_folder_path() / file_path(entry.kept);
      }
      kept_names_.push_back(std::move(entry.kept));
    } else if (report.team != report.first_writer) {
      // Written again: the report before is this run's own.
      lines += kept_list_also(first, report.after);
    } else {
      // Tried again after a commit that lacked room: kept under the name
      // it was given.
      if (!kept_names_[first].empty()) {
        kept_paths_[i] = kept_folder_path() / file_path(kept_names_[first]);
      }
    }
  }
  list_ok_ = list_file_.append(lines);
  if (!list_ok_)
    short_of_room_ = FileReplacer::last_failure_lacked_room(files_);
  return true;
}

bool KeptReports::keep(std::size_t index, const fs::path& target) {
  if (kept_paths_[index].empty()) return true;
  KeepResult kept = KeepResult::kFailed;
  // On a flush thread, where nothing may be thrown: a copy that finds no
  // memory is a report not kept.
  try {
    kept = FileReplacer::keep_file(target, kept_paths_[index], false, files_);
  } catch (...) {
    keep_failed_[index] = 1;
    return false;
  }
  // A name taken is the kept copy of an earlier try of this run.
  if (kept != KeepResult::kFailed) return true;
  // For want of room it may be tried again, one report at a time.
  keep_failed_[index] = FileReplacer::last_failure_lacked_room(files_) ? 2 : 1;
  return false;
}

bool KeptReports::flush_own() {
  if (!list_ok_) return false;
  list_ok_ = list_file_.flush();
  if (!list_ok_)
    short_of_room_ = FileReplacer::last_failure_lacked_room(files_);
  return list_ok_;
}

bool KeptReports::kept_durably() {
  if (!FileReplacer::sync_folder_entries(kept_folder_path(), files_))
    return false;
  // The folder itself, made anew, and the last run's moved aside.
  if (!league_synced_) {
    if (!FileReplacer::sync_folder_entries(fs::path("."), files_)) return false;
    league_synced_ = true;
  }
  return true;
}

void KeptReports::commit_ended(std::size_t committed) {
  if (committed < pending_.size() && failure_.empty()) {
    // A list that could not be written is a disk that fails the reports
    // too: the run says so of the report.
    if (committed < keep_failed_.size() && keep_failed_[committed] == 1) {
      failure_ = kept_report_failed(pending_[committed].name);
    }
  }
  if (committed > 0) committed_any_ = true;
  // What was kept for a report that stays as it was goes again.
  for (std::size_t i = committed; i < kept_paths_.size(); ++i) {
    if (!kept_paths_[i].empty() && keep_failed_[i] == 0) {
      files_.remove_file(kept_paths_[i]);
    }
  }
  pending_.clear();
}

}  // namespace league
