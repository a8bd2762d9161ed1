// --undo in three steps, each of which an interruption or a power cut may
// stop, and a second --undo finishes:
//
// 1. Every report to put back is checked against the list: the league's
//    report must be one the run wrote (else the kept folder belongs to an
//    older state of the league, and nothing is done), and its kept copy
//    what the run kept. The league's reports are then kept in
//    previous-reports/~undo (links or copies), with the plan of the swap,
//    previous-reports/~undo/plan.txt, the list as it will be after it;
//    all of it on the disk before a report changes.
// 2. Each report is replaced with its kept copy, as a run replaces
//    reports (staged, flushed, renamed); a report the run made for a team
//    that had none is removed, its copy being in ~undo.
// 3. The copies in ~undo take the place of those put back, the list
//    becomes the plan's, and ~undo goes.
//
// While ~undo/plan.txt exists, --undo finishes that plan, and a run stops.
#include "run/undo.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <iostream>
#include <new>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

#include "files/files.h"
#include "messages/messages.h"
#include "run/kept_reports.h"
#include "textfile/text_file.h"

namespace league {

namespace fs = std::filesystem;

namespace {

// What the undo does for one report: the list's entry after it, and the
// kept file whose bytes go back into the league (none for a report that
// is removed).
struct Swap {
  KeptList::Entry after;  // after.kept: the league's report, kept
  std::string source;     // in previous-reports: what goes back
};

struct Plan {
  KeptList list;                   // as it will be
  std::vector<Swap> swaps;         // list.entries, with their sources
  std::vector<std::string> drops;  // kept files that go
};

std::string compose_plan(const Plan& plan) {
  std::string text = compose_kept_list(plan.list);
  for (std::size_t i = 0; i < plan.swaps.size(); ++i) {
    text += "source " + std::to_string(i) + " " +
            (plan.swaps[i].source.empty() ? "-" : plan.swaps[i].source) +
            "\r\n";
  }
  for (const std::string& drop : plan.drops) text += "drop " + drop + "\r\n";
  return text;
}

bool read_plan(std::string_view bytes, Plan& plan) {
  if (!read_kept_list(bytes, plan.list)) return false;
  plan.swaps.clear();
  for (const KeptList::Entry& entry : plan.list.entries) {
    plan.swaps.push_back({entry, {}});
  }
  TextReader reader(bytes);
  std::vector<std::string_view> words;
  for (std::string_view line; reader.read_line(line);) {
    split_tokens(line, 3, words);
    if (words.size() == 3 && words[0] == "source") {
      const std::size_t index =
          std::strtoul(std::string(words[1]).c_str(), nullptr, 10);
      if (index >= plan.swaps.size()) return false;
      if (words[2] != "-") plan.swaps[index].source = std::string(words[2]);
    } else if (words.size() == 2 && words[0] == "drop") {
      plan.drops.emplace_back(words[1]);
    }
  }
  return true;
}

// The state of a league report now; false when it cannot be read.
bool state_of_report(LeagueFiles& files, const std::string& name,
                     ReportState& state) {
  std::string bytes;
  switch (files.read(name, bytes)) {
    case OpenResult::kOpened:
      state = ReportState::of(bytes);
      return true;
    case OpenResult::kMissing:
      state = {};
      return true;
    default:
      return false;
  }
}

bool read_kept(LeagueFiles& files, const std::string& kept,
               std::string& bytes) {
  return files.read(std::string(kKeptFolder) + "/" + kept, bytes) ==
         OpenResult::kOpened;
}

// Whether a file or folder is there, its links followed.
bool is_there(LeagueFiles& files, const fs::path& path) {
  FileIdentity identity;
  return files.identify(path, identity);
}

// A name for a kept report that no file of the kept folder has.
std::string free_kept_name(LeagueFiles& files, const std::string& report,
                           std::set<std::string>& taken) {
  const std::string wanted = kept_name_of(report);
  std::string name = wanted;
  for (int number = 2; !taken.insert(ascii_lowercase(name)).second ||
                       is_there(files, kept_folder_path() / file_path(name));
       ++number) {
    name = wanted + "~" + std::to_string(number);
  }
  return name;
}

// Step 1: the plan, from the list and the league as they are.
StopMessage make_plan(LeagueFiles& files, Plan& plan) {
  if (!is_there(files, kept_list_path())) return undo_nothing_kept();
  std::string bytes;
  KeptList before;
  if (files.read(kept_list_path().string(), bytes) != OpenResult::kOpened ||
      !read_kept_list(bytes, before)) {
    return undo_list_unreadable();
  }
  if (before.entries.empty()) return undo_nothing_kept();
  plan.list = {before.time, before.time_shown, !before.holds_before, {}};
  std::set<std::string> taken;
  for (const KeptList::Entry& entry : before.entries) {
    if (!entry.kept.empty()) taken.insert(ascii_lowercase(entry.kept));
  }
  std::string first_changed;
  std::size_t changed = 0;
  for (const KeptList::Entry& entry : before.entries) {
    ReportState now;
    if (!state_of_report(files, entry.name, now)) {
      return report_unreadable(entry.name);
    }
    if (std::find(entry.league_states.begin(), entry.league_states.end(),
                  now) != entry.league_states.end()) {
      Swap swap;
      swap.source = entry.kept;
      swap.after.name = entry.name;
      swap.after.kept_state = now;
      swap.after.league_states.push_back(entry.kept_state);
      if (now.exists) {
        swap.after.kept = entry.kept.empty()
                              ? free_kept_name(files, entry.name, taken)
                              : entry.kept;
      }
      plan.swaps.push_back(std::move(swap));
    } else if (now == entry.kept_state) {
      // The run stopped before it replaced this one: nothing to put back.
      if (!entry.kept.empty()) plan.drops.push_back(entry.kept);
    } else {
      if (changed++ == 0) first_changed = entry.name;
    }
  }
  if (changed > 0) {
    return undo_changed_since(first_changed, changed - 1, before.time_shown);
  }
  if (plan.swaps.empty()) return undo_nothing_replaced(before.time_shown);
  for (const Swap& swap : plan.swaps) {
    if (swap.source.empty()) continue;
    std::string kept;
    if (!read_kept(files, swap.source, kept) ||
        ReportState::of(kept) != swap.after.league_states[0]) {
      return undo_kept_damaged(swap.source);
    }
  }
  for (const Swap& swap : plan.swaps) plan.list.entries.push_back(swap.after);
  return {};
}

// Step 1, on the disk: the league's reports kept in ~undo, and the plan.
StopMessage keep_league_reports(LeagueFiles& files, const Plan& plan) {
  remove_tree(undo_folder_path(), files);
  if (!files.make_folder(undo_folder_path())) {
    return kept_report_failed(plan.swaps.front().after.name);
  }
  for (const Swap& swap : plan.swaps) {
    if (swap.after.kept.empty()) continue;
    if (FileReplacer::keep_file(file_behind(swap.after.name, files),
                                undo_folder_path() / file_path(swap.after.kept),
                                false, files) != KeepResult::kKept) {
      remove_tree(undo_folder_path(), files);
      return kept_report_failed(swap.after.name);
    }
  }
  const fs::path written = undo_folder_path() / "plan.tmp";
  if (!FileReplacer::write_new_file(written, compose_plan(plan), files) ||
      !FileReplacer::rename_over(written, undo_plan_path(), files) ||
      !FileReplacer::sync_folder_entries(undo_folder_path(), files) ||
      !FileReplacer::sync_folder_entries(kept_folder_path(), files)) {
    remove_tree(undo_folder_path(), files);
    return kept_report_failed(plan.swaps.front().after.name);
  }
  return {};
}

// Step 2: the kept reports back in the league. Done already for a report
// that holds what the plan puts there.
StopMessage put_back(LeagueFiles& files, const Plan& plan) {
  std::set<std::string> names;
  for (const Swap& swap : plan.swaps) names.insert(swap.after.name);
  FileReplacer replacer(files, [&names](const std::string& name) {
    return names.contains(name);
  });
  std::vector<std::string> staged;
  std::vector<std::string> removed;
  const auto commit = [&]() -> StopMessage {
    const std::size_t committed = replacer.commit();
    StopMessage stop;
    if (committed < staged.size()) stop = report_unwritable(staged[committed]);
    staged.clear();
    return stop;
  };
  for (const Swap& swap : plan.swaps) {
    const ReportState& wanted = swap.after.league_states[0];
    ReportState now;
    if (!state_of_report(files, swap.after.name, now)) {
      return report_unreadable(swap.after.name);
    }
    if (now == wanted) continue;
    if (now != swap.after.kept_state) {
      return undo_changed_since(swap.after.name, 0, plan.list.time_shown);
    }
    if (!wanted.exists) {
      removed.push_back(swap.after.name);
      continue;
    }
    std::string bytes;
    if (!read_kept(files, swap.source, bytes) ||
        ReportState::of(bytes) != wanted) {
      return undo_kept_damaged(swap.source);
    }
    if (staged.size() == replacer.max_staged()) {
      if (StopMessage stop = commit(); !stop.empty()) return stop;
    }
    if (!replacer.stage(swap.after.name, bytes)) {
      StopMessage stop = commit();
      return stop.empty() ? report_unwritable(swap.after.name) : stop;
    }
    staged.push_back(swap.after.name);
  }
  if (StopMessage stop = commit(); !stop.empty()) return stop;
  // Made by the run for a team that had none: its copy is in ~undo.
  for (const std::string& name : removed) {
    files.remove_file(file_behind(name, files));
    if (files.entry_kind(name) != EntryKind::kNone ||
        !FileReplacer::sync_folder_entries(replacement_folder(name, files),
                                           files)) {
      return report_unwritable(name);
    }
  }
  return {};
}

// Step 3: the kept folder as the plan has it.
StopMessage finish_plan(LeagueFiles& files, const Plan& plan) {
  for (const Swap& swap : plan.swaps) {
    const std::string& kept = swap.after.kept;
    if (!kept.empty() &&
        is_there(files, undo_folder_path() / file_path(kept)) &&
        !FileReplacer::rename_over(undo_folder_path() / file_path(kept),
                                   kept_folder_path() / file_path(kept),
                                   files)) {
      return kept_report_failed(swap.after.name);
    }
    if (!swap.source.empty() && swap.source != kept) {
      files.remove_file(kept_folder_path() / file_path(swap.source));
    }
  }
  for (const std::string& drop : plan.drops) {
    files.remove_file(kept_folder_path() / file_path(drop));
  }
  const fs::path written = undo_folder_path() / "kept.tmp";
  files.remove_file(written);
  if (!FileReplacer::write_new_file(written, compose_kept_list(plan.list),
                                    files) ||
      !FileReplacer::rename_over(written, kept_list_path(), files) ||
      !FileReplacer::sync_folder_entries(kept_folder_path(), files)) {
    return kept_report_failed(plan.swaps.front().after.name);
  }
  remove_tree(undo_folder_path(), files);
  FileReplacer::sync_folder_entries(kept_folder_path(), files);
  return {};
}

StopMessage undo_in_folder(LeagueFiles& files) {
  if (is_there(files, kept_folder_path()) &&
      !files.is_folder(kept_folder_path())) {
    return kept_folder_not_a_folder();
  }
  Plan plan;
  if (is_there(files, undo_plan_path())) {
    // An --undo that was stopped: its plan is finished.
    std::string bytes;
    if (files.read(undo_plan_path().string(), bytes) != OpenResult::kOpened ||
        !read_plan(bytes, plan) || plan.swaps.empty()) {
      return undo_list_unreadable();
    }
  } else {
    if (StopMessage stop = make_plan(files, plan); !stop.empty()) return stop;
    if (StopMessage stop = keep_league_reports(files, plan); !stop.empty()) {
      return stop;
    }
  }
  if (StopMessage stop = put_back(files, plan); !stop.empty()) return stop;
  if (StopMessage stop = finish_plan(files, plan); !stop.empty()) return stop;
  const bool older = !plan.list.holds_before;
  std::size_t made = 0;
  for (const Swap& swap : plan.swaps) {
    const ReportState& side =
        older ? swap.after.league_states[0] : swap.after.kept_state;
    if (!side.exists) ++made;
  }
  return undo_done(plan.swaps.size(), made, plan.list.time_shown, older);
}

void say_that_it_waits() { std::cout << kWaitingForOtherRun << std::endl; }

}  // namespace

std::string undo_league() {
  DiskFiles files;
  return undo_league(files);
}

std::string undo_league(LeagueFiles& files) {
  // The run's own lock: no run and no other --undo meanwhile.
  RunLock lock(files, say_that_it_waits);
  if (lock.failure() != LockFailure::kNone) {
    return lock_refused(lock.failure());
  }
  return undo_in_folder(files);
}

void undo_valuation(const std::string& folder) {
  install_interruption_handling();
  std::string message;
  std::error_code error;
  if (!folder.empty()) fs::current_path(file_path(folder), error);
  if (error) {
    message = "ERROR!! Failed to open the folder " + folder;
  } else {
    try {
      message = undo_league();
    } catch (const std::bad_alloc&) {
      message = unexpected_stop("out of memory");
    } catch (const std::exception& failure) {
      message = unexpected_stop(failure.what());
    }
  }
  std::cout << message;
  pause_and_exit(1);
}

}  // namespace league
